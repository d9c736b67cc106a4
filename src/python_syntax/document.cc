#include "python_syntax/document.h"

#include <limits>

#include "unicode/utf8.h"

namespace python_syntax {
namespace {

constexpr std::uint32_t kNoGroup = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::uint32_t Document::store(std::string_view text) {
  const auto offset = static_cast<std::uint32_t>(texts_.size());
  texts_ += text;
  return offset;
}

void Document::text(std::string_view text) {
  if (text.empty()) return;
  Command command{Op::Text};
  command.text = store(text);
  command.length = static_cast<std::uint32_t>(text.size());
  command.width = static_cast<std::uint32_t>(unicode::count_chars(text));
  commands_.push_back(command);
}

void Document::line(LineKind kind) {
  commands_.push_back(Command{Op::Line, kind});
  if (kind == LineKind::Hard) break_group();
}

void Document::begin_group() {
  open_groups_.push_back(static_cast<std::uint32_t>(commands_.size()));
  commands_.push_back(Command{Op::GroupBegin});
}

void Document::end_group() {
  if (open_groups_.empty()) return;
  const std::uint32_t begin = open_groups_.back();
  open_groups_.pop_back();
  commands_[begin].match = static_cast<std::uint32_t>(commands_.size());
  commands_.push_back(Command{Op::GroupEnd});
  // A group that must break cannot sit inside a flat one.
  if (commands_[begin].broken) break_group();
}

void Document::break_group() {
  if (!open_groups_.empty()) commands_[open_groups_.back()].broken = true;
}

void Document::begin_indent() { commands_.push_back(Command{Op::IndentBegin}); }

void Document::end_indent() { commands_.push_back(Command{Op::IndentEnd}); }

void Document::if_break(std::string_view broken, std::string_view flat) {
  Command command{Op::IfBreak};
  command.text = store(broken);
  command.length = static_cast<std::uint32_t>(broken.size());
  command.width = static_cast<std::uint32_t>(unicode::count_chars(broken));
  command.other = store(flat);
  command.other_length = static_cast<std::uint32_t>(flat.size());
  command.other_width = static_cast<std::uint32_t>(unicode::count_chars(flat));
  command.match = open_groups_.empty() ? kNoGroup : open_groups_.back();
  commands_.push_back(command);
}

void Document::line_suffix(std::string_view text) {
  Command command{Op::LineSuffix};
  command.text = store(text);
  command.length = static_cast<std::uint32_t>(text.size());
  commands_.push_back(command);
}

class Document::Printer {
 public:
  Printer(const Document& document, std::size_t width, std::size_t indent_width, std::string_view line_ending)
      : document_(document),
        commands_(document.commands_),
        width_(width),
        indent_width_(indent_width),
        line_ending_(line_ending),
        flat_(commands_.size(), false) {}

  std::string run() {
    for (std::size_t i = 0; i < commands_.size(); ++i) {
      const Command& command = commands_[i];
      switch (command.op) {
        case Op::Text:
          write(document_.stored(command.text, command.length), command.width);
          break;
        case Op::Line:
          if (i < flat_until_) {
            if (command.line == LineKind::Space) write(" ", 1);
          } else {
            new_line();
          }
          break;
        case Op::GroupBegin:
          if (i >= flat_until_ && !command.broken && fits(i)) {
            flat_until_ = command.match;
          }
          if (i < flat_until_) flat_[i] = true;
          break;
        case Op::IfBreak:
          if (command.match != kNoGroup && flat_[command.match]) {
            write(document_.stored(command.other, command.other_length), command.other_width);
          } else {
            write(document_.stored(command.text, command.length), command.width);
          }
          break;
        case Op::IndentBegin: ++indent_; break;
        case Op::IndentEnd:
          if (indent_ > 0) --indent_;
          break;
        case Op::LineSuffix: suffix_ += document_.stored(command.text, command.length); break;
        case Op::GroupEnd: break;
      }
    }
    out_ += suffix_;
    return std::move(out_);
  }

 private:
  void write(std::string_view text, std::size_t width) {
    out_ += text;
    column_ += width;
    line_is_empty_ = false;
  }

  // Breaks the line; on a line that holds nothing yet only its indent changes, so breaks that
  // meet never leave an empty line.
  void new_line() {
    if (!suffix_.empty()) write(suffix_, 0);
    suffix_.clear();
    if (line_is_empty_) {
      out_.resize(line_start_);
    } else {
      while (!out_.empty() && out_.back() == ' ') out_.pop_back();
      out_ += line_ending_;
      line_start_ = out_.size();
    }
    out_.append(indent_ * indent_width_, ' ');
    column_ = indent_ * indent_width_;
    line_is_empty_ = true;
  }

  // Whether the group that begins at `begin` fits flat on the current line, together with
  // what follows it up to the next line break. The walk ends as soon as the width runs out,
  // so its cost is bounded by the line width, not by the document.
  bool fits(std::size_t begin) const {
    if (column_ > width_) return false;
    std::size_t remaining = width_ - column_;
    const std::size_t end = commands_[begin].match;
    for (std::size_t i = begin + 1; i < commands_.size(); ++i) {
      const Command& command = commands_[i];
      const bool inside = i < end;
      std::size_t width = 0;
      switch (command.op) {
        case Op::Text: width = command.width; break;
        case Op::Line:
          if (!inside) return true;  // after the group, the next break ends the line
          width = command.line == LineKind::Space ? 1 : 0;
          break;
        case Op::IfBreak: {
          // Inside, every group is flat; after it, only groups already laid out flat are.
          const bool flat = inside || (command.match != kNoGroup && flat_[command.match]);
          width = flat ? command.other_width : command.width;
          break;
        }
        default: break;
      }
      if (width > remaining) return false;
      remaining -= width;
    }
    return true;
  }

  const Document& document_;
  const std::vector<Command>& commands_;
  std::size_t width_;
  std::size_t indent_width_;
  std::string_view line_ending_;
  std::vector<bool> flat_;        // per GroupBegin: laid out flat
  std::size_t flat_until_ = 0;    // commands before this index belong to a flat group
  std::size_t indent_ = 0;
  std::size_t column_ = 0;
  std::size_t line_start_ = 0;  // where the current line's indent begins in `out_`
  bool line_is_empty_ = false;  // nothing written since the last break (the first line counts as written)
  std::string suffix_;
  std::string out_;
};

std::string Document::print(std::size_t width, std::size_t indent_width, std::string_view line_ending) const {
  return Printer(*this, width, indent_width, line_ending).run();
}

}  // namespace python_syntax
