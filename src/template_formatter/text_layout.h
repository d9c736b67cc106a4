#pragma once
// Small text functions of the layout: the column of an offset, the line ending of a text, the
// `<>`...`</>` fragment around a template attribute value, and a formatted expression put back
// into a `{{ }}` token, on one line or as an indented block.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "template_formatter/format_error.h"

namespace template_formatter {

// Columns and line ends of one text, each found in constant time: a pass asks for the column
// of every item, and on a page of one long line counting from the line's start each time would
// be quadratic. Borrows the text; costs about a byte per 20 bytes of it.
class TextIndex {
 public:
  explicit TextIndex(std::string_view text);

  // Characters (not bytes, not display width) from the start of the offset's line, which begins
  // at the text's start or after a CR or an LF. A byte-order mark opening the text takes no
  // column: it is not shown, and counting it would indent the whole first line's tree by one.
  FormatResult<std::uint64_t> column(std::uint64_t offset) const;

  // Whether `anchor` lies before `offset`, or at it, on the same line.
  bool on_one_line(std::uint64_t anchor, std::uint64_t offset) const;

  // The column `offset` will have once `anchor`, before it, stands at `anchor_column`: counted
  // from the anchor when no line break lies between them, else the present column.
  FormatResult<std::uint64_t> column_after(std::uint64_t anchor, std::uint64_t anchor_column,
                                           std::uint64_t offset) const;

  // The indentation of the line holding `offset`: the blanks, tabs and form feeds that begin it,
  // in characters, counted no further than `offset`. So an offset preceded on its line by white
  // space alone has its own column as indentation.
  FormatResult<std::uint64_t> indentation(std::uint64_t offset) const;

  // Characters from `offset` up to the next CR or LF, or to `limit` or the end of the text when
  // they come first.
  FormatResult<std::uint64_t> chars_to_line_end(std::uint64_t offset, std::uint64_t limit = UINT64_MAX) const;

 private:
  static constexpr std::uint64_t kBlock = 64;
  std::uint64_t chars_before(std::uint64_t offset) const;
  std::uint64_t line_start(std::uint64_t offset) const;
  std::uint64_t line_end(std::uint64_t offset) const;

  std::string_view text_;
  // Per block of kBlock bytes: the characters before it, where the line holding its first byte
  // starts, and the first CR or LF at or after its start (the text's size when none).
  std::vector<std::uint64_t> chars_before_block_;
  std::vector<std::uint64_t> line_start_at_block_;
  std::vector<std::uint64_t> break_from_block_;
};

// "\r\n" or "\r" as the first CR or LF of the text begins, "\n" otherwise.
std::string_view detect_line_ending(std::string_view text);

// Where the first CR or LF of the text is, or npos. Two scans for one byte each: a search for
// either of two bytes goes through the text one byte at a time.
std::size_t find_line_break(std::string_view text);

inline bool contains_line_break(std::string_view text) { return find_line_break(text) != std::string_view::npos; }

// A text whose every CR LF and every other CR became LF. A text without CR is only borrowed.
class NormalizedNewlines {
 public:
  explicit NormalizedNewlines(std::string_view text);
  std::string_view text() const { return owned_ ? std::string_view(*owned_) : borrowed_; }

 private:
  std::string_view borrowed_;
  std::optional<std::string> owned_;
};

inline NormalizedNewlines normalize_newlines(std::string_view text) { return NormalizedNewlines(text); }

struct TemplateFragment {
  std::string_view text;  // the template inside the value
  std::uint64_t offset;   // where `text` starts inside the value
  bool wrapped;           // a `<>`...`</>` fragment held it
};

// The template text of a template-kind attribute value, unwrapped from a fragment when the value,
// trimmed of whitespace, is one.
TemplateFragment find_template_fragment(std::string_view value);

// "{{ formatted }}" on one line, or, when forced or when the formatted text spans lines, a block
// whose lines are indented two columns deeper than `column`, with the closing braces at `column`.
std::string render_expression_block(std::string_view formatted, std::uint64_t column, std::string_view line_ending,
                                    bool force_block);

}  // namespace template_formatter
