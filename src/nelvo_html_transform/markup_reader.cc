/*
 * Pulls markup events out of a text, one per call of next(). The byte at position_ decides the
 * route: `<` leads to read_markup, which picks a reader by the byte after it, and everything else
 * goes to read_text. Each reader finds the end of its construct before it moves position_. Start
 * tags push their name on open_elements_ and end tags pop it, so nesting is checked as the text is
 * read. A failed read changes neither, so calling next() again reports the same error.
 */
#include "nelvo_html_transform/markup_reader.h"

#include <fmt/format.h>

#include <cstring>

#include "nelvo_html_transform/ascii.h"

namespace nelvo_html_transform {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDoctypeKeyword = "DOCTYPE";

std::unexpected<MarkupError> unclosed(std::string_view construct, std::size_t start, std::string_view terminator) {
  return std::unexpected(MarkupError{
      fmt::format("Unclosed {} at byte {}: no `{}` before the end of the input", construct, start, terminator), start});
}

std::string_view trim_xml_whitespace_start(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_xml_whitespace(text[i])) ++i;
  return text.substr(i);
}

std::string_view trim_xml_whitespace_end(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && is_xml_whitespace(text[end - 1])) --end;
  return text.substr(0, end);
}

// "<?xml" followed by whitespace or the end of the instruction.
bool is_xml_declaration(std::string_view content) {
  // The length test comes first because content[3] exists only in longer content.
  // `<?xml-stylesheet ...?>` fails the whitespace test and stays a processing instruction.
  return content.starts_with("xml") && (content.size() == 3 || is_xml_whitespace(content[3]));
}

}  // namespace

MarkupReader::MarkupReader(std::string_view text, bool check_end_names)
    : text_(text), check_end_names_(check_end_names) {
  // Reading then starts at byte 3, but error positions still count from the start of the text,
  // mark included.
  if (text_.starts_with(kByteOrderMark)) position_ = kByteOrderMark.size();
}

std::expected<MarkupEvent, MarkupError> MarkupReader::next() {
  // Further calls at the end keep returning end_of_input.
  if (position_ >= text_.size()) return MarkupEvent{MarkupEventKind::end_of_input, {}};
  if (text_[position_] == '<') return read_markup();
  return read_text();
}

std::expected<MarkupEvent, MarkupError> MarkupReader::read_markup() {
  const std::size_t start = position_;
  // A `<` as the last byte has no byte after it for the switch to look at.
  if (start + 1 == text_.size()) return unclosed("tag", start, ">");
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

std::expected<MarkupEvent, MarkupError> MarkupReader::read_bang_markup(std::size_t start) {
  const std::string_view rest = text_.substr(start);
  // The terminator is searched after the opener, so "<!-->" does not close itself.
  if (rest.starts_with("<!--")) return read_delimited(MarkupEventKind::comment, start, start + 4, "-->");
  if (rest.starts_with("<![CDATA[")) return read_delimited(MarkupEventKind::cdata, start, start + 9, "]]>");
  // Needs the two bytes of `<!` plus the seven of the keyword. The case is ignored, so `<!doctype
  // html>` is accepted too.
  if (rest.size() >= 2 + kDoctypeKeyword.size() &&
      equals_ascii_case_insensitive(rest.substr(2, kDoctypeKeyword.size()), kDoctypeKeyword)) {
    return read_doctype(start, start + 2 + kDoctypeKeyword.size());
  }
  return std::unexpected(MarkupError{
      fmt::format("Unknown markup `<!` at byte {}: expected a comment, a CDATA section or a DOCTYPE", start), start});
}

std::expected<MarkupEvent, MarkupError> MarkupReader::read_delimited(MarkupEventKind kind, std::size_t start,
                                                                     std::size_t content_start,
                                                                     std::string_view terminator) {
  const std::size_t close = text_.find(terminator, content_start);
  if (close == npos) {
    constexpr auto construct_of = [](MarkupEventKind kind) -> std::string_view {
      switch (kind) {
        case MarkupEventKind::comment: return "comment";
        case MarkupEventKind::cdata: return "CDATA section";
        // Only processing instructions get here: read_markup changes the kind to xml_declaration
        // after a successful read.
        default: return "processing instruction";
      }
    };
    return unclosed(construct_of(kind), start, terminator);
  }
  position_ = close + terminator.size();
  return MarkupEvent{kind, text_.substr(content_start, close - content_start)};
}

std::expected<MarkupEvent, MarkupError> MarkupReader::read_doctype(std::size_t start, std::size_t keyword_end) {
  // Ends at the `>` that balances the `<` and `>` of an internal subset.
  std::size_t open = 1;
  std::size_t i = keyword_end;
  // For `<!DOCTYPE a [<!ELEMENT b ANY>]>` the count starts at 1, rises to 2 at the inner `<`,
  // falls to 1 at the inner `>` and reaches 0 at the last one. The decrement sits behind the `&&`,
  // so it happens at a `>` only.
  for (; i < text_.size(); ++i) {
    if (text_[i] == '<') {
      ++open;
    } else if (text_[i] == '>' && --open == 0) {
      break;
    }
  }
  if (i == text_.size()) return unclosed("DOCTYPE", start, ">");
  const std::string_view content = trim_xml_whitespace_start(text_.substr(keyword_end, i - keyword_end));
  // Both `<!DOCTYPE>` and `<!DOCTYPE  >` end up here, since leading whitespace is trimmed first.
  if (content.empty()) {
    return std::unexpected(MarkupError{fmt::format("DOCTYPE without a name at byte {}", start), start});
  }
  position_ = i + 1;
  return MarkupEvent{MarkupEventKind::doctype, content};
}

std::expected<MarkupEvent, MarkupError> MarkupReader::read_end_tag(std::size_t start) {
  const std::size_t close = text_.find('>', start + 2);
  if (close == npos) return unclosed("end tag", start, ">");
  // Only trailing whitespace goes: `</p >` gives `p`, while `</ p>` keeps its leading space and
  // does not match an open `p`.
  const std::string_view name = trim_xml_whitespace_end(text_.substr(start + 2, close - start - 2));
  if (open_elements_.empty()) {
    return std::unexpected(
        MarkupError{fmt::format("Unmatched end tag `</{}>` at byte {}: no element is open", name, start), start});
  }
  // The comparison is exact, so `</P>` does not close `<p>`. With the check off, an end tag closes
  // the innermost open element whatever its name.
  if (check_end_names_ && open_elements_.back() != name) {
    return std::unexpected(MarkupError{
        fmt::format("Mismatched end tag at byte {}: expected `</{}>`, found `</{}>`", start, open_elements_.back(), name),
        start});
  }
  // Popped only after both checks have passed, so that a rejected end tag leaves its element open.
  open_elements_.pop_back();
  position_ = close + 1;
  return MarkupEvent{MarkupEventKind::end_tag, name};
}

std::expected<MarkupEvent, MarkupError> MarkupReader::read_start_tag(std::size_t start) {
  // A `>` inside a quoted attribute value does not end the tag.
  std::size_t i = find_class(text_, start + 1, kTagDelimiter);
  // A delimiter other than `>` is taken as an opening quote, and the scan jumps past its partner.
  // In `<a t="x>y">` it goes from the quote at 5 to the one at 9 and then stops at the `>` at 10.
  while (i < text_.size() && text_[i] != '>') {
    const std::size_t close = text_.find(text_[i], i + 1);
    // A quote without a partner runs to the end of the input and is reported as an unclosed tag.
    i = close == npos ? text_.size() : find_class(text_, close + 1, kTagDelimiter);
  }
  if (i == text_.size()) return unclosed("tag", start, ">");
  position_ = i + 1;
  const std::string_view content = text_.substr(start + 1, i - start - 1);
  // A final `/` counts even after an unquoted value, so `<a href=x/>` is an empty element here.
  // Such a tag is not pushed, because no end tag will pop it.
  if (content.ends_with('/')) {
    return MarkupEvent{MarkupEventKind::empty_element_tag, content.substr(0, content.size() - 1)};
  }
  open_elements_.push_back(StartTag{content, {}}.name());
  return MarkupEvent{MarkupEventKind::start_tag, content};
}

// Returns either a run of text or one reference, so `a&amp;b` takes three calls: text `a`,
// reference `amp`, text `b`. The caller ensures that position_ is inside the text and not at a
// `<`.
MarkupEvent MarkupReader::read_text() {
  const std::size_t start = position_;
  const std::size_t open = text_.find('<', start);
  const std::size_t end = open == npos ? text_.size() : open;
  std::size_t i = start;
  // A `&` is a reference when a `;` comes before the next `&` or `<`; a bare `&` is text.
  while (const void* found = std::memchr(text_.data() + i, '&', end - i)) {
    const std::size_t ampersand = static_cast<const char*>(found) - text_.data();
    // Cutting the text at end keeps a `;` beyond the next `<` from completing a reference.
    const std::size_t stop = text_.substr(0, end).find_first_of(";&", ampersand + 1);
    if (stop != npos && text_[stop] == ';') {
      // Text in front of the reference goes out first; the next call starts at the `&` and returns
      // the reference itself.
      if (ampersand > start) {
        position_ = ampersand;
        return {MarkupEventKind::text, text_.substr(start, ampersand - start)};
      }
      position_ = stop + 1;
      return {MarkupEventKind::reference, text_.substr(ampersand + 1, stop - ampersand - 1)};
    }
    // The bare `&` stays in the run: in `a & b &lt;` the first one is passed over and the text
    // returned is `a & b ` as a whole.
    i = ampersand + 1;
  }
  position_ = end;
  return {MarkupEventKind::text, text_.substr(start, end - start)};
}

}  // namespace nelvo_html_transform
