// Patterns: inline text and placeables, continued on indented lines, then dedented.
#include <algorithm>
#include <limits>

#include "fluent/characters.h"
#include "fluent/syntax_parser.h"

namespace fluent::detail {
// Scans a pattern from the current position (after the blank that precedes it). Nothing when
// the pattern is empty; the position is then unchanged.
Parsed<std::optional<Pattern>> SyntaxParser::parse_pattern() {
  const std::size_t first_piece = pieces_.size();
  const std::size_t first_placeable = placeables_.size();
  const auto drop_scratch = [&] {
    pieces_.resize(first_piece);
    placeables_.erase(placeables_.begin() + static_cast<std::ptrdiff_t>(first_placeable), placeables_.end());
  };
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c == '{') {
      Parsed<Placeable> placeable = parse_placeable();
      if (!placeable) {
        drop_scratch();
        return std::unexpected(placeable.error());
      }
      pieces_.push_back({PatternPiece::Kind::placeable, pos_, placeables_.size()});
      placeables_.push_back(std::move(*placeable));
      continue;
    }
    if (c == '}') break;
    if (line_end_length(text_, pos_) != 0) {
      if (!continue_on_next_line()) break;
      continue;
    }
    // A run of text characters; a lone CR is one of them.
    const std::size_t start = pos_;
    while (pos_ < text_.size()) {
      const char text_char = text_[pos_];
      if (text_char == '{' || text_char == '}' || text_char == '\n') break;
      if (text_char == '\r' && line_end_length(text_, pos_) != 0) break;
      ++pos_;
    }
    pieces_.push_back({PatternPiece::Kind::text, start, pos_});
  }
  if (pieces_.size() == first_piece) return std::nullopt;
  Pattern pattern = build_pattern(first_piece);
  drop_scratch();
  return pattern;
}

// At a line end inside a pattern: the pattern goes on when, after any blank lines, the next line
// is indented text that does not begin with "[", "*" or "." (a variant or an attribute), or a
// placeable, indented or not. Then records the line ends and the indent, and moves to the text.
bool SyntaxParser::continue_on_next_line() {
  const std::size_t first_piece = pieces_.size();
  std::size_t line_start = pos_;
  while (const std::size_t length = line_end_length(text_, line_start)) {
    pieces_.push_back({PatternPiece::Kind::line_end, line_start, line_start + length});
    line_start += length;
    std::size_t content = line_start;
    while (content < text_.size() && text_[content] == ' ') ++content;
    if (content == text_.size()) break;
    if (line_end_length(text_, content) != 0) {
      line_start = content;
      continue;
    }
    const char c = text_[content];
    const bool indented_text = content > line_start && c != '}' && c != '[' && c != '*' && c != '.';
    if (c != '{' && !indented_text) break;
    pieces_.push_back({PatternPiece::Kind::indent, line_start, content});
    pos_ = content;
    return true;
  }
  pieces_.resize(first_piece);
  return false;
}

// Dedents the scanned pieces into text elements and placeables: each continued line loses the
// smallest indent among them, blank lines keep only their line ends, line ends before the first
// content are dropped, and spaces that end the pattern are trimmed. Neighbouring pieces that are
// contiguous in the source become one text element.
Pattern SyntaxParser::build_pattern(std::size_t first_piece) {
  std::size_t common_indent = std::numeric_limits<std::size_t>::max();
  for (std::size_t i = first_piece; i < pieces_.size(); ++i) {
    if (pieces_[i].kind == PatternPiece::Kind::indent) {
      common_indent = std::min(common_indent, pieces_[i].end - pieces_[i].start);
    }
  }
  Pattern pattern;
  // The open text element, as a local range; flushed when a placeable or a gap comes.
  std::size_t text_start = 0;
  std::size_t text_end = 0;
  bool has_text = false;
  const auto flush_text = [&] {
    if (has_text) pattern.elements.emplace_back(TextElement{slice(text_start, text_end)});
    has_text = false;
  };
  for (std::size_t i = first_piece; i < pieces_.size(); ++i) {
    const PatternPiece& piece = pieces_[i];
    if (piece.kind == PatternPiece::Kind::placeable) {
      flush_text();
      pattern.elements.emplace_back(std::move(placeables_[piece.end]));
      continue;
    }
    if (piece.kind == PatternPiece::Kind::line_end && pattern.elements.empty() && !has_text) continue;
    const std::size_t start = piece.kind == PatternPiece::Kind::indent ? piece.start + common_indent : piece.start;
    if (start == piece.end) continue;
    if (has_text && text_end == start) {
      text_end = piece.end;
      continue;
    }
    flush_text();
    text_start = start;
    text_end = piece.end;
    has_text = true;
  }
  if (has_text) {
    while (text_end > text_start && text_[text_end - 1] == ' ') --text_end;
    if (text_end > text_start) flush_text();
  }
  return pattern;
}

}  // namespace fluent::detail
