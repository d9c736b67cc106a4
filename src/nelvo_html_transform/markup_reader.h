#pragma once
#include <expected>
#include <string_view>
#include <vector>

#include "nelvo_html_transform/markup_events.h"

namespace nelvo_html_transform {

// Reads markup as a stream of events, XML-style but lenient where HTML needs it: a bare `&`
// is text, `--` may appear inside comments, and end tags may close any open element unless
// `check_end_names` asks for the name of the most recently opened one. A byte-order mark at
// the very start is skipped. Nothing is recursive: open elements live on an explicit stack.
class MarkupReader {
 public:
  MarkupReader(std::string_view text, bool check_end_names);

  // The next event, `end_of_input` once the text is consumed (again on every later call).
  std::expected<MarkupEvent, MarkupError> next();

 private:
  std::expected<MarkupEvent, MarkupError> read_markup();
  std::expected<MarkupEvent, MarkupError> read_bang_markup(std::size_t start);
  std::expected<MarkupEvent, MarkupError> read_delimited(MarkupEventKind kind, std::size_t start,
                                                         std::size_t content_start, std::string_view terminator);
  std::expected<MarkupEvent, MarkupError> read_doctype(std::size_t start, std::size_t keyword_end);
  std::expected<MarkupEvent, MarkupError> read_end_tag(std::size_t start);
  std::expected<MarkupEvent, MarkupError> read_start_tag(std::size_t start);
  MarkupEvent read_text();

  std::string_view text_;
  std::size_t position_ = 0;
  bool check_end_names_;
  std::vector<std::string_view> open_elements_;
};

}  // namespace nelvo_html_transform
