#pragma once
// What the parser needs of the expression language of a template goes through one
// `LanguageBackend`: analysing an expression and reading the loop variables of an `n-for`
// clause (printing the compiled template is the compiler's, see template_compiler/code_generation.h).
// Backends hold no data; the one of each language is a process-wide constant.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "python_syntax/host_python.h"
#include "template_language/template_language.h"

namespace template_language {

// One occurrence of a name in an analysed text: the name as written there, UTF-8 byte offsets
// (end exclusive) and the 1-based line and character column of the start, all relative to
// the text the backend was given. Lines end at LF only, as they do in a template.
struct NameOccurrence {
  std::string name;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  bool operator==(const NameOccurrence&) const = default;
};

// A `#` comment: the whole comment ("#" and its content) and the content alone.
struct ExpressionComment {
  NameOccurrence whole;
  NameOccurrence content;
  bool operator==(const ExpressionComment&) const = default;
};

struct ExpressionAnalysis {
  std::vector<NameOccurrence> referenced;  // free names read, sorted by start
  std::vector<NameOccurrence> assigned;    // walrus targets, sorted by start
  std::vector<ExpressionComment> comments;  // in text order
};

struct LoopVariableAnalysis {
  std::vector<NameOccurrence> loop_variables;  // clause after clause, targets in order
  std::vector<NameOccurrence> used_names;      // read by the iterables and conditions
};

// Why a backend did not analyse a text: a plain message, which callers wrap in their own error,
// and, with `for_stack`, that it is no verdict on the text: a step found too little of the
// calling thread's stack left to read it.
struct BackendRefusal {
  std::string message;
  bool for_stack = false;
};

// `host` is the Python that
// will compile the template's expressions (its digit limit and the names it reads); the
// backends of other languages have no use for it.
class LanguageBackend {
 public:
  virtual ~LanguageBackend() = default;

  // The inside of a `{{ }}` or of an expression attribute value.
  virtual std::expected<ExpressionAnalysis, BackendRefusal> parse_expression(
      std::string_view text, const python_syntax::HostPython& host) const = 0;
  // The value of `n-for`'s `each`: "target in iterable", possibly several clauses and conditions.
  virtual std::expected<LoopVariableAnalysis, BackendRefusal> extract_loop_variables(
      std::string_view clause, const python_syntax::HostPython& host) const = 0;
};

// The backend of `language`; it lives as long as the process.
const LanguageBackend& make_language_backend(TemplateLanguage language);

}  // namespace template_language
