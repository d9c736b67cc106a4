#pragma once
// The JavaScript front end: a text parsed as a module (strict code, `await` at the top level)
// into a tree, and the scopes, bindings and references of that tree.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "javascript_syntax/tree.h"

namespace javascript_syntax {

// A UTF-8 byte range of the parsed text, start inclusive, end exclusive.
struct Span {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  friend bool operator==(const Span&, const Span&) = default;
};

// What a diagnostic says: that the text breaks a rule of the language, the same on every thread;
// or that it nests deeper than the calling thread's stack lets the front end read, which says
// nothing of the text.
enum class DiagnosticKind : std::uint8_t { syntax, too_deep_for_stack };

struct Diagnostic {
  std::string message;
  Span span;
  DiagnosticKind kind = DiagnosticKind::syntax;
};

inline constexpr std::uint32_t kNoSymbol = UINT32_MAX;

// A declared binding.
struct Symbol {
  std::uint32_t name = kNoName;     // in the tree's name table
  Span span;                        // its first declaring identifier, or for an implicit
                                    // `arguments` the function that owns it
  bool implicit_arguments = false;  // a non-arrow function's own `arguments`
  std::uint32_t node = kNone;       // the declaring identifier (none for `arguments`)
};

// An identifier read or written as a variable.
struct Reference {
  std::uint32_t name = kNoName;  // its value: `\u0061` is `a`
  Span span;                     // the identifier as written
  std::uint32_t symbol = kNoSymbol;
  std::uint32_t node = kNone;  // the identifier in the tree
};

struct ScopingData {
  std::vector<Symbol> symbols;
  std::vector<Reference> references;  // in source order
};

// What a parsed text is: a whole module (strict code, `await` at the top level); or, inside a
// module, the body of an async function (`return` and `new.target` allowed, functions at its top
// level `var`-like, no import or export), or the expression between the parentheses of a
// `return ( ... )` in such a body.
enum class Goal { module, async_function_body, returned_expression };

// A text parsed as a module. Keeps a view of the text, which must outlive it.
class ParsedModule {
 public:
  std::string_view text() const { return text_; }
  Goal goal() const { return goal_; }
  // The first syntax error or refusal for the stack, if any; the tree is then incomplete.
  const std::vector<Diagnostic>& errors() const { return errors_; }
  // The parse was given up for the calling thread's stack: the text has no verdict here.
  bool refused_for_stack() const { return !errors_.empty() && errors_.front().kind == DiagnosticKind::too_deep_for_stack; }
  const Tree& tree() const { return *tree_; }

 private:
  friend ParsedModule parse_module(std::string_view text, Goal goal);
  std::string_view text_;
  Goal goal_ = Goal::module;
  std::unique_ptr<Tree> tree_ = std::make_unique<Tree>();
  std::vector<Diagnostic> errors_;
};

ParsedModule parse_module(std::string_view text, Goal goal = Goal::module);

struct SemanticModel {
  // The parse's error, or else the first early error that needs scopes; scoping data is then partial.
  std::vector<Diagnostic> errors;
  ScopingData scoping;
};

// Scopes, bindings and references of a module whose parse had no syntax error, with the early
// errors that need scopes (redeclarations, exports) checked on the way.
SemanticModel build_semantic_model(const ParsedModule& module);

}  // namespace javascript_syntax
