/*
 * Moves a block of text to the left margin. Line breaks are first rewritten as LF in a local copy;
 * trimming, splitting and cutting then work on views into that copy, so it must live until the
 * result is built. One pass finds the smallest indent of the non-blank lines and a second one
 * joins the cut lines.
 */
#include "python_syntax/text_block.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "unicode/utf8.h"

namespace python_syntax {
namespace {

std::string with_line_feeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
      continue;
    }
    out += '\n';
    // Skips the LF of a CR LF pair, so "a\r\nb" becomes "a\nb" and not two breaks.
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return out;
}

bool is_blank_line(std::string_view line) {
  return line.find_first_not_of(" \t\f\v\r\n") == std::string_view::npos;
}

std::size_t indent_of(std::string_view line) { return std::min(line.find_first_not_of(" \t"), line.size()); }

}  // namespace

std::string dedent_block(std::string_view text) {
  const std::string normalized = with_line_feeds(text);
  std::string_view block = normalized;
  while (block.starts_with('\n')) block.remove_prefix(1);
  while (block.ends_with('\n')) block.remove_suffix(1);

  std::vector<std::string_view> lines;
  for (std::size_t start = 0;;) {
    const std::size_t end = block.find('\n', start);
    lines.push_back(block.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  std::size_t common = std::numeric_limits<std::size_t>::max();
  for (const std::string_view line : lines) {
    if (!is_blank_line(line)) common = std::min(common, indent_of(line));
  }
  // No line set a width, so the block has only blank lines and nothing is cut.
  if (common == std::numeric_limits<std::size_t>::max()) common = 0;

  std::string out;
  out.reserve(block.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    std::string_view line = lines[i];
    // Only a blank line can be exactly this wide, since a non-blank one has a character after its
    // indent.
    if (line.size() == common) {
      line = {};
    } else if (line.size() > common && unicode::is_char_boundary(line, common)) {
      line.remove_prefix(common);
    }
    out += line;
  }
  return out;
}

}  // namespace python_syntax
