// Expressions. Binary operators are read by precedence with a stack of pending operators and
// prefix operators with a stack of their own, so neither a long chain nor a deep run of `!`
// nests the parser; parentheses, brackets and braces go through parse_assignment, which counts
// the nesting. An arrow function is an assignment-level expression: where it turns up as the
// operand of anything, the text is refused, unless a line break before the operator ends the
// arrow's statement there.
#include "javascript_syntax/parser/parser.h"
#include "javascript_syntax/static_names.h"

namespace javascript_syntax {
namespace {

// Named because parse_operand compares against it too, to decide whether `#name in object` may
// begin after the pending operator.
constexpr int kRelational = 8;

// Binary precedence, 0 for a token that is no binary operator here (`in` without [In]).
int binary_precedence(TokenKind kind, bool in) {
  // Only the order of the numbers matters: the higher one binds tighter. `in` gives 0 where the
  // caller excludes it, as in the head of a `for`, so the expression ends before it.
  switch (kind) {
    case TokenKind::question_question: return 1;
    case TokenKind::or_or: return 2;
    case TokenKind::and_and: return 3;
    case TokenKind::bar: return 4;
    case TokenKind::caret: return 5;
    case TokenKind::ampersand: return 6;
    case TokenKind::equal_equal:
    case TokenKind::not_equal:
    case TokenKind::equal_equal_equal:
    case TokenKind::not_equal_equal: return 7;
    case TokenKind::less:
    case TokenKind::greater:
    case TokenKind::less_equal:
    case TokenKind::greater_equal:
    case TokenKind::kw_instanceof: return kRelational;
    case TokenKind::kw_in: return in ? kRelational : 0;
    case TokenKind::shift_left:
    case TokenKind::shift_right:
    case TokenKind::shift_right_unsigned: return 9;
    case TokenKind::plus:
    case TokenKind::minus: return 10;
    case TokenKind::star:
    case TokenKind::slash:
    case TokenKind::percent: return 11;
    case TokenKind::star_star: return 12;
    default: return 0;
  }
}

// `await` is not listed because it is an operator only where the context allows it; parse_unary
// tests for it separately.
bool is_prefix_operator(TokenKind kind) {
  switch (kind) {
    case TokenKind::kw_delete:
    case TokenKind::kw_void:
    case TokenKind::kw_typeof:
    case TokenKind::plus:
    case TokenKind::minus:
    case TokenKind::tilde:
    case TokenKind::bang:
    case TokenKind::plus_plus:
    case TokenKind::minus_minus: return true;
    default: return false;
  }
}

// A binary node keeps its operator's token kind in `aux`. Only the node itself is looked at, not
// what it contains.
bool is_logical(const Node& node) {
  return node.kind == NodeKind::binary_expression &&
         (node.aux == static_cast<std::uint16_t>(TokenKind::or_or) ||
          node.aux == static_cast<std::uint16_t>(TokenKind::and_and));
}

bool is_coalesce(const Node& node) {
  return node.kind == NodeKind::binary_expression && node.aux == static_cast<std::uint16_t>(TokenKind::question_question);
}

}  // namespace

// Keeps the first place only, so a later `await` or `yield` in the same expression does not move
// it.
void Parser::note_await_or_yield(std::uint32_t start) {
  if (cover_.await_or_yield == kNone) cover_.await_or_yield = start;
}

// Reports the place as a single byte: the `=` in `{ a = 1 }`, or the first byte of a second
// `__proto__` key.
void Parser::fail_pattern_only() {
  if (cover_.pattern_only != kNone) fail(cover_.pattern_only_message, cover_.pattern_only, cover_.pattern_only + 1);
}

// Back to the cover of the enclosing expression: it keeps its own first place of each kind, and
// when `propagate` takes this expression's pattern-only place if it has none.
void Parser::rejoin_cover(const Cover& outer, bool propagate) {
  // `cover_` still holds the inner expression's places here. Leaving a field alone passes the
  // inner place outward; assigning it brings back the outer one. An `await` or `yield` place goes
  // outward even without `propagate`.
  if (!propagate || outer.pattern_only != kNone) {
    cover_.pattern_only = outer.pattern_only;
    cover_.pattern_only_message = outer.pattern_only_message;
  }
  if (outer.await_or_yield != kNone) cover_.await_or_yield = outer.await_or_yield;
}

// Used for whatever becomes an operand: in `a || x => x` the arrow would have to be in
// parentheses. After a failure it does nothing, since the node may not be a real operand.
void Parser::reject_arrow_operand(std::uint32_t index) {
  if (!failed() && node(index).kind == NodeKind::arrow_function) {
    fail(Message::needs_parentheses, start_of(index), end_of(index));
  }
}

// A single expression is returned as it is; a sequence node is made only when a comma follows. Its
// children are all the nodes emitted since `first`.
std::uint32_t Parser::parse_expression(bool in) {
  std::uint32_t first = mark();
  std::uint32_t start = token_.start;
  std::uint32_t expression = parse_assignment(in);
  if (!at(TokenKind::comma)) return expression;
  while (eat(TokenKind::comma)) parse_assignment(in);
  return emit(NodeKind::sequence_expression, first, start, previous_end_);
}

// `candidate`: the expression is an element or property value of a literal, or a parameter of a
// possible arrow, so an object or array literal here may still turn into a pattern.
std::uint32_t Parser::parse_assignment(bool in, bool candidate) {
  Nesting nesting(*this);
  // Handled before the cover is replaced, so the `yield` is noted directly in the enclosing
  // expression's cover. Where `yield` is no operator it goes on to parse_primary, which treats it
  // as a reserved word.
  if (at(TokenKind::kw_yield) && context_.yield_ok) return parse_yield(in);
  // The expression starts with an empty cover, so that a pattern-only place found below is known
  // to lie inside it. rejoin_cover merges the two at the end.
  Cover outer = cover_;
  cover_ = {};
  std::uint32_t first = mark();
  std::uint32_t start = token_.start;
  std::uint32_t target = parse_conditional(in);
  // After an arrow function and a line break, `/=` begins a regular expression on the next line.
  bool ends_arrow = node(target).kind == NodeKind::arrow_function && token_.line_break_before;
  if (is_assignment_operator(token_.kind) && !failed() && !ends_arrow) {
    TokenKind op = token_.kind;
    NodeKind kind = node(target).kind;
    if (op == TokenKind::equal && (kind == NodeKind::object_literal || kind == NodeKind::array_literal)) {
      // `{ a = 1 } = b` proves the literal to be a pattern, so the place noted for its `=` is no
      // longer an error and is cleared. With another operator such as `+=` the literal stays a
      // literal and the place is reported.
      to_assignment_target(target, true);
      cover_.pattern_only = kNone;
    } else {
      fail_pattern_only();
      check_simple_target(target, op);
    }
    advance();
    // Recursing for the right side groups to the right: `a = b = c` is `a = (b = c)`. It is no
    // candidate, so in `x = { a = 1 }` the right side is refused unless another `=` follows it.
    parse_assignment(in);
    target = emit(NodeKind::assignment_expression, first, start, previous_end_, 0, static_cast<std::uint16_t>(op));
  } else {
    NodeKind kind = node(target).kind;
    // The question stays open only when the candidate as a whole is a literal. In `[{ a = 1 }.b]`
    // the element is a member access, which can no longer make the inner literal a pattern, so it
    // fails here.
    if (!candidate || (kind != NodeKind::object_literal && kind != NodeKind::array_literal)) fail_pattern_only();
  }
  rejoin_cover(outer, true);
  return target;
}

std::uint32_t Parser::parse_conditional(bool in) {
  std::uint32_t first = mark();
  std::uint32_t start = token_.start;
  std::uint32_t test = parse_binary(in);
  if (!at(TokenKind::question)) return test;
  reject_arrow_operand(test);
  advance();
  // Between `?` and `:` an `in` cannot be taken for that of a `for` head, so it is allowed
  // whatever `in` says; the last branch follows the caller.
  parse_assignment(true);
  expect(TokenKind::colon);
  parse_assignment(in);
  return emit(NodeKind::conditional_expression, first, start, previous_end_);
}

// Operators wait on a stack with their left operands until one that binds no tighter arrives. For
// `a + b * c - d`, `*` (11) is pushed above `+` (10); `-` (10) then reduces `b * c` and after it
// `a + (b * c)`, and is pushed with that as its left operand.
std::uint32_t Parser::parse_binary(bool in) {
  // The stack is shared with the binary expressions nested inside operands; entries below `base`
  // belong to outer ones and must not be reduced here.
  std::size_t base = pending_operators_.size();
  std::uint32_t operand = parse_operand(in, 0);
  auto reduce = [&] {
    PendingOperator pending = pending_operators_.back();
    pending_operators_.pop_back();
    const Node& left = node(pending.left);
    const Node& right = node(operand);
    bool mixed = pending.op == TokenKind::question_question ? is_logical(left) || is_logical(right)
                 : pending.op == TokenKind::or_or || pending.op == TokenKind::and_and
                     ? is_coalesce(left) || is_coalesce(right)
                     : false;
    if (mixed && !failed()) fail(Message::mixed_coalesce, left.start, right.end);
    // The node begins at the left operand's first node, which makes both operands its children.
    operand = emit(NodeKind::binary_expression, tree_.first(pending.left), left.start, right.end, 0,
                   static_cast<std::uint16_t>(pending.op));
  };
  while (true) {
    int precedence = binary_precedence(token_.kind, in);
    if (precedence == 0 || failed()) break;
    // Nothing continues an arrow function: after a line break the statement ends before the
    // operator, which begins the next line (`+a`, `/re/`, a class's `*g() {}` or `in() {}`).
    if (node(operand).kind == NodeKind::arrow_function && token_.line_break_before) break;
    reject_arrow_operand(operand);
    // Equal precedence reduces, so `a - b - c` is `(a - b) - c`. `**` is left pending instead,
    // which makes `a ** b ** c` into `a ** (b ** c)`.
    while (pending_operators_.size() > base &&
           (pending_operators_.back().precedence > precedence ||
            (pending_operators_.back().precedence == precedence && token_.kind != TokenKind::star_star))) {
      reduce();
    }
    // `-a ** b` is refused as ambiguous, and so is `await a ** b`. An update such as `++a ** b` is
    // another node kind and passes.
    if (token_.kind == TokenKind::star_star &&
        (node(operand).kind == NodeKind::unary_expression || node(operand).kind == NodeKind::await_expression)) {
      fail(Message::unary_before_exponent, start_of(operand), token_.end);
      break;
    }
    pending_operators_.push_back({token_.kind, precedence, operand});
    advance();
    operand = parse_operand(in, precedence);
  }
  // A lone arrow function is a valid result, but with an operator still pending it is that
  // operator's right operand. The loop after this also runs on failure, so the shared stack is
  // back at `base` for the caller.
  if (pending_operators_.size() > base) reject_arrow_operand(operand);
  while (pending_operators_.size() > base) reduce();
  return operand;
}

// One operand of a binary expression. `#name` stands only before an `in` that takes it as its
// left operand.
std::uint32_t Parser::parse_operand(bool in, int pending_precedence) {
  // The pending precedence keeps `#x` from being taken by the wrong operator. `a == #x in b` is
  // fine, as `in` (8) binds tighter than `==` (7); in `a < #x in b` the `<` would take `#x` first,
  // so it is refused.
  if (!at(TokenKind::private_name)) return parse_unary(in);
  if (!in || pending_precedence >= kRelational || peek().kind != TokenKind::kw_in) {
    unexpected();
    return error_node();
  }
  std::uint32_t name = intern(token_);
  reference_private(token_, name);
  return take(NodeKind::private_name, name);
}

// Collects the prefixes from left to right, reads one operand, then wraps it from the innermost
// prefix outward: `-!a` makes the `!` node first and the `-` node around it. As in parse_binary,
// `base` parts this run from those of outer expressions.
std::uint32_t Parser::parse_unary(bool in) {
  std::size_t base = pending_prefixes_.size();
  while (is_prefix_operator(token_.kind) || (at(TokenKind::kw_await) && context_.await_ok)) {
    if (at(TokenKind::kw_await)) note_await_or_yield(token_.start);
    pending_prefixes_.push_back({token_.kind, token_.start, mark()});
    bool bang = at(TokenKind::bang);
    advance();
    // Set anew after each prefix, so it holds only when `!` stands directly before `function`:
    // true for `-!function`, false for `!-function`.
    eager_function_next_ = bang && at(TokenKind::kw_function);
  }
  std::uint32_t operand = parse_update(in);
  if (pending_prefixes_.size() == base) return operand;
  reject_arrow_operand(operand);
  while (pending_prefixes_.size() > base) {
    PendingPrefix prefix = pending_prefixes_.back();
    pending_prefixes_.pop_back();
    // A prefix adds nothing at the right, so each wrapping node ends where its operand ends.
    std::uint32_t end = end_of(operand);
    switch (prefix.op) {
      case TokenKind::plus_plus:
      case TokenKind::minus_minus:
        check_simple_target(operand, prefix.op);
        operand = emit(NodeKind::update_expression, prefix.first, prefix.start, end, node_flags::is_prefix,
                       static_cast<std::uint16_t>(prefix.op));
        break;
      case TokenKind::kw_await: operand = emit(NodeKind::await_expression, prefix.first, prefix.start, end); break;
      case TokenKind::kw_delete: {
        // Parentheses do not help: `delete (x)` is refused in strict code just like `delete x`.
        // Deleting a property such as `a.b` remains allowed, but not a private one such as `a.#b`.
        std::uint32_t target = without_parentheses(tree_, operand);
        if (!failed() && node(target).kind == NodeKind::identifier_reference) {
          fail(Message::delete_identifier, prefix.start, end);
        } else if (!failed() && node(target).kind == NodeKind::private_member_expression) {
          fail(Message::delete_private, prefix.start, end);
        }
        // A `delete` is emitted as a unary expression like the other operators, after its extra
        // checks.
        [[fallthrough]];
      }
      default:
        operand = emit(NodeKind::unary_expression, prefix.first, prefix.start, end, 0,
                       static_cast<std::uint16_t>(prefix.op));
        break;
    }
  }
  return operand;
}

std::uint32_t Parser::parse_update(bool in) {
  std::uint32_t first = mark();
  std::uint32_t operand = parse_lhs(in);
  // After a line break `++` belongs to the next statement: `a`, then `++b` on a new line, is two
  // statements.
  if ((at(TokenKind::plus_plus) || at(TokenKind::minus_minus)) && !token_.line_break_before) {
    reject_arrow_operand(operand);
    check_simple_target(operand, token_.kind);
    TokenKind op = token_.kind;
    std::uint32_t end = token_.end;
    advance();
    operand = emit(NodeKind::update_expression, first, start_of(operand), end, 0, static_cast<std::uint16_t>(op));
  }
  return operand;
}

// Picks the head of the expression, then lets parse_chain add accesses and calls to it. An arrow
// function is returned without a chain, since its body already ends it.
std::uint32_t Parser::parse_lhs(bool in) {
  std::uint32_t first = mark();
  std::uint32_t callee;
  switch (token_.kind) {
    case TokenKind::kw_new: callee = parse_new(); break;
    case TokenKind::kw_super: callee = parse_super(); break;
    case TokenKind::kw_import: callee = parse_import_expression(); break;
    default: callee = parse_primary(in); break;
  }
  if (node(callee).kind == NodeKind::arrow_function) {
    // Nothing continues an arrow function: a call or member access after its body is refused
    // unless a line break ends the statement there.
    bool continues = at(TokenKind::l_paren) || at(TokenKind::l_bracket) || at(TokenKind::dot) ||
                     at(TokenKind::question_dot) || at(TokenKind::template_full) || at(TokenKind::template_head);
    if (continues && !token_.line_break_before) unexpected();
    return callee;
  }
  return parse_chain(first, callee, true);
}

// Member accesses, calls, optional links and tags after `callee`. Without `allow_calls` (a
// `new` callee) it stops before `(` and refuses `?.`.
std::uint32_t Parser::parse_chain(std::uint32_t first, std::uint32_t callee, bool allow_calls) {
  std::uint32_t start = start_of(callee);
  bool optional = false;  // a `?.` link in this chain so far
  ListTurns turns(*this);
  while (!failed()) {
    turns.next();
    // Links after a `?.` are marked too, because they are skipped together with it. In `a?.b.c`,
    // `.b` gets both flags and `.c` only `in_optional_chain`.
    std::uint8_t flags = optional ? node_flags::in_optional_chain : 0;
    bool property = false;  // a name or private name follows, as after `.`
    if (at(TokenKind::question_dot)) {
      if (!allow_calls) {
        fail_at_token(Message::optional_chain_new);
        break;
      }
      advance();
      optional = true;
      flags = node_flags::is_optional | node_flags::in_optional_chain;
      if (at(TokenKind::template_full) || at(TokenKind::template_head)) {
        fail_at_token(Message::optional_chain_tag);
        break;
      }
      // `a?.(b)` and `a?.[b]` go on to the switch below with the optional flags kept; after `?.`
      // anything else has to be a name.
      property = !at(TokenKind::l_paren) && !at(TokenKind::l_bracket);
    } else if (eat(TokenKind::dot)) {
      property = true;
    }
    if (property) {
      if (at(TokenKind::private_name)) {
        std::uint32_t name = intern(token_);
        reference_private(token_, name);
        take(NodeKind::private_name, name);
        callee = emit(NodeKind::private_member_expression, first, start, previous_end_, flags);
      } else if (is_identifier_name(token_.kind)) {
        take(NodeKind::identifier_name);
        callee = emit(NodeKind::member_expression, first, start, previous_end_, flags);
      } else {
        unexpected();
      }
      continue;
    }
    switch (token_.kind) {
      case TokenKind::l_bracket: {
        advance();
        parse_expression(true);
        std::uint32_t end = token_.end;
        expect(TokenKind::r_bracket);
        callee = emit(NodeKind::computed_member_expression, first, start, end, flags);
        continue;
      }
      case TokenKind::l_paren: {
        // In `new a.b(c)` the parentheses belong to `new`, so the chain stops at `a.b` and
        // parse_new reads the arguments.
        if (!allow_calls) return callee;
        parse_arguments();
        callee = emit(NodeKind::call_expression, first, start, previous_end_, flags);
        continue;
      }
      case TokenKind::template_full:
      case TokenKind::template_head:
        // The `break` leaves only the switch; it is the recorded failure that ends the loop.
        if (optional) {
          fail_at_token(Message::optional_chain_tag);
          break;
        }
        // A tag can see the raw text, so escapes that would be errors in a plain template are
        // accepted here.
        parse_template(true);
        callee = emit(NodeKind::tagged_template, first, start, previous_end_);
        continue;
      default: return callee;
    }
  }
  return callee;
}

// `( arguments )`, each maybe spread, a trailing comma allowed. Returns whether a comma follows
// a spread (which an async arrow's rest parameter may not have).
bool Parser::parse_arguments() {
  bool spread_comma = false;
  expect(TokenKind::l_paren);
  ListTurns turns(*this);
  while (!at(TokenKind::r_paren) && !at_end()) {
    turns.next();
    if (at(TokenKind::ellipsis)) {
      parse_spread();
      spread_comma = spread_comma || at(TokenKind::comma);
    } else {
      // Arguments are candidates because `async({ a = 1 }) => a` looks like a call until the
      // arrow. In a real call such as `f({ a = 1 })` the place travels outward to the enclosing
      // parse_assignment, which sees a call rather than a literal and reports it.
      parse_assignment(true, true);
    }
    if (!at(TokenKind::r_paren)) expect(TokenKind::comma);
  }
  expect(TokenKind::r_paren);
  return spread_comma;
}

// `...expression` in an array literal, an object literal or arguments.
std::uint32_t Parser::parse_spread() {
  std::uint32_t first = mark();
  std::uint32_t start = token_.start;
  advance();
  // The spread value is a candidate as well, since in a pattern `...` may be followed by a nested
  // one: `[...[a = 1]] = b`.
  parse_assignment(true, true);
  return emit(NodeKind::spread_element, first, start, previous_end_);
}

// Reads `new.target` or a construction. The callee may itself start with `new`: in `new new
// A(x)(y)` the inner call takes `(x)` and the outer one `(y)`.
std::uint32_t Parser::parse_new() {
  Nesting nesting(*this);
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  if (at(TokenKind::dot)) {
    advance();
    // `target` is a keyword here and has to be written without escapes.
    if (!at(TokenKind::kw_target) || token_.escaped) {
      unexpected();
      return error_node();
    }
    if (!context_.new_target_ok) fail(Message::new_target_unexpected, start, token_.end);
    // The last argument tells the two meta properties apart: 0 for `new.target`, 1 for
    // `import.meta`.
    std::uint32_t meta = emit(NodeKind::meta_property, first, start, token_.end, 0, 0);
    advance();
    return meta;
  }
  std::uint32_t callee;
  switch (token_.kind) {
    case TokenKind::kw_new: callee = parse_new(); break;
    case TokenKind::kw_super:
      // `new` takes a member expression; `super(...)` is a super call, none.
      if (peek().kind == TokenKind::l_paren) {
        fail_at_token(Message::super_unexpected);
        return error_node();
      }
      callee = parse_super();
      break;
    case TokenKind::kw_import:
      if (peek().kind == TokenKind::l_paren) {
        fail_at_token(Message::new_import);
        return error_node();
      }
      callee = parse_import_expression();
      break;
    default: callee = parse_primary(true); break;
  }
  if (node(callee).kind == NodeKind::arrow_function) {
    fail(Message::needs_parentheses, start_of(callee), end_of(callee));
    return callee;
  }
  // The result is not needed: the nodes it emits lie after `first`, so the node below takes them
  // in.
  parse_chain(first, callee, false);
  std::uint8_t flags = 0;
  if (at(TokenKind::l_paren)) {
    parse_arguments();
    // `new A` and `new A()` have the same children, so the flag alone tells that parentheses were
    // written.
    flags = node_flags::has_arguments;
  }
  return emit(NodeKind::new_expression, first, start, previous_end_, flags);
}

// `super` before `.name`, `[key]` or `(arguments)`, where the enclosing function allows it.
std::uint32_t Parser::parse_super() {
  // Copied because advance replaces `token_`, while the keyword is still needed for its error span
  // and its leaf node. The token after it decides which permission of the context applies;
  // `super.#x`, `super?.x` and a bare `super` fit no form and are refused.
  Token keyword = token_;
  advance();
  if (at(TokenKind::l_paren)) {
    if (!context_.super_call_ok) fail(Message::super_unexpected, keyword.start, keyword.end);
  } else if (at(TokenKind::l_bracket) || (at(TokenKind::dot) && peek().kind != TokenKind::private_name)) {
    if (!context_.super_property_ok) fail(Message::super_unexpected, keyword.start, keyword.end);
  } else {
    fail(Message::super_unexpected, keyword.start, keyword.end);
  }
  return leaf(NodeKind::super_keyword, keyword);
}

// `import(specifier [, options])` or `import.meta`.
std::uint32_t Parser::parse_import_expression() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  if (eat(TokenKind::dot)) {
    if (!at(TokenKind::kw_meta) || token_.escaped) {
      unexpected();
      return error_node();
    }
    std::uint32_t meta = emit(NodeKind::meta_property, first, start, token_.end, 0, 1);
    advance();
    return meta;
  }
  expect(TokenKind::l_paren);
  // Tested before the argument is parsed, so that `import(...a)` and `import()` get their own
  // messages instead of a general one.
  if (at(TokenKind::ellipsis)) fail_at_token(Message::import_call_spread);
  if (at(TokenKind::r_paren)) fail_at_token(Message::invalid_import_call);
  parse_assignment(true);
  // Accepts `import(a,)`, `import(a, b)` and `import(a, b,)`; a third argument fails at the
  // closing parenthesis.
  if (eat(TokenKind::comma) && !at(TokenKind::r_paren)) {
    if (at(TokenKind::ellipsis)) fail_at_token(Message::import_call_spread);
    parse_assignment(true);
    eat(TokenKind::comma);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_paren);
  return emit(NodeKind::import_call, first, start, end);
}

std::uint32_t Parser::parse_identifier_reference() {
  // The name is checked and interned first, because `take` moves on to the next token.
  check_reference_name(token_);
  std::uint32_t name = intern(token_);
  return take(NodeKind::identifier_reference, name);
}

// Reads one operand without accesses or operators. Names need a look at the next token, since `x`
// and `async` may each begin an arrow function. `in` matters only to arrow functions, whose body
// can end in an expression.
std::uint32_t Parser::parse_primary(bool in) {
  switch (token_.kind) {
    case TokenKind::kw_async:
      // `async` is a keyword only when written without escapes and followed on the same line by
      // `function`, a name or `(`. Otherwise it falls through to the plain names, so `async => 1`
      // is an arrow with a parameter called `async`.
      if (!token_.escaped) {
        const Token& next = peek();
        if (!next.line_break_before) {
          if (next.kind == TokenKind::kw_function) {
            std::uint32_t start = token_.start;
            advance();
            return parse_function(start, true, false, true);
          }
          if (is_name(next.kind)) {
            // `async x => ...`
            std::uint32_t start = token_.start;
            std::uint32_t first = mark();
            advance();
            std::uint32_t parameter_first = mark();
            parse_binding_identifier();
            // The parameter's own node sits at `parameter_first`, so the list starts at the
            // parameter and not at `async`.
            emit(NodeKind::formal_parameters, parameter_first, start_of(parameter_first), previous_end_);
            return parse_arrow_body(first, start, true, true, in);
          }
          if (next.kind == TokenKind::l_paren) return parse_async_arrow_or_call(in);
        }
      }
      [[fallthrough]];
    case TokenKind::identifier:
    case TokenKind::kw_as:
    case TokenKind::kw_from:
    case TokenKind::kw_get:
    case TokenKind::kw_meta:
    case TokenKind::kw_of:
    case TokenKind::kw_set:
    case TokenKind::kw_target: {
      if (peek().kind == TokenKind::arrow) {
        // The language wants `=>` on the same line as the parameters, so this is an error and not
        // the end of a statement.
        if (peek().line_break_before) {
          fail(Message::line_break_before_arrow, peek().start, peek().end);
          return error_node();
        }
        std::uint32_t start = token_.start;
        std::uint32_t first = mark();
        parse_binding_identifier();
        emit(NodeKind::formal_parameters, first, start, previous_end_);
        return parse_arrow_body(first, start, false, true, in);
      }
      return parse_identifier_reference();
    }
    case TokenKind::kw_this: {
      return take(NodeKind::this_expression);
    }
    case TokenKind::kw_null: {
      return take(NodeKind::null_literal);
    }
    case TokenKind::kw_true:
    case TokenKind::kw_false: {
      return take(NodeKind::boolean_literal);
    }
    case TokenKind::number:
    case TokenKind::bigint: {
      return take(at(TokenKind::number) ? NodeKind::number_literal : NodeKind::bigint_literal);
    }
    case TokenKind::string: {
      return take(NodeKind::string_literal);
    }
    case TokenKind::slash:
    case TokenKind::slash_equal: {
      // Where an operand is expected, `/` begins a regular expression, but the scanner has read it
      // as an operator. The token is read again from its start, and a token peeked after it is
      // dropped because it came from inside the expression's text.
      has_peeked_ = false;
      token_ = scanner_.regexp_at(token_);
      if (failed()) return error_node();
      return take(NodeKind::regexp_literal);
    }
    case TokenKind::template_full:
    case TokenKind::template_head: return parse_template(false);
    case TokenKind::l_paren: return parse_parenthesized_or_arrow(in);
    case TokenKind::l_bracket: return parse_array_literal();
    case TokenKind::l_brace: return parse_object_literal();
    case TokenKind::kw_function: return parse_function(token_.start, false, false, true);
    case TokenKind::kw_class: return parse_class(token_.start, false, true);
    default:
      // Reserved words, among them `await` and `yield` where they are no operators, are left to
      // check_reference_name, which judges them as names.
      if (is_reserved_word(token_.kind)) {
        check_reference_name(token_);
      } else {
        unexpected();
      }
      return error_node();
  }
}

// Tells parse_yield whether an argument follows. A kind missing here would make `yield` end before
// it and leave the argument as an unexpected token. The slashes count since they begin a regular
// expression in this position, and the default admits contextual words such as `async`.
bool Parser::starts_expression(const Token& token) const {
  switch (token.kind) {
    case TokenKind::identifier:
    case TokenKind::private_name:
    case TokenKind::kw_this:
    case TokenKind::kw_null:
    case TokenKind::kw_true:
    case TokenKind::kw_false:
    case TokenKind::kw_function:
    case TokenKind::kw_class:
    case TokenKind::kw_new:
    case TokenKind::kw_super:
    case TokenKind::kw_import:
    case TokenKind::kw_typeof:
    case TokenKind::kw_void:
    case TokenKind::kw_delete:
    case TokenKind::kw_await:
    case TokenKind::kw_yield:
    case TokenKind::number:
    case TokenKind::bigint:
    case TokenKind::string:
    case TokenKind::template_full:
    case TokenKind::template_head:
    case TokenKind::l_paren:
    case TokenKind::l_bracket:
    case TokenKind::l_brace:
    case TokenKind::plus:
    case TokenKind::minus:
    case TokenKind::bang:
    case TokenKind::tilde:
    case TokenKind::plus_plus:
    case TokenKind::minus_minus:
    case TokenKind::slash:
    case TokenKind::slash_equal: return true;
    default: return is_contextual_word(token.kind);
  }
}

std::uint32_t Parser::parse_yield(bool in) {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  note_await_or_yield(start);
  advance();
  std::uint8_t flags = 0;
  // A line break ends a `yield` without an argument. On the same line `yield*` has to have one,
  // while a plain `yield` may stand alone, as in `[yield]` or `f(yield, 1)`.
  if (!token_.line_break_before) {
    if (eat(TokenKind::star)) {
      parse_assignment(in);
      flags = node_flags::is_delegate | node_flags::has_argument;
    } else if (starts_expression(token_)) {
      parse_assignment(in);
      flags = node_flags::has_argument;
    }
  }
  return emit(NodeKind::yield_expression, first, start, previous_end_, flags);
}

// The scanner delivers a template in pieces. For a head with two substitutions the loop reads
// expression, middle piece, expression, tail. A template nested in a substitution is read by a
// call of its own, so each `}` continues the right one.
std::uint32_t Parser::parse_template(bool tagged) {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  auto check_escapes = [&] {
    // Each piece carries its own `bad_escape`, so the check is repeated for each new piece.
    if (token_.bad_escape && !tagged) fail_at_token(Message::invalid_escape);
  };
  check_escapes();
  if (at(TokenKind::template_full)) {
    std::uint32_t end = token_.end;
    advance();
    return emit(NodeKind::template_literal, first, start, end);
  }
  advance();
  ListTurns turns(*this);
  while (!failed()) {
    turns.next();
    parse_expression(true);
    // The brace is tested but not consumed: advancing would scan the template text after it as
    // code.
    if (!at(TokenKind::r_brace)) {
      unexpected();
      break;
    }
    // The `}` is read again as the start of the next template piece, and a peeked token is dropped
    // because it was scanned as ordinary code.
    has_peeked_ = false;
    token_ = scanner_.template_continuation_at(token_);
    check_escapes();
    bool tail = at(TokenKind::template_tail);
    advance();
    if (tail) break;
  }
  return emit(NodeKind::template_literal, first, start, previous_end_);
}

std::uint32_t Parser::parse_array_literal() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  std::uint8_t flags = 0;
  advance();
  ListTurns turns(*this);
  while (!at(TokenKind::r_bracket) && !at_end()) {
    turns.next();
    // In `[a,,b]` the first comma is consumed after `a` and the second arrives here. A hole emits
    // no node, and the trailing comma of `[a,]` makes none.
    if (eat(TokenKind::comma)) continue;  // a hole
    if (at(TokenKind::ellipsis)) {
      parse_spread();
      // `[...a,]` is valid as a literal, but a pattern allows no comma after its rest element. The
      // comma leaves no node, so the flag keeps the fact for a later conversion.
      if (at(TokenKind::comma)) flags |= node_flags::rest_then_comma;
    } else {
      parse_assignment(true, true);
    }
    if (!at(TokenKind::r_bracket)) expect(TokenKind::comma);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_bracket);
  return emit(NodeKind::array_literal, first, start, end, flags);
}

std::uint32_t Parser::parse_property_key(bool in_class) {
  switch (token_.kind) {
    case TokenKind::string: {
      return take(NodeKind::string_literal);
    }
    case TokenKind::number:
    case TokenKind::bigint: {
      return take(at(TokenKind::number) ? NodeKind::number_literal : NodeKind::bigint_literal);
    }
    case TokenKind::l_bracket: {
      std::uint32_t start = token_.start;
      std::uint32_t first = mark();
      advance();
      // The brackets delimit the key, so `in` is allowed inside them even in a `for` head.
      parse_assignment(true);
      std::uint32_t end = token_.end;
      expect(TokenKind::r_bracket);
      return emit(NodeKind::computed_key, first, start, end);
    }
    case TokenKind::private_name: {
      if (!in_class) {
        unexpected();
        return error_node();
      }
      return take(NodeKind::private_name, intern(token_));
    }
    default: {
      // Reserved words are accepted as keys: `{ if: 1 }` is valid.
      if (!is_identifier_name(token_.kind)) {
        unexpected();
        return error_node();
      }
      return take(NodeKind::identifier_name);
    }
  }
}

// Reads the properties and notes what is legal only if the literal becomes a pattern, instead of
// failing at once. parse_assignment later clears the note at a following `=` or reports it.
std::uint32_t Parser::parse_object_literal() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  std::uint8_t flags = 0;
  bool has_proto = false;
  advance();
  ListTurns turns(*this);
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    std::uint32_t property_start = token_.start;
    std::uint32_t property_first = mark();
    if (at(TokenKind::ellipsis)) {
      parse_spread();
      if (at(TokenKind::comma)) flags |= node_flags::rest_then_comma;
    } else {
      // A word followed by one of these is the key itself, as in `{ get: 1 }`, `{ get, set }` or
      // `{ async() {} }`.
      auto ends_name = [](TokenKind kind) {
        return kind == TokenKind::comma || kind == TokenKind::r_brace || kind == TokenKind::colon ||
               kind == TokenKind::l_paren || kind == TokenKind::equal;
      };
      bool is_async = false;
      bool is_generator = false;
      MethodKind method_kind = MethodKind::method;
      if (at_word(TokenKind::kw_async) && !ends_name(peek().kind) && !peek().line_break_before) {
        is_async = true;
        advance();
      }
      if (at(TokenKind::star)) {
        is_generator = true;
        advance();
      }
      if (!is_async && !is_generator && (at_word(TokenKind::kw_get) || at_word(TokenKind::kw_set)) &&
          !ends_name(peek().kind)) {
        method_kind = at(TokenKind::kw_get) ? MethodKind::getter : MethodKind::setter;
        advance();
      }
      bool plain = !is_async && !is_generator && method_kind == MethodKind::method;
      // A shorthand is also a use of the variable, so it is read as a reference and not as a key.
      // Reserved words are therefore refused in `{ if }`, though `{ if: 1 }` is fine.
      if (plain && is_identifier_name(token_.kind) && !at(TokenKind::string) &&
          (peek().kind == TokenKind::comma || peek().kind == TokenKind::r_brace || peek().kind == TokenKind::equal)) {
        // `{ a }` and, only in a pattern, `{ a = 1 }`.
        parse_identifier_reference();
        std::uint8_t property_flags = node_flags::shorthand;
        if (at(TokenKind::equal)) {
          // Only the first place is kept, so the error points at the earliest `=` in the literal.
          if (cover_.pattern_only == kNone) {
            cover_.pattern_only = token_.start;
            cover_.pattern_only_message = Message::shorthand_initializer;
          }
          advance();
          parse_assignment(true);
          property_flags |= node_flags::has_default;
        }
        emit(NodeKind::property, property_first, property_start, previous_end_, property_flags);
      } else {
        std::uint32_t key = parse_property_key(false);
        if (!plain || at(TokenKind::l_paren)) {
          std::uint8_t function_flags = (is_async ? node_flags::is_async : 0) | (is_generator ? node_flags::is_generator : 0);
          Context method = function_context(is_async, is_generator);
          method.super_property_ok = true;
          parse_function_rest(mark(), token_.start, NodeKind::method, function_flags, method, method_kind);
          // The property tells getters, setters and other methods apart; `async` and generator are
          // recorded on the method node inside it.
          std::uint8_t property_flags = method_kind == MethodKind::getter   ? node_flags::is_getter
                                        : method_kind == MethodKind::setter ? node_flags::is_setter
                                                                            : node_flags::is_method;
          emit(NodeKind::property, property_first, property_start, previous_end_, property_flags);
        } else {
          expect(TokenKind::colon);
          // Only the `key: value` form counts, with an identifier or a string as key. A shorthand,
          // a method or a computed `['__proto__']` defines an ordinary property and may repeat.
          if (!failed() && node(key).kind != NodeKind::computed_key && static_key_name(tree_, scanner_.text(), key) == "__proto__") {
            // Two of them are an error in a literal but allowed in a pattern such as `({
            // __proto__: a, __proto__: b } = c)`, so the place is only noted.
            if (has_proto && cover_.pattern_only == kNone) {
              cover_.pattern_only = start_of(key);
              cover_.pattern_only_message = Message::duplicate_proto;
            }
            has_proto = true;
          }
          // The value may be a nested pattern. In `{ a: { b = 1 } } = c` the inner place passes to
          // the outer literal's cover and is cleared at the `=` after it.
          parse_assignment(true, true);
          emit(NodeKind::property, property_first, property_start, previous_end_);
        }
      }
    }
    if (!at(TokenKind::r_brace)) expect(TokenKind::comma);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_brace);
  return emit(NodeKind::object_literal, first, start, end, flags);
}

}  // namespace javascript_syntax
