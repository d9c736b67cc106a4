#pragma once
#include <expected>
#include <string_view>
#include <vector>

#include "html_transform/element_names.h"
#include "html_transform/markup_events.h"

namespace html_transform {

// Reads markup as a stream of events, XML-style but lenient where HTML needs it: references
// and a bare `&` are text (written as read either way), `--` may appear inside comments, and
// end tags may close any open element unless `check_end_names` asks for the name of the most
// recently opened one. A byte-order mark at the very start is skipped. Nothing is recursive:
// open elements live on an explicit stack. Where a browser reads text the reader does too: a `<` not followed by a letter (nor by `/`
// and a letter, `!` or `?`) starts no tag, tags end where a browser ends them, and the text of
// a script, a raw-text element or plaintext is one text event.
// `Unit` is a byte of UTF-8 or a UTF-16 (without surrogates) or UTF-32 code unit; the events
// are the same for every form of a text, and errors speak of UTF-8 bytes and text.
template <class Unit>
class BasicMarkupReader {
 public:
  using Text = std::basic_string_view<Unit>;
  using Event = BasicMarkupEvent<Unit>;

  BasicMarkupReader(Text text, bool check_end_names);

  // The next event, `end_of_input` once the text is consumed (again on every later call).
  std::expected<Event, MarkupError> next();

  // Where the next event starts: after the last event read, or after the byte-order mark.
  std::size_t position() const { return position_; }

 private:
  std::expected<Event, MarkupError> read_markup();
  std::expected<Event, MarkupError> read_bang_markup(std::size_t start);
  std::expected<Event, MarkupError> read_delimited(MarkupEventKind kind, std::size_t start, std::size_t content_start,
                                                   std::string_view terminator);
  std::expected<Event, MarkupError> read_doctype(std::size_t start, std::size_t keyword_end);
  std::expected<Event, MarkupError> read_end_tag(std::size_t start);
  std::expected<Event, MarkupError> read_start_tag(std::size_t start);
  Event read_text(std::size_t search_from);
  Event read_element_text();

  Text text_;
  std::size_t position_ = 0;
  bool check_end_names_;
  std::vector<Text> open_elements_;
  // Set by the start tag of an element that holds text, which the next event reads.
  Text text_element_name_;
  ElementClass text_element_class_ = ElementClass::ordinary;
};

using MarkupReader = BasicMarkupReader<char>;

}  // namespace html_transform
