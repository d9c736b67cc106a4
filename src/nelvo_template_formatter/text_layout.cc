/*
 * Measures columns, normalizes line breaks, unwraps fragments and lays out expression blocks.
 * Columns count characters, whereas offsets count bytes. Views returned for fragments, and
 * normalized texts that had no CR, point into the caller's text, which must outlive them.
 */
#include "nelvo_template_formatter/text_layout.h"

#include "tag_vocabulary/white_space.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace nelvo_template_formatter {

FormatResult<std::uint64_t> layout_column(std::string_view text, std::uint64_t offset) {
  if (!unicode::is_char_boundary(text, offset)) {
    return std::unexpected(source_error("layout position is not valid UTF-8 source", ByteRange{offset, offset}));
  }
  const std::string_view before = text.substr(0, offset);
  const std::size_t last_break = before.find_last_of("\r\n");
  // For offset 5 in ab, LF, cde, the break is at 2 and the line starts at 3, so the column is 2.
  const std::size_t line_start = last_break == std::string_view::npos ? 0 : last_break + 1;
  return unicode::count_chars(before.substr(line_start));
}

std::string_view detect_line_ending(std::string_view text) {
  const std::size_t first = text.find_first_of("\r\n");
  if (first == std::string_view::npos || text[first] == '\n') return "\n";
  // A CR that ends the text leaves an empty remainder here, which gives a lone CR.
  return text.substr(first + 1).starts_with('\n') ? "\r\n" : "\r";
}

NormalizedNewlines::NormalizedNewlines(std::string_view text) : borrowed_(text) {
  if (text.find('\r') == std::string_view::npos) return;
  std::string& out = owned_.emplace();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    // Skips the LF of a CR LF pair, which would otherwise become two line breaks.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
}

TemplateFragment find_template_fragment(std::string_view value) {
  const std::string_view trimmed = unicode::trim_ascii_whitespace(value);
  // The delimiters take 2 + 3 characters, so the length below cannot wrap, and a bare pair yields
  // an empty text.
  if (trimmed.size() >= 5 && trimmed.starts_with("<>") && trimmed.ends_with("</>")) {
    const std::uint64_t leading = static_cast<std::uint64_t>(trimmed.data() - value.data());
    // The offset counts from the untrimmed value: two leading spaces give 2 + 2 = 4.
    return TemplateFragment{trimmed.substr(2, trimmed.size() - 5), leading + 2, true};
  }
  return TemplateFragment{value, 0, false};
}

std::string render_expression_block(std::string_view formatted, std::uint64_t column, std::string_view line_ending,
                                    bool force_block) {
  if (!force_block && !contains_line_break(formatted)) {
    return "{{ " + std::string(nelvo_template_parser::trim_white_space(formatted)) + " }}";
  }
  // Leaves LF as the only break to split on, so the block uses line_ending throughout.
  const NormalizedNewlines normalized = normalize_newlines(formatted);
  const std::string indent(column + 2, ' ');
  std::string block = "{{";
  std::string_view rest = normalized.text();
  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    block.append(line_ending).append(indent).append(rest.substr(0, line_end));
    // A final LF adds no extra line, but an empty line in the middle is still written with its
    // indent. At column 4, lines start at 6 and the closing braces at 4.
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
  }
  block.append(line_ending).append(column, ' ').append("}}");
  return block;
}

}  // namespace nelvo_template_formatter
