#pragma once
// Small text functions of the layout: the column of an offset, the line ending of a text, the
// `<>`...`</>` fragment around a template attribute value, and a formatted expression put back
// into a `{{ }}` token, on one line or as an indented block.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nelvo_template_formatter/format_error.h"

namespace nelvo_template_formatter {

// Characters (not bytes, not display width) from the start of the offset's line, which begins
// at the text's start or after a CR or an LF.
FormatResult<std::uint64_t> layout_column(std::string_view text, std::uint64_t offset);

// "\r\n" or "\r" as the first CR or LF of the text begins, "\n" otherwise.
std::string_view detect_line_ending(std::string_view text);

inline bool contains_line_break(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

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

}  // namespace nelvo_template_formatter
