#pragma once
// The recursive-descent parser, private to this library. It reads strict module code with one
// token of lookahead, emits the tree in post-order as it goes, and stops at the first error
// (every later token is `end`, so every loop unwinds). Nesting is bounded by a depth counter.
#include <cassert>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "javascript_syntax/scanner/scanner.h"
#include "javascript_syntax/tree.h"
#include "keyed_hash/keyed_hash.h"
#include "stack_guard/stack_guard.h"

namespace javascript_syntax {

// Deeper nesting than this (of expressions, statements and declarations together) is a syntax
// error; nesting that would leave too little of the calling thread's stack is refused for the stack.
inline constexpr std::uint32_t kMaxNesting = 1000;

class Parser {
 public:
  // `module_start`: the text begins a module, where a `#!` line may stand.
  Parser(std::string_view text, Tree& tree, FirstError& error, bool module_start);
  void parse_program();
  // The body of an async function that a module declares (a lazily compiled one), or the
  // expression in `return ( ... )` there; the tree's root is a program all the same.
  void parse_async_function_body();
  void parse_returned_expression();

 private:
  // What a function body (or class field initializer, or static block) allows; arrows take
  // most of it from where they stand.
  struct Context {
    bool await_ok = false;  // `await` begins an AwaitExpression (else it is a reserved word)
    bool yield_ok = false;
    bool return_ok = false;
    bool super_property_ok = false;
    bool super_call_ok = false;
    bool new_target_ok = false;
    bool arguments_ok = true;
    // Inside a function that V8 compiles lazily; its pre-parser there takes escaped `eval` and
    // `arguments` for plain names, and browsers judge by it.
    bool lazy = false;
    std::uint32_t labels_from = 0;  // this function's labels in labels_
    std::uint32_t loops = 0;        // enclosing iteration statements
    std::uint32_t breakables = 0;   // enclosing iteration and switch statements
  };

  // What an expression read so far holds that only a pattern or an arrow's parameters may hold
  // (offsets, kNone for none): `{ a = 1 }` and a second `__proto__:` are fine in a pattern;
  // an await or yield expression is not in an arrow's parameters.
  struct Cover {
    std::uint32_t pattern_only = kNone;
    Message pattern_only_message = Message::shorthand_initializer;
    std::uint32_t await_or_yield = kNone;
  };

  struct Label {
    std::uint32_t name;
    bool is_loop;
  };

  struct PrivateDeclaration {
    std::uint32_t name;
    std::uint32_t order;
    std::uint32_t start;
    std::uint32_t end;
    bool is_static;
    MethodKind kind;  // method for a field or method; getter or setter for an accessor
  };

  struct PrivateReference {
    std::uint32_t name;
    std::uint32_t start;
    std::uint32_t end;
  };

  class Nesting;
  class ListTurns;

  // ---- tokens (parser.cc) ------------------------------------------------------------------
  void advance();
  const Token& peek();
  bool at(TokenKind kind) const { return token_.kind == kind; }
  bool at_end() const { return token_.kind == TokenKind::end; }
  bool eat(TokenKind kind);
  void expect(TokenKind kind);
  // An unescaped contextual word: `async`, `of`, `get` ... as a keyword.
  bool at_word(TokenKind word) const { return token_.kind == word && !token_.escaped; }
  void consume_semicolon();
  std::uint32_t intern(const Token& token);

  // ---- errors and emission ------------------------------------------------------------------
  void fail(Message message, std::uint32_t start, std::uint32_t end, std::string_view name = {});
  void fail_at_token(Message message);
  void unexpected();
  bool failed() const { return error_.failed; }
  std::uint32_t mark() const { return static_cast<std::uint32_t>(tree_.nodes.size()); }
  std::uint32_t emit(NodeKind kind, std::uint32_t first, std::uint32_t start, std::uint32_t end,
                     std::uint8_t flags = 0, std::uint16_t aux = 0, std::uint32_t data = 0);
  std::uint32_t leaf(NodeKind kind, const Token& token, std::uint8_t flags = 0, std::uint32_t data = 0);
  // The current token as a leaf (marked when written with escapes), then the next token.
  std::uint32_t take(NodeKind kind, std::uint32_t data = 0);
  std::uint32_t error_node();
  Node& node(std::uint32_t index) { return tree_.nodes[index]; }
  std::uint32_t end_of(std::uint32_t index) const { return tree_.nodes[index].end; }
  std::uint32_t start_of(std::uint32_t index) const { return tree_.nodes[index].start; }
  std::uint32_t first_of(std::uint32_t index) const { return tree_.first(index); }

  // ---- statements (statements.cc) -------------------------------------------------------------
  void parse_statement_list_item(bool top_level);
  std::uint32_t parse_statement();
  std::uint32_t parse_block();
  std::uint32_t parse_variable_declaration(DeclarationKind kind, bool in, bool for_head, std::uint32_t start);
  std::uint32_t parse_if();
  std::uint32_t parse_for();
  std::uint32_t parse_for_rest(std::uint32_t start, std::uint32_t first, bool is_await);
  std::uint32_t parse_for_each(std::uint32_t start, std::uint32_t first, bool is_await, bool of);
  std::uint32_t parse_loop_body();
  std::uint32_t parse_while();
  std::uint32_t parse_do_while();
  std::uint32_t parse_jump(bool is_continue);
  std::uint32_t parse_return();
  std::uint32_t parse_switch();
  std::uint32_t parse_throw();
  std::uint32_t parse_try();
  std::uint32_t parse_labeled();
  std::uint32_t parse_expression_statement();
  bool declaration_ahead();

  // ---- expressions (expressions.cc) -----------------------------------------------------------
  std::uint32_t parse_expression(bool in);
  std::uint32_t parse_assignment(bool in, bool candidate = false);
  std::uint32_t parse_conditional(bool in);
  std::uint32_t parse_binary(bool in);
  std::uint32_t parse_operand(bool in, int pending_precedence);
  std::uint32_t parse_unary(bool in);
  std::uint32_t parse_update(bool in);
  std::uint32_t parse_lhs(bool in);
  std::uint32_t parse_chain(std::uint32_t first, std::uint32_t callee, bool allow_calls);
  std::uint32_t parse_new();
  std::uint32_t parse_super();
  std::uint32_t parse_import_expression();
  std::uint32_t parse_primary(bool in);
  std::uint32_t parse_identifier_reference();
  std::uint32_t parse_yield(bool in);
  std::uint32_t parse_await();
  std::uint32_t parse_template(bool tagged);
  std::uint32_t parse_array_literal();
  std::uint32_t parse_object_literal();
  std::uint32_t parse_property_key(bool in_class);
  bool parse_arguments();
  std::uint32_t parse_spread();
  bool starts_expression(const Token& token) const;
  void reject_arrow_operand(std::uint32_t index);
  void fail_pattern_only();
  void rejoin_cover(const Cover& outer, bool propagate);
  void note_await_or_yield(std::uint32_t start);

  // ---- functions and arrows (functions.cc) ----------------------------------------------------
  std::uint32_t parse_function(std::uint32_t start, bool is_async, bool declaration, bool name_optional);
  std::uint32_t parse_function_rest(std::uint32_t first, std::uint32_t start, NodeKind kind, std::uint8_t flags,
                                    Context context, MethodKind method_kind);
  std::uint32_t parse_formal_parameters(bool& simple);
  std::uint32_t parse_function_body(bool simple_parameters);
  std::uint32_t parse_parenthesized_or_arrow(bool in);
  std::uint32_t parse_async_arrow_or_call(bool in);
  std::uint32_t parse_arrow_body(std::uint32_t first, std::uint32_t start, bool is_async, bool simple, bool in);
  Context arrow_context(bool is_async) const;
  Context function_context(bool is_async, bool is_generator, bool eager = false) const;
  Context initializer_context() const;

  // ---- patterns (patterns.cc) -----------------------------------------------------------------
  std::uint32_t parse_binding_target();
  std::uint32_t parse_binding_element();
  std::uint32_t parse_binding_identifier();
  std::uint32_t parse_binding_rest();
  std::uint32_t parse_object_binding_pattern();
  std::uint32_t parse_array_binding_pattern();
  bool check_label_name(const Token& token);
  void check_binding_name(const Token& token);
  void check_reference_name(const Token& token);
  void check_arguments_allowed(const Token& token);
  void to_binding(std::uint32_t index);
  void to_binding_element(std::uint32_t index);
  void to_assignment_target(std::uint32_t index, bool whole = true);
  void to_assignment_element(std::uint32_t index);
  void check_simple_target(std::uint32_t index, TokenKind op, bool whole = true);
  bool is_call_target(std::uint32_t index) const;
  void check_reference_target(std::uint32_t index);
  bool convert_parameters(std::span<const std::uint32_t> elements);

  // ---- classes (classes.cc) -------------------------------------------------------------------
  std::uint32_t parse_class(std::uint32_t start, bool declaration, bool name_optional);
  std::uint32_t parse_class_body(bool derived);
  void parse_class_member(bool derived, bool& has_constructor);
  void declare_private(std::uint32_t key, bool is_static, MethodKind kind);
  void reference_private(const Token& token, std::uint32_t name);
  void close_private_scope();

  // ---- modules (modules.cc) -------------------------------------------------------------------
  std::uint32_t parse_import_declaration();
  std::uint32_t parse_export_declaration();
  std::uint32_t parse_module_export_name();
  std::uint32_t parse_module_source();
  void parse_from_clause();
  void parse_import_attributes();
  void check_module_export_name(std::uint32_t index);

  Tree& tree_;
  FirstError& error_;
  Scanner scanner_;
  const keyed_hash::Secret secret_ = keyed_hash::process_secret();  // held, as every name is hashed
  Token token_;
  Token peeked_;
  bool has_peeked_ = false;
  bool eager_function_next_ = false;  // a function right after `(` or `!`, which V8 compiles at once
  std::uint32_t previous_end_ = 0;  // where the last consumed token ended
  std::uint32_t depth_ = 0;
  std::uint32_t label_run_ = 0;  // labels right before the statement being read
  Context context_;
  Cover cover_;
  std::vector<Label> labels_;
  std::vector<PrivateDeclaration> private_declared_;
  std::vector<PrivateReference> private_references_;
  struct ClassScope {
    std::uint32_t declared_from;
    std::uint32_t references_from;
  };
  std::vector<ClassScope> classes_;
  std::vector<std::uint32_t> scratch_;
  std::vector<std::uint32_t> cover_elements_;  // the elements of open parentheses, innermost last
  struct PendingOperator {
    TokenKind op;
    int precedence;
    std::uint32_t left;
  };
  std::vector<PendingOperator> pending_operators_;
  struct PendingPrefix {
    TokenKind op;
    std::uint32_t start;
    std::uint32_t first;
  };
  std::vector<PendingPrefix> pending_prefixes_;
};

// Counts one level of nesting for as long as it lives; past the limit, or near the end of the
// thread's stack, the parse fails there.
class Parser::Nesting {
 public:
  explicit Nesting(Parser& parser) : parser_(parser) {
    if (++parser_.depth_ > kMaxNesting) {
      parser_.fail(Message::nesting_too_deep, parser_.token_.start, parser_.token_.end);
    } else if (stack_guard::exhausted()) {
      parser_.fail(Message::too_deep_for_stack, parser_.token_.start, parser_.token_.end);
    }
  }
  ~Nesting() { --parser_.depth_; }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  Parser& parser_;
};

// A loop that reads a list (statements, members, properties, arguments, parameters, specifiers,
// template parts) calls `next()` at the top of every turn; debug builds check there that the last
// turn read at least one token, since after an error every token is the end and the loop stops.
class Parser::ListTurns {
 public:
  explicit ListTurns(const Parser& parser) : parser_(parser) {}
  void next() {
#ifndef NDEBUG
    assert(first_ || parser_.previous_end_ > last_end_ || parser_.at_end());
    first_ = false;
    last_end_ = parser_.previous_end_;
#endif
  }

 private:
  [[maybe_unused]] const Parser& parser_;
#ifndef NDEBUG
  bool first_ = true;
  std::uint32_t last_end_ = 0;
#endif
};

}  // namespace javascript_syntax
