#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace javascript_syntax {

// A UTF-8 byte range of the parsed text, start inclusive, end exclusive.
struct Span {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

struct Diagnostic {
  std::string message;
  Span span;
};

inline constexpr std::uint32_t kNoSymbol = UINT32_MAX;

// A declared binding.
struct Symbol {
  std::string name;                       // escapes decoded
  Span span;                              // its first declaring identifier, or for an implicit
                                          // `arguments` the function that owns it
  bool implicit_arguments = false;        // a non-arrow function's own `arguments`
  std::vector<std::uint32_t> references;  // indices into ScopingData::references, in source order
  std::uint32_t node = UINT32_MAX;        // the declaring identifier in the syntax tree
};

// An identifier read or written as a variable.
struct Reference {
  std::string name;  // the identifier's value: `\u0061` is `a`
  Span span;         // the identifier as written
  std::uint32_t symbol = kNoSymbol;
  std::uint32_t node = UINT32_MAX;  // the identifier in the syntax tree
};

struct ScopingData {
  std::vector<Symbol> symbols;
  std::vector<Reference> references;
};

struct SyntaxTree;  // the flattened tree, private to this library

// What a parsed text is: a whole module (strict code, `await` at the top level), or the body of
// an async function inside a module (also strict; `return` and `new.target` allowed, functions at
// its top level `var`-like, no import or export).
enum class Goal { module, async_function_body };

// A text parsed as a module (strict code, top-level await). Keeps a view of the text, which
// must outlive it.
class ParsedModule {
 public:
  ParsedModule(ParsedModule&&) noexcept;
  ParsedModule& operator=(ParsedModule&&) noexcept;
  ~ParsedModule();

  std::string_view text() const { return text_; }
  Goal goal() const { return goal_; }
  // Grammar errors and the forms the grammar takes but strict module code refuses.
  const std::vector<Diagnostic>& syntax_errors() const { return syntax_errors_; }
  const SyntaxTree& tree() const { return *tree_; }

 private:
  friend ParsedModule parse_module(std::string_view text, Goal goal);
  ParsedModule() = default;
  std::string_view text_;
  Goal goal_ = Goal::module;
  std::unique_ptr<SyntaxTree> tree_;
  std::vector<Diagnostic> syntax_errors_;
};

ParsedModule parse_module(std::string_view text, Goal goal = Goal::module);

struct SemanticModel {
  std::vector<Diagnostic> errors;  // early errors; scoping data is partial when there are any
  ScopingData scoping;
};

// Scopes, bindings and references of a module whose parse had no syntax error, with the early
// errors of the language checked on the way.
SemanticModel build_semantic_model(const ParsedModule& module);

}  // namespace javascript_syntax
