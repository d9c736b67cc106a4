#pragma once
// The Python inside a template (`{{ }}` values, expression attributes, n-for clauses) goes
// through the expression formatter of python_syntax; its refusals become invariant errors,
// since the template parser accepted the text first, except a depth refusal: the stack left to
// the formatter may be smaller than the parser's (see `python_nesting_error`), and a wrapper's
// brackets add to the text's (see `python_brackets_error`).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "keyed_hash/keyed_hash.h"
#include "python_syntax/formatter.h"
#include "template_formatter/format_error.h"

namespace template_formatter {

python_syntax::LineEnding python_line_ending(std::string_view line_ending);

// The expression laid out for `width` columns (saturated to the formatter's 16 bits); its lines
// end with LF.
FormatResult<std::string> format_python_expression(std::string_view expression, std::uint64_t width,
                                                   std::string_view line_ending);

// A text the formatter leaves as written: it holds a suppression comment or a string over
// several lines. Refused when the stack is too short to read it.
FormatResult<bool> is_python_left_as_written(std::string_view expression);

// The comments of an interpolation that holds no expression ("{{ }}", or comments alone), in
// text order and without the blanks after them; none when it holds only white space. Nothing
// when `text` holds an expression.
std::optional<std::vector<std::string_view>> comments_without_expression(std::string_view text);

// The n-for clause `clause` laid out as the body of a generator, `(None for clause)`, and
// checked to be the same clause with the same comments.
FormatResult<std::string> format_loop_clause(std::string_view clause, std::uint64_t width,
                                             std::string_view line_ending);

// The layouts of one formatting call, and which texts it leaves as written, each computed once:
// the functions above are pure in their text, width and line ending, and a call meets the same
// expressions in every pass and in each of its verification runs.
class ExpressionLayouts {
 public:
  FormatResult<std::string> expression(std::string_view expression, std::uint64_t width, std::string_view line_ending);
  FormatResult<std::string> loop_clause(std::string_view clause, std::uint64_t width, std::string_view line_ending);
  // `is_python_left_as_written(text)`, which parses the text; a refusal is not remembered.
  FormatResult<bool> left_as_written(std::string_view text);

 private:
  struct Key {
    bool loop_clause = false;
    std::uint16_t width = 0;
    std::string_view line_ending;  // one of the three static spellings
    std::string text;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const noexcept;
  };
  template <class Layout>
  FormatResult<std::string> remembered(bool loop_clause, std::string_view text, std::uint64_t width,
                                       std::string_view line_ending, Layout layout);

  std::unordered_map<Key, FormatResult<std::string>, KeyHash> layouts_;
  std::unordered_map<std::string, bool, keyed_hash::TextHash, std::equal_to<>> left_as_written_;
};

// "(None for {clause}{line_ending})": how a loop clause is read as one expression.
std::string loop_clause_wrapper(std::string_view clause, std::string_view line_ending);

}  // namespace template_formatter
