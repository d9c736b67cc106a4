#include "html_transform/markup_reader.h"

#include <fmt/format.h>

#include <cstring>

#include "html_transform/ascii.h"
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
    static constexpr Unit kMark[] = {0xFEFF};
    return {kMark, 1};
  }
}

template <class Unit>
bool starts_with_ascii(std::basic_string_view<Unit> text, std::string_view ascii) {
  if (text.size() < ascii.size()) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) {
    if (text[i] != static_cast<Unit>(ascii[i])) return false;
  }
  return true;
}

// The first index at or after `from`, before `end`, holding one of the two ASCII units.
template <class Unit>
std::size_t find_either(std::basic_string_view<Unit> text, std::size_t from, std::size_t end, char a, char b) {
  for (; from < end; ++from) {
    if (text[from] == static_cast<Unit>(a) || text[from] == static_cast<Unit>(b)) return from;
  }
  return npos;
}

template <class Unit>
std::unexpected<MarkupError> unclosed(std::basic_string_view<Unit> text, std::string_view construct, std::size_t start,
                                      std::string_view terminator) {
  const std::size_t at = utf8_offset(text, start);
  return std::unexpected(MarkupError{
      fmt::format("Unclosed {} at byte {}: no `{}` before the end of the input", construct, at, terminator), at});
}

template <class Unit>
std::basic_string_view<Unit> trim_xml_whitespace_start(std::basic_string_view<Unit> text) {
  std::size_t i = 0;
  while (i < text.size() && is_xml_whitespace(text[i])) ++i;
  return text.substr(i);
}

template <class Unit>
std::basic_string_view<Unit> trim_xml_whitespace_end(std::basic_string_view<Unit> text) {
  std::size_t end = text.size();
  while (end > 0 && is_xml_whitespace(text[end - 1])) --end;
  return text.substr(0, end);
}

// Whether the last unit of a start tag's content lies in an unquoted attribute value. A `/` there
// belongs to the value: "<a href=/x/>" links to "/x/" and is no empty-element tag, while "<br/>",
// "<a b/>" and "<a b="x"/>" are.
template <class Unit>
bool ends_in_unquoted_value(std::basic_string_view<Unit> content) {
  const auto skip_whitespace = [content](std::size_t i) {
    while (i < content.size() && is_html_whitespace(content[i])) ++i;
    return i;
  };
  for (std::size_t i = find_class(content, 0, kEndsTagName); i < content.size();) {
    if (is_html_whitespace(content[i]) || content[i] == '/') {
      ++i;
      continue;
    }
    // A name's first unit is taken whatever it is, so every turn moves on.
    i = skip_whitespace(find_class(content, i + 1, kEndsAttributeName));
    if (i == content.size() || content[i] != '=') continue;
    i = skip_whitespace(i + 1);
    if (i == content.size()) return false;
    if (content[i] == '"' || content[i] == '\'') {
      const std::size_t close = find_unit(content, static_cast<char>(content[i]), i + 1);
      i = close == npos ? content.size() : close + 1;
      continue;
    }
    i = find_class(content, i, kEndsUnquotedValue);
    if (i == content.size()) return true;
  }
  return false;
}

// "<?xml" followed by whitespace or the end of the instruction.
template <class Unit>
bool is_xml_declaration(std::basic_string_view<Unit> content) {
  return starts_with_ascii(content, "xml") && (content.size() == 3 || is_xml_whitespace(content[3]));
}

}  // namespace

template <class Unit>
BasicMarkupReader<Unit>::BasicMarkupReader(Text text, bool check_end_names)
    : text_(text), check_end_names_(check_end_names) {
  if (text_.starts_with(byte_order_mark<Unit>())) position_ = byte_order_mark<Unit>().size();
}

template <class Unit>
auto BasicMarkupReader<Unit>::next() -> std::expected<Event, MarkupError> {
  if (position_ >= text_.size()) return Event{MarkupEventKind::end_of_input, {}};
  if (text_[position_] == '<') return read_markup();
  return read_text();
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_markup() -> std::expected<Event, MarkupError> {
  const std::size_t start = position_;
  if (start + 1 == text_.size()) return unclosed(text_, "tag", start, ">");
  switch (text_[start + 1]) {
    case '!': return read_bang_markup(start);
    case '/': return read_end_tag(start);
    case '?': {
      auto event = read_delimited(MarkupEventKind::processing_instruction, start, start + 2, "?>");
      if (event && is_xml_declaration(event->content)) event->kind = MarkupEventKind::xml_declaration;
      return event;
    }
    default: return read_start_tag(start);
  }
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_bang_markup(std::size_t start) -> std::expected<Event, MarkupError> {
  const Text rest = text_.substr(start);
  // The terminator is searched after the opener, so "<!-->" does not close itself.
  if (starts_with_ascii(rest, "<!--")) return read_delimited(MarkupEventKind::comment, start, start + 4, "-->");
  if (starts_with_ascii(rest, "<![CDATA[")) return read_delimited(MarkupEventKind::cdata, start, start + 9, "]]>");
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
    if (text_[i] == '<') {
      ++open;
    } else if (text_[i] == '>' && --open == 0) {
      break;
    }
  }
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
  const std::size_t close = find_unit(text_, '>', start + 2);
  if (close == npos) return unclosed(text_, "end tag", start, ">");
  const Text name = trim_xml_whitespace_end(text_.substr(start + 2, close - start - 2));
  if (open_elements_.empty()) {
    const std::size_t at = utf8_offset(text_, start);
    return std::unexpected(MarkupError{
        fmt::format("Unmatched end tag `</{}>` at byte {}: no element is open", utf8_form(name), at), at});
  }
  if (check_end_names_ && open_elements_.back() != name) {
    const std::size_t at = utf8_offset(text_, start);
    return std::unexpected(MarkupError{fmt::format("Mismatched end tag at byte {}: expected `</{}>`, found `</{}>`", at,
                                                   utf8_form(open_elements_.back()), utf8_form(name)),
                                       at});
  }
  open_elements_.pop_back();
  position_ = close + 1;
  return Event{MarkupEventKind::end_tag, name};
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_start_tag(std::size_t start) -> std::expected<Event, MarkupError> {
  // A `>` inside a quoted attribute value does not end the tag.
  std::size_t i = find_class(text_, start + 1, kTagDelimiter);
  while (i < text_.size() && text_[i] != '>') {
    const std::size_t close = find_unit(text_, static_cast<char>(text_[i]), i + 1);
    i = close == npos ? text_.size() : find_class(text_, close + 1, kTagDelimiter);
  }
  if (i == text_.size()) return unclosed(text_, "tag", start, ">");
  position_ = i + 1;
  const Text content = text_.substr(start + 1, i - start - 1);
  if (!content.empty() && content.back() == '/' && !ends_in_unquoted_value(content)) {
    return Event{MarkupEventKind::empty_element_tag, content.substr(0, content.size() - 1)};
  }
  open_elements_.push_back(tag_name(content));
  return Event{MarkupEventKind::start_tag, content};
}

template <class Unit>
auto BasicMarkupReader<Unit>::read_text() -> Event {
  const std::size_t start = position_;
  const std::size_t open = find_unit(text_, '<', start);
  const std::size_t end = open == npos ? text_.size() : open;
  // A `&` is a reference when a `;` comes before the next `&` or `<`; a bare `&` is text.
  for (std::size_t i = start;;) {
    const std::size_t ampersand = find_unit(text_.substr(0, end), '&', i);
    if (ampersand == npos) break;
    const std::size_t stop = find_either(text_, ampersand + 1, end, ';', '&');
    if (stop != npos && text_[stop] == ';') {
      if (ampersand > start) {
        position_ = ampersand;
        return {MarkupEventKind::text, text_.substr(start, ampersand - start)};
      }
      position_ = stop + 1;
      return {MarkupEventKind::reference, text_.substr(ampersand + 1, stop - ampersand - 1)};
    }
    i = ampersand + 1;
  }
  position_ = end;
  return {MarkupEventKind::text, text_.substr(start, end - start)};
}

template class BasicMarkupReader<char>;
template class BasicMarkupReader<char16_t>;
template class BasicMarkupReader<char32_t>;

}  // namespace html_transform
