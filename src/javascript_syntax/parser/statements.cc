// Statements and declarations of strict module code: no `with`, no function as the body of a
// statement, no labelled function; `break`, `continue` and labels checked against the function
// that holds them.
#include "javascript_syntax/parser/parser.h"

namespace javascript_syntax {

// Looks at the current token, and one further for `async`, to see whether a declaration starts
// here. `async` counts when it is written without escapes and `function` follows on the same line;
// with a line break between them, the word is an expression of its own. `var` is not in the list
// because it may stand as a body.
bool Parser::declaration_ahead() {
  switch (token_.kind) {
    case TokenKind::kw_function:
    case TokenKind::kw_class:
    case TokenKind::kw_let:
    case TokenKind::kw_const: return true;
    case TokenKind::kw_async: return !token_.escaped && peek().kind == TokenKind::kw_function && !peek().line_break_before;
    default: return false;
  }
}

// Parses one entry of a statement list, where declarations are allowed, and leaves the rest to
// parse_statement. Blocks and switch cases pass false for `top_level`, which refuses import and
// export declarations inside them.
void Parser::parse_statement_list_item(bool top_level) {
  std::uint32_t start = token_.start;
  switch (token_.kind) {
    case TokenKind::kw_function:
      parse_function(start, false, true, false);
      return;
    case TokenKind::kw_async:
      // Any other `async`, as in `async () => {}` or a plain name, leaves the switch and is parsed
      // as an expression.
      if (declaration_ahead()) {
        advance();
        parse_function(start, true, true, false);
        return;
      }
      break;
    case TokenKind::kw_class:
      parse_class(start, true, false);
      return;
    case TokenKind::kw_let:
    case TokenKind::kw_const:
      parse_variable_declaration(at(TokenKind::kw_let) ? DeclarationKind::let_ : DeclarationKind::const_, true, false,
                                 start);
      consume_semicolon();
      return;
    case TokenKind::kw_import:
      // `import(...)` and `import.meta` are expressions and may stand at any depth, so they have
      // to leave before the top-level test.
      if (peek().kind == TokenKind::l_paren || peek().kind == TokenKind::dot) break;
      if (!top_level) return fail_at_token(Message::import_export_top_level);
      parse_import_declaration();
      return;
    case TokenKind::kw_export:
      if (!top_level) return fail_at_token(Message::import_export_top_level);
      parse_export_declaration();
      return;
    default: break;
  }
  parse_statement();
}

// Parses one statement and returns its node, or error_node() where the statement is refused.
// label_run_ counts the labels directly in front of this statement. It is taken over and zeroed at
// once, so that in `a: { while (x) {} }` the inner loop does not claim `a` as its own label.
std::uint32_t Parser::parse_statement() {
  Nesting nesting(*this);
  std::uint32_t labels_before = label_run_;
  label_run_ = 0;
  std::uint32_t start = token_.start;
  switch (token_.kind) {
    case TokenKind::l_brace: return parse_block();
    case TokenKind::kw_var: {
      std::uint32_t declaration = parse_variable_declaration(DeclarationKind::var_, true, false, start);
      consume_semicolon();
      return declaration;
    }
    case TokenKind::semicolon: {
      return take(NodeKind::empty_statement);
    }
    case TokenKind::kw_if: return parse_if();
    case TokenKind::kw_for:
    case TokenKind::kw_while:
    case TokenKind::kw_do:
      // The labels right before a loop name an iteration statement.
      for (std::uint32_t i = 0; i < labels_before; ++i) labels_[labels_.size() - 1 - i].is_loop = true;
      // The marks have to be set before the body is parsed, because parse_jump reads them for a
      // `continue` inside that body.
      if (at(TokenKind::kw_for)) return parse_for();
      return at(TokenKind::kw_while) ? parse_while() : parse_do_while();
    case TokenKind::kw_continue:
    case TokenKind::kw_break: return parse_jump(at(TokenKind::kw_continue));
    case TokenKind::kw_return: return parse_return();
    case TokenKind::kw_with: fail_at_token(Message::strict_with); return error_node();
    case TokenKind::kw_switch: return parse_switch();
    case TokenKind::kw_throw: return parse_throw();
    case TokenKind::kw_try: return parse_try();
    case TokenKind::kw_debugger: {
      std::uint32_t statement = take(NodeKind::debugger_statement);
      consume_semicolon();
      return statement;
    }
    case TokenKind::kw_import:
      if (peek().kind == TokenKind::l_paren || peek().kind == TokenKind::dot) break;
      fail_at_token(Message::import_export_top_level);
      return error_node();
    case TokenKind::kw_export: fail_at_token(Message::import_export_top_level); return error_node();
    default:
      // Lists have their declarations taken by parse_statement_list_item before it calls here, so
      // one that shows up now stands as the body of an `if`, a loop or a label.
      if (declaration_ahead()) {
        fail_at_token(Message::declaration_as_body);
        return error_node();
      }
      if ((is_name(token_.kind) || token_.kind == TokenKind::identifier) && peek().kind == TokenKind::colon) {
        // A further label extends the run. In `a: b: while (x) {}` the run is 1 on reaching `b`,
        // is put back here, grows to 2 in parse_labeled, and the loop then marks the last two
        // entries of labels_.
        label_run_ = labels_before;
        return parse_labeled();
      }
      break;
  }
  return parse_expression_statement();
}

std::uint32_t Parser::parse_block() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  expect(TokenKind::l_brace);
  ListTurns turns(*this);
  // The test for the end of input stops the loop on an unclosed block; the expect below then meets
  // the missing brace.
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    parse_statement_list_item(false);
  }
  // Read before expect moves past the brace, since token_ is a different token afterwards.
  std::uint32_t end = token_.end;
  expect(TokenKind::r_brace);
  return emit(NodeKind::block, first, start, end);
}

// `var`, `let` or `const` and its declarators, without the `;`. In a for head (`for_head`) the
// declarators may lack initializers until the loop's kind is known; `in` says whether the
// initializers may use the `in` operator.
std::uint32_t Parser::parse_variable_declaration(DeclarationKind kind, bool in, bool for_head, std::uint32_t start) {
  advance();
  std::uint32_t first = mark();
  do {
    std::uint32_t declarator_first = mark();
    std::uint32_t target = parse_binding_target();
    std::uint8_t flags = 0;
    if (eat(TokenKind::equal)) {
      // With `in` false, the initializer in `for (var k = 0 in o)` ends after `0` and leaves `in`
      // for the loop head to find.
      parse_assignment(in);
      flags = node_flags::has_initializer;
    } else if (!for_head && !failed()) {
      // A pattern needs a value to take apart whatever the keyword, so `var {a};` fails just as
      // `const a;` does, while `let a;` passes.
      if (node(target).kind != NodeKind::binding_identifier) {
        fail(Message::missing_initializer_pattern, start_of(target), end_of(target));
      } else if (kind == DeclarationKind::const_) {
        fail(Message::missing_initializer_const, start_of(target), end_of(target));
      }
    }
    // previous_end_ is where the last consumed token ended, so the declarator closes after its
    // initializer, or after its target when it has none.
    emit(NodeKind::variable_declarator, declarator_first, start_of(target), previous_end_, flags);
  } while (eat(TokenKind::comma));
  return emit(NodeKind::variable_declaration, first, start, previous_end_, 0, static_cast<std::uint16_t>(kind));
}

std::uint32_t Parser::parse_if() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  expect(TokenKind::l_paren);
  parse_expression(true);
  expect(TokenKind::r_paren);
  parse_statement();
  std::uint8_t flags = 0;
  // The nested parse_statement has had the first chance at an `else`, so in `if (a) if (b) x; else
  // y;` it belongs to the inner `if`.
  if (eat(TokenKind::kw_else)) {
    parse_statement();
    flags = node_flags::has_else;
  }
  return emit(NodeKind::if_statement, first, start, previous_end_, flags);
}

// Parses a loop's body with both counters raised, so that plain `break` and `continue` are legal
// in the body but not on account of this loop in its head. They are counters rather than flags
// because loops nest, and leaving an inner one must not end the outer.
std::uint32_t Parser::parse_loop_body() {
  ++context_.loops;
  ++context_.breakables;
  std::uint32_t body = parse_statement();
  --context_.loops;
  --context_.breakables;
  return body;
}

// Handles `for` and an optional `await`, then passes on the start and the mark taken before the
// keyword, so that the node built later covers the whole loop.
std::uint32_t Parser::parse_for() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  bool is_await = false;
  if (at(TokenKind::kw_await)) {
    if (!context_.await_ok) {
      fail_at_token(Message::await_outside_async);
      return error_node();
    }
    is_await = true;
    advance();
  }
  expect(TokenKind::l_paren);
  return parse_for_rest(start, first, is_await);
}

// Everything after `for (` (or `for await (`): which of the three loops it is shows at the
// first `;`, `in` or `of` after the head's first part.
std::uint32_t Parser::parse_for_rest(std::uint32_t start, std::uint32_t first, bool is_await) {
  std::uint8_t flags = 0;
  if (!at(TokenKind::semicolon)) {
    std::uint32_t head_start = token_.start;
    if (at(TokenKind::kw_var) || at(TokenKind::kw_let) || at(TokenKind::kw_const)) {
      DeclarationKind kind = at(TokenKind::kw_var)   ? DeclarationKind::var_
                             : at(TokenKind::kw_let) ? DeclarationKind::let_
                                                     : DeclarationKind::const_;
      // The initializers are parsed without the `in` operator, and missing ones are tolerated for
      // now, because `for (const x of y)` is legal and `for (const x;;)` is not.
      std::uint32_t declaration = parse_variable_declaration(kind, false, true, head_start);
      bool of = at_word(TokenKind::kw_of);
      if (of || at(TokenKind::kw_in)) {
        std::uint32_t declarator = tree_.last_child(declaration);
        // Leave before looking into the declarators if parsing them has already failed.
        if (failed()) return error_node();
        // A for-in or for-of head declares exactly one variable, so a declarator before the last
        // one is an error, as in `for (let a, b of c)`.
        if (tree_.previous_sibling(declaration, declarator) != kNone) {
          fail(Message::for_each_declarations, start_of(declaration), end_of(declaration));
        } else if (node(declarator).has(node_flags::has_initializer)) {
          fail(of ? Message::for_each_declarations : Message::for_in_initializer, start_of(declarator),
               end_of(declarator));
        }
        return parse_for_each(start, first, is_await, of);
      }
      if (!failed()) {
        // A plain for loop: every const and every pattern needs its initializer.
        for (std::uint32_t d = tree_.last_child(declaration); d != kNone; d = tree_.previous_sibling(declaration, d)) {
          if (node(d).has(node_flags::has_initializer)) continue;
          // This declarator has no initializer, so its last child is the target; with one, the
          // last child would be the value.
          std::uint32_t target = tree_.last_child(d);
          if (node(target).kind != NodeKind::binding_identifier) {
            fail(Message::missing_initializer_pattern, start_of(d), end_of(d));
          } else if (kind == DeclarationKind::const_) {
            fail(Message::missing_initializer_const, start_of(d), end_of(d));
          }
        }
      }
    } else {
      // The head keeps its own record of forms that are legal only in a pattern. The enclosing
      // record is set aside here and put back on each way out of this branch.
      Cover outer = cover_;
      cover_ = {};
      std::uint32_t head;
      // `for await (async of x)` has a name on the left; without `await`, `async of` can only
      // begin an arrow function (`for (async of => {};;)`), which a line break between the two
      // words rules out: then nothing reads them.
      std::uint32_t head_first = mark();
      const bool async_of = at_word(TokenKind::kw_async) && peek().kind == TokenKind::kw_of && !peek().escaped;
      if (async_of && is_await) {
        head = parse_identifier_reference();
      } else if (async_of && peek().line_break_before) {
        fail_at_token(Message::for_of_async);
        cover_ = outer;
        return error_node();
      } else {
        // The head may turn into a pattern (`for ({ a = 1 } of b)`) unless it is a sequence.
        head = parse_assignment(false, true);
        if (at(TokenKind::comma)) {
          // A sequence cannot become a pattern, so anything that was legal only as one is reported
          // now.
          fail_pattern_only();
          while (eat(TokenKind::comma)) parse_assignment(false);
          head = emit(NodeKind::sequence_expression, head_first, head_start, previous_end_);
        }
      }
      bool of = at_word(TokenKind::kw_of);
      if (of || at(TokenKind::kw_in)) {
        // The loop kind is known at last: the expression already parsed is reread as the target to
        // assign to, so `{ a = 1 }` becomes a pattern with a default.
        to_assignment_target(head);
        cover_ = outer;
        return parse_for_each(start, first, is_await, of);
      }
      // No `in` or `of` followed, so the head remains an expression and pattern-only forms in it
      // are errors.
      fail_pattern_only();
      cover_ = outer;
    }
    flags |= node_flags::has_initializer;
  }
  // `for await` exists only with `of`, and that path has returned by now.
  if (is_await) unexpected();
  expect(TokenKind::semicolon);
  // Each of the three head parts may be missing, and the flags record which are there: `for (; a;)
  // b` sets has_test alone, which tells its test from an initializer or update.
  if (!at(TokenKind::semicolon)) {
    parse_expression(true);
    flags |= node_flags::has_test;
  }
  expect(TokenKind::semicolon);
  if (!at(TokenKind::r_paren)) {
    parse_expression(true);
    flags |= node_flags::has_update;
  }
  expect(TokenKind::r_paren);
  parse_loop_body();
  return emit(NodeKind::for_statement, first, start, previous_end_, flags);
}

// After the left side of a for-in or for-of loop, at `in` or `of`.
std::uint32_t Parser::parse_for_each(std::uint32_t start, std::uint32_t first, bool is_await, bool of) {
  // Refuses `for await (x in y)`.
  if (is_await && !of) unexpected();
  advance();
  // After `of` comes a single assignment expression, so `for (x of a, b)` stops at the comma and
  // fails the expect below; after `in`, a whole comma expression is allowed.
  if (of) {
    parse_assignment(true);
  } else {
    parse_expression(true);
  }
  expect(TokenKind::r_paren);
  parse_loop_body();
  return emit(of ? NodeKind::for_of_statement : NodeKind::for_in_statement, first, start, previous_end_,
              is_await ? node_flags::is_await : 0);
}

std::uint32_t Parser::parse_while() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  expect(TokenKind::l_paren);
  parse_expression(true);
  expect(TokenKind::r_paren);
  parse_loop_body();
  return emit(NodeKind::while_statement, first, start, previous_end_);
}

// The body comes before the test here, so the loop counters are already back down when the
// condition is parsed.
std::uint32_t Parser::parse_do_while() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  parse_loop_body();
  expect(TokenKind::kw_while);
  expect(TokenKind::l_paren);
  parse_expression(true);
  expect(TokenKind::r_paren);
  // Taken before the optional semicolon, which is consumed but stays outside the node.
  std::uint32_t end = previous_end_;
  eat(TokenKind::semicolon);  // a do-while ends at its `)` whatever follows
  return emit(NodeKind::do_while_statement, first, start, end);
}

// Parses `break` or `continue` with an optional label. A labelled `break` may leave any enclosing
// labelled statement, as in `a: { break a; }`, while `continue` needs a label marked as a loop's.
std::uint32_t Parser::parse_jump(bool is_continue) {
  Token keyword = token_;
  advance();
  std::uint32_t label = kNoName;
  // A label has to be on the same line: `break`, a line break and `a` are two statements.
  if (!token_.line_break_before && is_name(token_.kind)) {
    check_label_name(token_);
    label = intern(token_);
    Token name = token_;
    advance();
    const Label* found = nullptr;
    // Starting at labels_from hides the labels of enclosing functions, which a jump cannot reach.
    for (std::uint32_t i = context_.labels_from; i < labels_.size(); ++i) {
      if (labels_[i].name == label) found = &labels_[i];
    }
    if (found == nullptr) {
      fail(Message::undefined_label, name.start, name.end, tree_.names[label]);
    } else if (is_continue && !found->is_loop) {
      fail(Message::continue_not_loop, keyword.start, name.end, tree_.names[label]);
    }
  } else if (is_continue ? context_.loops == 0 : context_.breakables == 0) {
    fail(is_continue ? Message::illegal_continue : Message::illegal_break, keyword.start, keyword.end);
  }
  std::uint32_t end = previous_end_;
  consume_semicolon();
  // The mark is taken only now because a jump has no child nodes; its label is passed as a name,
  // or as kNoName.
  return emit(is_continue ? NodeKind::continue_statement : NodeKind::break_statement, mark(), keyword.start, end, 0, 0,
              label);
}

std::uint32_t Parser::parse_return() {
  Token keyword = token_;
  std::uint32_t first = mark();
  // The error is placed at `return` itself, so the check has to run before advance().
  if (!context_.return_ok) fail_at_token(Message::illegal_return);
  advance();
  // An operand must start on the same line, so `return`, a line break and `x` return nothing and
  // leave `x` as the next statement.
  if (!token_.line_break_before && !at(TokenKind::semicolon) && !at(TokenKind::r_brace) && !at_end()) {
    parse_expression(true);
  }
  std::uint32_t end = previous_end_;
  consume_semicolon();
  return emit(NodeKind::return_statement, first, keyword.start, end);
}

std::uint32_t Parser::parse_switch() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  expect(TokenKind::l_paren);
  parse_expression(true);
  expect(TokenKind::r_paren);
  expect(TokenKind::l_brace);
  // Raised after the discriminant has been parsed. loops stays as it is, so a `continue` inside a
  // switch needs a loop around the switch.
  ++context_.breakables;
  bool has_default = false;
  ListTurns turns(*this);
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    std::uint32_t case_start = token_.start;
    std::uint32_t case_first = mark();
    std::uint8_t flags = 0;
    if (at(TokenKind::kw_default)) {
      if (has_default) fail_at_token(Message::duplicate_default);
      has_default = true;
      flags = node_flags::is_default;
      advance();
    } else {
      expect(TokenKind::kw_case);
      parse_expression(true);
    }
    expect(TokenKind::colon);
    ListTurns turns(*this);
    // A clause runs up to the next `case`, `default` or the closing brace and may be empty: `case
    // 1: case 2: x;` gives two clauses, the first without statements.
    while (!at(TokenKind::kw_case) && !at(TokenKind::kw_default) && !at(TokenKind::r_brace) && !at_end()) {
      turns.next();
      parse_statement_list_item(false);
    }
    emit(NodeKind::switch_case, case_first, case_start, previous_end_, flags);
  }
  --context_.breakables;
  std::uint32_t end = token_.end;
  expect(TokenKind::r_brace);
  return emit(NodeKind::switch_statement, first, start, end);
}

std::uint32_t Parser::parse_throw() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  // No semicolon is inserted after `throw`, because the statement cannot do without its operand; a
  // line break here is therefore an error, unlike after `return`.
  if (token_.line_break_before) {
    fail(Message::line_break_after_throw, start, token_.start);
    return error_node();
  }
  parse_expression(true);
  std::uint32_t end = previous_end_;
  consume_semicolon();
  return emit(NodeKind::throw_statement, first, start, end);
}

std::uint32_t Parser::parse_try() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  parse_block();
  std::uint8_t flags = 0;
  if (at(TokenKind::kw_catch)) {
    std::uint32_t catch_start = token_.start;
    std::uint32_t catch_first = mark();
    advance();
    std::uint8_t catch_flags = 0;
    // The parameter is optional: `catch {` goes straight to the block, and has_parameter tells the
    // two forms apart.
    if (eat(TokenKind::l_paren)) {
      parse_binding_target();
      expect(TokenKind::r_paren);
      catch_flags = node_flags::has_parameter;
    }
    parse_block();
    emit(NodeKind::catch_clause, catch_first, catch_start, previous_end_, catch_flags);
    flags |= node_flags::has_handler;
  }
  if (eat(TokenKind::kw_finally)) {
    parse_block();
    flags |= node_flags::has_finalizer;
  }
  // flags is still 0 only when neither a handler nor a finalizer was found, and a `try` needs at
  // least one.
  if (flags == 0) fail(Message::missing_catch_or_finally, start, previous_end_);
  return emit(NodeKind::try_statement, first, start, previous_end_, flags);
}

std::uint32_t Parser::parse_labeled() {
  if (check_label_name(token_)) check_arguments_allowed(token_);
  std::uint32_t name = intern(token_);
  Token label = token_;
  std::uint32_t first = mark();
  // Only labels still open in this function are compared, so `a: a: x;` fails while `a: x; a: y;`
  // passes, the first `a` having been popped.
  for (std::uint32_t i = context_.labels_from; i < labels_.size(); ++i) {
    if (labels_[i].name == name) fail(Message::duplicate_label, label.start, label.end, tree_.names[name]);
  }
  leaf(NodeKind::identifier_name, label, 0, name);
  advance();
  expect(TokenKind::colon);
  if (at(TokenKind::kw_function)) {
    fail_at_token(Message::declaration_as_body);  // a labelled function exists only in sloppy code
    return error_node();
  }
  // Pushed before the statement is parsed so that jumps inside can find it, and popped right
  // after. It starts as no loop; parse_statement changes that if a loop follows.
  labels_.push_back({name, false});
  ++label_run_;
  parse_statement();
  labels_.pop_back();
  return emit(NodeKind::labeled_statement, first, label.start, previous_end_);
}

// The fallback of parse_statement. Input starting with `{`, `function`, `class` or `let` has been
// dealt with before this point, so it is not taken for an expression here.
std::uint32_t Parser::parse_expression_statement() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  parse_expression(true);
  std::uint32_t end = previous_end_;
  consume_semicolon();
  return emit(NodeKind::expression_statement, first, start, end);
}

}  // namespace javascript_syntax
