/*
 * Measures positions in a text and rewrites expressions and line endings for the layout.
 * `TextIndex` reads the text once and keeps a few numbers per block, so that a query joins one
 * table entry to a scan of at most one block. Queries that return a count first check that the
 * offset is a character boundary and fail otherwise. The free functions share one search for the
 * first line break, and block rendering normalizes newlines before it splits lines.
 */
#include "template_formatter/text_layout.h"

#include <algorithm>

#include "tag_vocabulary/fragment_delimiters.h"
#include "tag_vocabulary/white_space.h"
#include "unicode/utf8.h"

namespace template_formatter {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool is_line_break(char c) { return c == '\r' || c == '\n'; }

}  // namespace

TextIndex::TextIndex(std::string_view text) : text_(text) {
  // One more than the full blocks, so that an offset equal to the text's size has an entry. A text
  // of 128 bytes gets three blocks, and offset 128 falls in the third.
  const std::size_t blocks = text.size() / kBlock + 1;
  chars_before_block_.reserve(blocks);
  line_start_at_block_.reserve(blocks);
  // First each block's own first break (the text's size when it has none), in the one reading
  // of the text; then, filled backwards, a block without a break takes the next block's.
  break_from_block_.assign(blocks, text.size());
  std::uint64_t chars = 0;
  std::uint64_t line_start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  for (std::uint64_t block = 0; block < blocks; ++block) {
    const std::uint64_t begin = block * kBlock;
    chars_before_block_.push_back(chars);
    line_start_at_block_.push_back(line_start);
    const std::string_view bytes = text.substr(std::min<std::uint64_t>(begin, text.size()), kBlock);
    // Blocks are cut by bytes and may split a character, so the sums rely on `count_chars` adding
    // up correctly across such a cut.
    chars += unicode::count_chars(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (!is_line_break(bytes[i])) continue;
      if (break_from_block_[block] == text.size()) break_from_block_[block] = begin + i;
      // Later breaks overwrite earlier ones, so after a CR LF pair the line starts behind the LF.
      line_start = begin + i + 1;
    }
  }
  // For 200 bytes with a single break at 70, the blocks first hold 200, 70, 200, 200 and end as
  // 70, 70, 200, 200.
  std::uint64_t next_break = text.size();
  for (std::uint64_t block = blocks; block-- > 0;) {
    if (break_from_block_[block] != text.size()) next_break = break_from_block_[block];
    break_from_block_[block] = next_break;
  }
}

std::uint64_t TextIndex::chars_before(std::uint64_t offset) const {
  const std::uint64_t block = offset / kBlock;
  // For offset 130 this takes the entry of block 2 and counts just bytes 128 and 129.
  return chars_before_block_[block] + unicode::count_chars(text_.substr(block * kBlock, offset - block * kBlock));
}

std::uint64_t TextIndex::line_start(std::uint64_t offset) const {
  const std::uint64_t begin = offset / kBlock * kBlock;
  // Looks back only to the block's first byte. With no break there, the line is the one that held
  // that byte, which the table knows.
  for (std::uint64_t at = offset; at > begin; --at) {
    if (is_line_break(text_[at - 1])) return at;
  }
  // The mark is skipped only at the start of the text, and an offset inside it is no boundary.
  return std::min(line_start_at_block_[offset / kBlock], offset);
}

std::uint64_t TextIndex::line_end(std::uint64_t offset) const {
  const std::uint64_t end = std::min<std::uint64_t>((offset / kBlock + 1) * kBlock, text_.size());
  for (std::uint64_t at = offset; at < end; ++at) {
    if (is_line_break(text_[at])) return at;
  }
  const std::uint64_t next_block = offset / kBlock + 1;
  // The rest of this block had no break, so the answer is the first break from the next block on.
  return next_block < break_from_block_.size() ? break_from_block_[next_block] : text_.size();
}

FormatResult<std::uint64_t> TextIndex::column(std::uint64_t offset) const {
  if (!unicode::is_char_boundary(text_, offset)) {
    return std::unexpected(source_error("layout position is not valid UTF-8 source", ByteRange{offset, offset}));
  }
  // In "ab", LF, "é=x" the "=" is at byte 5 and its line starts at byte 3. Four characters less
  // three give column 1, although "é" takes two bytes.
  return chars_before(offset) - chars_before(line_start(offset));
}

bool TextIndex::on_one_line(std::uint64_t anchor, std::uint64_t offset) const {
  // The size is tested before `line_start`, which would otherwise read outside the text.
  return anchor <= offset && offset <= text_.size() && line_start(offset) <= anchor;
}

FormatResult<std::uint64_t> TextIndex::column_after(std::uint64_t anchor, std::uint64_t anchor_column,
                                                   std::uint64_t offset) const {
  if (!unicode::is_char_boundary(text_, offset) || !unicode::is_char_boundary(text_, anchor)) {
    return std::unexpected(source_error("layout position is not valid UTF-8 source", ByteRange{offset, offset}));
  }
  if (anchor > offset || line_start(offset) > anchor) return column(offset);
  // If the anchor moves to column 10 and `offset` is 6 characters further on, the result is 16.
  // Adding first keeps the unsigned arithmetic from wrapping.
  return anchor_column + chars_before(offset) - chars_before(anchor);
}

FormatResult<std::uint64_t> TextIndex::indentation(std::uint64_t offset) const {
  if (!unicode::is_char_boundary(text_, offset)) {
    return std::unexpected(source_error("layout position is not valid UTF-8 source", ByteRange{offset, offset}));
  }
  const std::uint64_t start = line_start(offset);
  std::uint64_t end = start;
  while (end < offset && (text_[end] == ' ' || text_[end] == '\t' || text_[end] == '\f')) ++end;
  // Each blank accepted above is one byte, so the byte distance is also the character count.
  return end - start;
}

FormatResult<std::uint64_t> TextIndex::chars_to_line_end(std::uint64_t offset, std::uint64_t limit) const {
  if (!unicode::is_char_boundary(text_, offset)) {
    return std::unexpected(source_error("expression suffix is not valid UTF-8 source", ByteRange{offset, offset}));
  }
  const std::uint64_t end = line_end(offset);
  // A limit before `offset`, at or past the line's end, or inside a character is ignored, and the
  // count runs to the line's end.
  const bool limited = limit >= offset && limit < end && unicode::is_char_boundary(text_, limit);
  return chars_before(limited ? limit : end) - chars_before(offset);
}

std::size_t find_line_break(std::string_view text) {
  const std::size_t line_feed = text.find('\n');
  // Only the part before the first LF can hold an earlier CR. Without an LF the whole text is
  // searched.
  const std::size_t carriage_return = text.substr(0, line_feed).find('\r');
  return carriage_return != std::string_view::npos ? carriage_return : line_feed;
}

std::string_view detect_line_ending(std::string_view text) {
  const std::size_t first = find_line_break(text);
  if (first == std::string_view::npos || text[first] == '\n') return "\n";
  // The first break is a CR here. If it is the last byte, the remainder is empty and the answer is
  // a lone CR.
  return text.substr(first + 1).starts_with('\n') ? "\r\n" : "\r";
}

NormalizedNewlines::NormalizedNewlines(std::string_view text) : borrowed_(text) {
  // `owned_` stays empty, so `text()` returns the caller's own bytes, which must outlive this
  // object.
  if (text.find('\r') == std::string_view::npos) return;
  std::string& out = owned_.emplace();
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
      continue;
    }
    out.push_back('\n');
    // Skips the LF of a pair, so "a", CR LF, "b", CR, "c" becomes three lines and not four.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
}

TemplateFragment find_template_fragment(std::string_view value) {
  // The parser's own rule, so that the formatter finds exactly the fragments it parsed.
  if (const auto fragment = tag_vocabulary::strip_fragment_delimiters(value)) {
    return TemplateFragment{fragment->text, fragment->start, true};
  }
  return TemplateFragment{value, 0, false};
}

std::string render_expression_block(std::string_view formatted, std::uint64_t column, std::string_view line_ending,
                                    bool force_block) {
  if (!force_block && !contains_line_break(formatted)) {
    return "{{ " + std::string(tag_vocabulary::trim_white_space(formatted)) + " }}";
  }
  // Splitting below looks for LF alone, and each break is then written as `line_ending`, whatever
  // mix the input had.
  const NormalizedNewlines normalized = normalize_newlines(formatted);
  const std::string indent(column + 2, ' ');
  std::string block = "{{";
  std::string_view rest = normalized.text();
  while (!rest.empty()) {
    const std::size_t line_end = rest.find('\n');
    // At column 4, "a" and "b" on two lines give "{{", both lines indented by 6, then "}}"
    // indented by 4. The opening braces get no indent, as the caller places them. An empty line
    // inside still gets the indent, while a final LF adds no line.
    block.append(line_ending).append(indent).append(rest.substr(0, line_end));
    rest = line_end == std::string_view::npos ? std::string_view() : rest.substr(line_end + 1);
  }
  block.append(line_ending).append(column, ' ').append("}}");
  return block;
}

}  // namespace template_formatter
