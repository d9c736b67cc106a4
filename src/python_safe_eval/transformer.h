#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "python_syntax/host_python.h"
#include "python_syntax/tree.h"

namespace python_safe_eval {

// One occurrence of a name in the analysed text. Offsets are UTF-8 bytes (end exclusive);
// line and column are 1-based, the column counted in characters, and a line ends at LF, at
// CR LF and at a lone CR.
struct NameOccurrence {
  std::string name;  // as written at [start, end)
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;

  friend bool operator==(const NameOccurrence&, const NameOccurrence&) = default;
};

// A `#` comment: `whole` is "#" and the content, `content` what follows the `#` up to the
// line break.
struct ExpressionComment {
  NameOccurrence whole;
  NameOccurrence content;

  friend bool operator==(const ExpressionComment&, const ExpressionComment&) = default;
};

// Why an expression was not taken: the message of the first refusal and, with `for_stack`, that
// it is no verdict on the text: a step found too little of the calling thread's stack left to
// read it, and the same text may pass on a larger stack.
struct Refusal {
  std::string message;
  bool for_stack = false;

  friend bool operator==(const Refusal&, const Refusal&) = default;
};

struct SafeEvalResult {
  std::vector<NameOccurrence> referenced;  // free names read, one per occurrence, by start
  std::vector<NameOccurrence> assigned;    // walrus targets, by start
  std::vector<ExpressionComment> comments; // in text order
  // The expression with every free read, attribute, subscript, call, slice, walrus, f-string
  // and t-string turned into a sandbox helper call; print it with python_syntax::print_expression.
  python_syntax::Expression expression;
};

// Analyses one Python expression and rewrites it for the sandbox, or gives the message of the
// first refusal ("Parse error: ..." for a syntax error, "Validation Error: ..." or
// "SyntaxError: ..." for a construct the sandbox does not take). Positions are relative to
// `source`.
std::expected<SafeEvalResult, Refusal> transform_expression_source(std::string_view source);

// What `transform_expression_source` finds without the rewritten tree: the same names,
// comments and refusals, for a caller that only reads names; with `host` those of
// `rewrite_expression_source` too, for a text that `host` will compile in its rewritten form.
struct ExpressionNames {
  std::vector<NameOccurrence> referenced;
  std::vector<NameOccurrence> assigned;
  std::vector<ExpressionComment> comments;

  friend bool operator==(const ExpressionNames&, const ExpressionNames&) = default;
};
std::expected<ExpressionNames, Refusal> analyze_expression_source(
    std::string_view source, const python_syntax::HostPython& host = python_syntax::HostPython{});

// The rewritten expression alone, for a caller that prints it and needs no name lists: the
// same tree and the same refusals as `transform_expression_source`. `host` is the interpreter
// that will compile the printed form: what it cannot read is refused too (its integer digit
// limit, and names kept as identifiers that its Unicode version does not read).
std::expected<python_syntax::Expression, Refusal> rewrite_expression_source(
    std::string_view source, const python_syntax::HostPython& host = python_syntax::HostPython{});

// The rewritten expression printed as Python source (python_syntax::print_expression), what
// safe_eval returns. A tree the printer cannot reach the bottom of on the calling thread's stack
// is refused for the stack, as the parser refuses it: "Parse error: expression is too deep for
// this thread's stack at byte range {start}..{end}", relative to `source`.
std::expected<std::string, Refusal> sandboxed_source(std::string_view source,
                                                         const python_syntax::HostPython& host = python_syntax::HostPython{});

// Parses `wrapped`, a text made of `source_offset` bytes of wrapper, then `source`, then more
// wrapper, as one expression; the wrapper's first byte opens a bracket that only its last byte
// closes. A syntax error, or an error Python's compiler would find in the expression (see
// python_syntax::find_compile_error), comes back as "Parse error: {description} at byte
// range {start}..{end}" with the range made relative to `source`, followed by ": '{snippet}'"
// when the range is a non-empty slice of `source`. Node ranges stay relative to `wrapped`.
std::expected<python_syntax::Expression, Refusal> parse_wrapped_expression(
    std::string_view wrapped, std::string_view source, std::uint32_t source_offset,
    const python_syntax::HostPython& host = python_syntax::HostPython{});

}  // namespace python_safe_eval
