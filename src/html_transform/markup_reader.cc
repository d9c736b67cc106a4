/*
 * Turns markup into events, one for each call of next(), whose contents are views into the text.
 * position_ is the shared cursor: a read starts there and moves it past what it consumed, while an
 * error leaves it in place. Start tags push their names on open_elements_ and end tags pop them,
 * which is how unmatched and mismatched end tags are found. A start tag whose element holds text
 * also sets text_element_class_, so that the next call takes that text whole before it looks for
 * markup.
 */
#include "html_transform/markup_reader.h"

#include <fmt/format.h>

#include <cstring>

#include "html_transform/ascii.h"
#include "html_transform/raw_text.h"
#include "html_transform/tag_scan.h"
#include "html_transform/unit_search.h"
#include "html_transform/utf8_form.h"

namespace html_transform {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kDoctypeKeyword = "DOCTYPE";

// The byte-order mark as it starts the text in these units.
template <class Unit>
constexpr std::basic_string_view<Unit> byte_order_mark() {
  if constexpr (sizeof(Unit) == 1) {
    return "\xEF\xBB\xBF";
  } else {
    // Static, because the returned view still points at the array after the call.
    static constexpr Unit kMark[] = {0xFEFF};
    return {kMark, 1};
  }
}

template <class Unit>
std::unexpected<MarkupError> unclosed(std::basic_string_view<Unit> text, std::string_view construct, std::size_t start,
                                      std::string_view terminator) {
  // The reader counts units of its text, but errors give the byte offset in the UTF-8 form, so the
  // index is converted here.
  const std::size_t at = utf8_offset(text, start);
  return std::unexpected(MarkupError{
      fmt::format("Unclosed {} at byte {}: no `{}` before the end of the input", construct, at, terminator), at});
}

template <class Unit>
std::basic_string_view<Unit> trim_xml_whitespace_start(std::basic_string_view<Unit> text) {
  std::size_t i = 0;
  while (i < text.size() && is_xml_whitespace(text[i])) ++i;
  // In text that is all whitespace, i equals the size, and substr then gives an empty view.
  return text.substr(i);
}

template <class Unit>
std::basic_string_view<Unit> trim_xml_whitespace_end(std::basic_string_view<Unit> text) {
  std::size_t end = text.size();
  while (end > 0 && is_xml_whitespace(text[end - 1])) --end;
  return text.substr(0, end);
}

// "<?xml" followed by whitespace or the end of the instruction.
template <class Unit>
bool is_xml_declaration(std::basic_string_view<Unit> content) {
  // The size test covers `<?xml?>` and keeps content[3] in range. `<?xml-stylesheet ...?>` stays a
  // processing instruction, since its fourth unit is `-`.
  return has_ascii_at(content, 0, "xml") && (content.size() == 3 || is_xml_whitespace(content[3]));
}

}  // namespace

template <class Unit>
BasicMarkupReader<Unit>::BasicMarkupReader(Text text, bool check_end_names)
    : text_(text), check_end_names_(check_end_names) {
  // The mark is stepped over, not cut off, so indexes into text_ still count it.
  if (text_.starts_with(byte_order_mark<Unit>())) position_ = byte_order_mark<Unit>().size();
}

template <class Unit>
auto BasicMarkupReader<Unit>::next() -> std::expected<Event, MarkupError> {
  // Has to come before the test for `<`: in a script, the `<b` of `a<b` would otherwise be read as
  // a tag. Empty text, as in `<title></title>`, gives no event, and the same call goes on to the
  // end tag.
  if (text_element_class_ != ElementClass::ordinary) {
    const Event text = read_element_text();
    if (!text.content.empty()) return text;
  }
  if (position_ >= text_.size()) return Event{MarkupEventKind::end_of_input, {}};
  if (text_[position_] == '<') return read_markup();
  return read_text(position_);
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_markup() -> std::expected<Event, MarkupError> {
  const std::size_t start = position_;
  // A `<` that starts no tag or other markup is text, as in a browser.
  if (start + 1 == text_.size()) return read_text(start + 1);
  const Unit second = text_[start + 1];
  if (is_ascii_letter(second)) return read_start_tag(start);
  switch (second) {
    case '!': return read_bang_markup(start);
    case '/': {
      if (start + 2 < text_.size() && is_ascii_letter(text_[start + 2])) return read_end_tag(start);
      // A browser drops `</` and what follows up to the first `>`: nothing in it is markup.
      const std::size_t close = start + 2 < text_.size() ? find_unit(text_, '>', start + 2) : npos;
      // `</3>b` gives the text `</3>` and reading resumes at `b`; without a `>`, all that remains
      // is text.
      position_ = close == npos ? text_.size() : close + 1;
      return Event{MarkupEventKind::text, text_.substr(start, position_ - start)};
    }
    case '?': {
      // A declaration ends in `?>` too, so it is read as an instruction first and then only its
      // kind is changed.
      auto event = read_delimited(MarkupEventKind::processing_instruction, start, start + 2, "?>");
      if (event && is_xml_declaration(event->content)) event->kind = MarkupEventKind::xml_declaration;
      return event;
    }
    // The search starts past this `<`, while the event still begins at it. `a < b` gives `a ` and
    // then `< b`; a search from the `<` itself would find it again and never advance.
    default: return read_text(start + 1);
  }
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_bang_markup(std::size_t start) -> std::expected<Event, MarkupError> {
  const Text rest = text_.substr(start);
  // The terminator is searched after the opener, so "<!-->" does not close itself.
  if (has_ascii_at(rest, 0, "<!--")) return read_delimited(MarkupEventKind::comment, start, start + 4, "-->");
  if (has_ascii_at(rest, 0, "<![CDATA[")) return read_delimited(MarkupEventKind::cdata, start, start + 9, "]]>");
  // The 2 stands for `<!`. The keyword matches in either case and needs no whitespace after it, so
  // `<!doctypehtml>` has the content `html`.
  if (rest.size() >= 2 + kDoctypeKeyword.size() &&
      equals_ascii_case_insensitive(rest.substr(2, kDoctypeKeyword.size()), kDoctypeKeyword)) {
    return read_doctype(start, start + 2 + kDoctypeKeyword.size());
  }
  const std::size_t at = utf8_offset(text_, start);
  return std::unexpected(MarkupError{
      fmt::format("Unknown markup `<!` at byte {}: expected a comment, a CDATA section or a DOCTYPE", at), at});
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_delimited(MarkupEventKind kind, std::size_t start, std::size_t content_start,
                                             std::string_view terminator) -> std::expected<Event, MarkupError> {
  // For `<!--a-->` at 0, the content starts at 4, the terminator is found at 5, and the position
  // moves to 8.
  const std::size_t close = find_ascii(text_, terminator, content_start);
  if (close == npos) {
    constexpr auto construct_of = [](MarkupEventKind kind) -> std::string_view {
      switch (kind) {
        case MarkupEventKind::comment: return "comment";
        case MarkupEventKind::cdata: return "CDATA section";
        default: return "processing instruction";
      }
    };
    return unclosed(text_, construct_of(kind), start, terminator);
  }
  position_ = close + terminator.size();
  return Event{kind, text_.substr(content_start, close - content_start)};
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_doctype(std::size_t start, std::size_t keyword_end)
    -> std::expected<Event, MarkupError> {
  // Ends at the `>` that balances the `<` and `>` of an internal subset.
  std::size_t open = 1;
  std::size_t i = keyword_end;
  for (; i < text_.size(); ++i) {
    // In `<!DOCTYPE a [<!ELEMENT b ANY>]>` the count goes from 1 to 2 at the inner `<`, back to 1
    // at its `>`, and to 0 at the last `>`, where the loop stops.
    if (text_[i] == '<') {
      ++open;
    } else if (text_[i] == '>' && --open == 0) {
      break;
    }
  }
  // Only a loop that found no balancing `>` gets to the end of the text.
  if (i == text_.size()) return unclosed(text_, "DOCTYPE", start, ">");
  const Text content = trim_xml_whitespace_start(text_.substr(keyword_end, i - keyword_end));
  if (content.empty()) {
    const std::size_t at = utf8_offset(text_, start);
    return std::unexpected(MarkupError{fmt::format("DOCTYPE without a name at byte {}", at), at});
  }
  position_ = i + 1;
  return Event{MarkupEventKind::doctype, content};
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_end_tag(std::size_t start) -> std::expected<Event, MarkupError> {
  // Read like a start tag, so a `>` inside a quoted value does not end it.
  const TagRest rest = scan_tag_rest(text_, find_class(text_, start + 2, kEndsTagName));
  if (!rest.closed) return unclosed(text_, "end tag", start, ">");
  // rest.end is just past the `>`, hence the 1 taken off. `</b >` gives `b`, but `</b x>` gives `b
  // x`, which does not match an open `b` when names are checked.
  const Text name = trim_xml_whitespace_end(text_.substr(start + 2, rest.end - 1 - (start + 2)));
  // Needed whether or not names are checked, since back() and pop_back() must not be called on an
  // empty stack.
  if (open_elements_.empty()) {
    const std::size_t at = utf8_offset(text_, start);
    return std::unexpected(MarkupError{
        fmt::format("Unmatched end tag `</{}>` at byte {}: no element is open", utf8_form(name), at), at});
  }
  // Names are compared exactly, so `</DIV>` does not close `<div>`. With the check off, an end tag
  // closes the innermost element whatever its name.
  if (check_end_names_ && open_elements_.back() != name) {
    const std::size_t at = utf8_offset(text_, start);
    return std::unexpected(MarkupError{fmt::format("Mismatched end tag at byte {}: expected `</{}>`, found `</{}>`", at,
                                                   utf8_form(open_elements_.back()), utf8_form(name)),
                                       at});
  }
  open_elements_.pop_back();
  position_ = rest.end;
  return Event{MarkupEventKind::end_tag, name};
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_start_tag(std::size_t start) -> std::expected<Event, MarkupError> {
  const std::size_t name_end = find_class(text_, start + 1, kEndsTagName);
  const TagRest rest = scan_tag_rest(text_, name_end);
  if (!rest.closed) return unclosed(text_, "tag", start, ">");
  position_ = rest.end;
  // Leaves out `/>` or `>`: `<br/>` at 0 ends at 5, so its content ends at 3 and is `br`.
  const std::size_t content_end = rest.end - (rest.self_closing ? 2 : 1);
  Event event{rest.self_closing ? MarkupEventKind::empty_element_tag : MarkupEventKind::start_tag,
              text_.substr(start + 1, content_end - start - 1)};
  // The scan gives indexes into text_, and taking off start + 1 makes them relative to the
  // content. For `<a b="c">` at 0, content_end is 8 and append_at is 7, the end of the content.
  event.append_at = (rest.ends_in_empty_value ? rest.marker_point : content_end) - start - 1;
  event.ends_in_unquoted_value = rest.ends_in_unquoted_value;
  // An empty-element tag opens nothing: it waits for no end tag, and after `<script/>` markup is
  // read as usual.
  if (rest.self_closing) return event;
  // Void elements are pushed like others, so a `<br>` written without `/` needs its own end tag.
  open_elements_.push_back(tag_name(event.content));
  const Text name = text_.substr(start + 1, name_end - start - 1);
  if (const ElementClass element_class = classify_element(name); holds_text(element_class)) {
    // Kept for the following call of next(), which needs the name to find the matching end tag.
    text_element_name_ = name;
    text_element_class_ = element_class;
  }
  return event;
}

// The text of the element whose start tag was just read, up to its end tag, as one event; a
// `</name` at the very end is read as an unclosed end tag.
template <class Unit>
auto BasicMarkupReader<Unit>::read_element_text() -> Event {
  const std::size_t start = position_;
  const std::size_t close = raw_text_close(text_, start, text_element_name_, text_element_class_);
  // Cleared so that the text is read once; the position is then at the `</` of the end tag, which
  // is read as ordinary markup.
  text_element_class_ = ElementClass::ordinary;
  position_ = close == npos ? text_.size() : close;
  return {MarkupEventKind::text, text_.substr(start, position_ - start)};
}

// Text from the position to the next `<` at or after `search_from`.
template <class Unit>
auto BasicMarkupReader<Unit>::read_text(std::size_t search_from) -> Event {
  const std::size_t start = position_;
  const std::size_t open = find_unit(text_, '<', search_from);
  position_ = open == npos ? text_.size() : open;
  return {MarkupEventKind::text, text_.substr(start, position_ - start)};
}

// The member templates are defined in this source file, so the unit types that other sources can
// use have to be instantiated here.
template class BasicMarkupReader<char>;
template class BasicMarkupReader<char16_t>;
template class BasicMarkupReader<char32_t>;

}  // namespace html_transform
