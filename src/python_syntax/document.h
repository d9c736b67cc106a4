#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace python_syntax {

// What a line break of a document is when its group stays flat.
enum class LineKind : std::uint8_t {
  Soft,   // nothing
  Space,  // one blank
  Hard,   // always a break; it breaks every group around it
};

// A document to lay out: texts, line breaks, groups that are flat when they fit and broken
// otherwise, indents, texts that appear only in a broken (or only in a flat) group, and
// line suffixes that wait for the end of their line. Built by appending, in text order.
class Document {
 public:
  void text(std::string_view text);
  void line(LineKind kind);
  void begin_group();
  void end_group();
  // Breaks the innermost open group whatever its width.
  void break_group();
  void begin_indent();
  void end_indent();
  // `broken` when the innermost open group breaks, else `flat`.
  void if_break(std::string_view broken, std::string_view flat);
  // Text written at the end of the current line, before its break.
  void line_suffix(std::string_view text);

  // Lays the document out at `width` characters per line, `indent_width` blanks per indent,
  // lines ending with `line_ending`. A group is flat when it fits up to the next possible
  // break after it; the outermost group that does not fit breaks first. Blanks at the end of
  // a line are dropped.
  std::string print(std::size_t width, std::size_t indent_width, std::string_view line_ending) const;

 private:
  enum class Op : std::uint8_t { Text, Line, GroupBegin, GroupEnd, IndentBegin, IndentEnd, IfBreak, LineSuffix };

  struct Command {
    Op op;
    LineKind line = LineKind::Soft;
    bool broken = false;        // GroupBegin: must break
    std::uint32_t text = 0;     // Text, LineSuffix, IfBreak (broken text): offset in `texts_`
    std::uint32_t length = 0;   // its length in bytes
    std::uint32_t width = 0;    // its width in characters
    std::uint32_t other = 0;    // IfBreak: offset of the flat text in `texts_`
    std::uint32_t other_length = 0;
    std::uint32_t other_width = 0;
    std::uint32_t match = 0;    // GroupBegin: index of its GroupEnd; IfBreak: index of its group
  };

  class Printer;

  std::uint32_t store(std::string_view text);
  std::string_view stored(std::uint32_t offset, std::uint32_t length) const { return std::string_view(texts_).substr(offset, length); }

  std::vector<Command> commands_;
  std::string texts_;
  std::vector<std::uint32_t> open_groups_;  // GroupBegin indices
};

}  // namespace python_syntax
