// Functions and arrows. A parenthesised expression and an async call are read as expressions
// first (the cover grammar); when `=>` follows, the nodes already emitted are turned into
// parameters in place.
#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "javascript_syntax/parser/parser.h"

namespace javascript_syntax {

// Reads functions and arrows into a flat node list in which children come before their parent: a
// method takes `first` from mark(), lets the children be emitted, then hands `first` to emit.
// Functions pass through a head, parameters and a body, while both arrow paths meet in
// parse_arrow_body once their parameters are emitted. The current context and cover record are
// shared state, so code that replaces them for an inner piece saves the outer ones first. A
// function starts from a fresh context and inherits only laziness; an arrow starts from a copy.
Parser::Context Parser::function_context(bool is_async, bool is_generator, bool eager) const {
  Context context;
  context.lazy = context_.lazy || !eager;
  context.await_ok = is_async;
  context.yield_ok = is_generator;
  context.return_ok = true;
  context.new_target_ok = true;
  context.labels_from = static_cast<std::uint32_t>(labels_.size());
  return context;
}

// A class field's initializer or a static block: like a method, but compiled with its class.
Parser::Context Parser::initializer_context() const {
  Context context = function_context(false, false, true);
  context.return_ok = false;
  context.arguments_ok = false;
  context.super_property_ok = true;
  return context;
}

// An arrow sees the `this`, `super`, `new.target` and `arguments` of where it stands.
Parser::Context Parser::arrow_context(bool is_async) const {
  Context context = context_;
  context.await_ok = is_async;
  context.yield_ok = false;
  context.return_ok = true;
  // `break` and `continue` cannot leave a function, so the copied counts return to zero and
  // labels_from moves past the labels already open outside.
  context.labels_from = static_cast<std::uint32_t>(labels_.size());
  context.loops = 0;
  context.breakables = 0;
  return context;
}

// `function` (after any `async`) through the body. `start` is where the function begins.
std::uint32_t Parser::parse_function(std::uint32_t start, bool is_async, bool declaration, bool name_optional) {
  // A declaration nests on the stack without an expression or a statement around it to count it.
  std::optional<Nesting> nesting;
  if (declaration) nesting.emplace(*this);
  // The flag serves one function expression: reading it also clears it, so a function nested
  // inside is not taken as eager too.
  bool eager = !declaration && std::exchange(eager_function_next_, false);
  std::uint32_t first = mark();
  expect(TokenKind::kw_function);
  bool is_generator = eat(TokenKind::star);
  std::uint8_t flags = (is_async ? node_flags::is_async : 0) | (is_generator ? node_flags::is_generator : 0);
  if (!at(TokenKind::l_paren)) {
    parse_binding_identifier();
    flags |= node_flags::has_name;
  } else if (!name_optional) {
    unexpected();
    return error_node();
  }
  return parse_function_rest(first, start,
                             declaration ? NodeKind::function_declaration : NodeKind::function_expression, flags,
                             function_context(is_async, is_generator, eager), MethodKind::method);
}

// From the parameters' `(` through the body, in `context`; emits the function as `kind`.
std::uint32_t Parser::parse_function_rest(std::uint32_t first, std::uint32_t start, NodeKind kind, std::uint8_t flags,
                                          Context context, MethodKind method_kind) {
  // Nothing restores these automatically, so an early return added before the end would leave the
  // inner function's settings in force for the code around it.
  Context outer = context_;
  Cover outer_cover = cover_;
  context_ = context;
  // Parameters take `await` and `yield` as neither names nor expressions.
  context_.await_ok = false;
  context_.yield_ok = false;
  cover_ = {};
  bool simple = true;
  std::uint32_t parameters = parse_formal_parameters(simple);
  // Parameters are counted from the emitted nodes, last to first. `get x(a)` counts 1 and is
  // refused; `set x(...a)` also counts 1 but is refused for its rest element.
  if (!failed() && method_kind != MethodKind::method) {
    std::uint32_t count = 0;
    bool rest = false;
    for (std::uint32_t p = tree_.last_child(parameters); p != kNone; p = tree_.previous_sibling(parameters, p)) {
      ++count;
      rest = rest || node(p).kind == NodeKind::rest_element;
    }
    if (method_kind == MethodKind::getter && count != 0) {
      fail(Message::getter_parameters, start_of(parameters), end_of(parameters));
    } else if (method_kind == MethodKind::setter && (count != 1 || rest)) {
      fail(Message::setter_parameters, start_of(parameters), end_of(parameters));
    }
  }
  // The body gets back what the parameters were denied: `await` works in an async function's body
  // but not in its default values.
  context_.await_ok = context.await_ok;
  context_.yield_ok = context.yield_ok;
  parse_function_body(simple);
  context_ = outer;
  cover_ = outer_cover;
  return emit(kind, first, start, previous_end_, flags, static_cast<std::uint16_t>(method_kind));
}

// `simple` is only ever lowered to false, so the caller must set it to true beforehand. It stays
// true for `(a, b,)` and drops for a default, a pattern or a rest.
std::uint32_t Parser::parse_formal_parameters(bool& simple) {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  expect(TokenKind::l_paren);
  ListTurns turns(*this);
  while (!at(TokenKind::r_paren) && !at_end()) {
    turns.next();
    if (at(TokenKind::ellipsis)) {
      parse_binding_rest();
      simple = false;
      if (!at(TokenKind::r_paren)) fail_at_token(Message::rest_not_last);
      break;
    }
    std::uint32_t element = parse_binding_element();
    if (node(element).kind != NodeKind::binding_identifier) simple = false;
    if (!at(TokenKind::r_paren)) expect(TokenKind::comma);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_paren);
  return emit(NodeKind::formal_parameters, first, start, end);
}

// `{ directives and statements }`: a "use strict" directive needs simple parameters.
std::uint32_t Parser::parse_function_body(bool simple_parameters) {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  expect(TokenKind::l_brace);
  bool prologue = true;
  ListTurns turns(*this);
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    if (prologue && at(TokenKind::string)) {
      // The token is copied because parsing moves token_ on. The statement is judged only once
      // parsed: `'a' + b` starts with a string, but its expression is not a lone literal, so it
      // ends the prologue.
      Token directive = token_;
      parse_statement_list_item(false);
      if (failed()) break;
      std::uint32_t statement = mark() - 1;
      std::uint32_t expression = tree_.last_child(statement);
      bool lone = node(statement).kind == NodeKind::expression_statement && expression != kNone &&
                  node(expression).kind == NodeKind::string_literal && node(expression).start == directive.start;
      if (!lone) {
        prologue = false;
        continue;
      }
      std::string_view raw = scanner_.text().substr(directive.start, directive.end - directive.start);
      // The source text is compared with its quotes, so an escaped spelling such as
      // `'use\x20strict'` does not count as the directive.
      if ((raw == "'use strict'" || raw == "\"use strict\"") && !simple_parameters) {
        fail(Message::use_strict_parameters, directive.start, directive.end);
      }
      continue;
    }
    prologue = false;
    parse_statement_list_item(false);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_brace);
  return emit(NodeKind::function_body, first, start, end);
}

// After `=>`'s parameters: the body, as a block or an expression, in the arrow's own context.
std::uint32_t Parser::parse_arrow_body(std::uint32_t first, std::uint32_t start, bool is_async, bool simple,
                                       bool in) {
  if (!at(TokenKind::arrow)) {
    unexpected();
    return error_node();
  }
  if (token_.line_break_before) {
    fail_at_token(Message::line_break_before_arrow);
    return error_node();
  }
  advance();
  Context outer = context_;
  Cover outer_cover = cover_;
  context_ = arrow_context(is_async);
  cover_ = {};
  std::uint8_t flags = is_async ? node_flags::is_async : 0;
  if (at(TokenKind::l_brace)) {
    parse_function_body(simple);
  } else {
    parse_assignment(in);
    flags |= node_flags::expression_body;
  }
  context_ = outer;
  cover_ = outer_cover;
  return emit(NodeKind::arrow_function, first, start, previous_end_, flags);
}

// `(`: a parenthesised expression, or the parameters of an arrow when `=>` follows.
std::uint32_t Parser::parse_parenthesized_or_arrow(bool in) {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  // A function straight after `(`, as in `(function () {})()`, is often called at once, so
  // parse_function is told to treat it as eager.
  eager_function_next_ = at(TokenKind::kw_function) ||
                         (at_word(TokenKind::kw_async) && peek().kind == TokenKind::kw_function);
  Cover outer = cover_;
  cover_ = {};
  // cover_elements_ is a stack shared by nested parentheses: entries from elements_from on belong
  // to this call and are cut off after use.
  std::size_t elements_from = cover_elements_.size();
  bool trailing_comma = false;
  bool rest = false;
  ListTurns turns(*this);
  while (!at(TokenKind::r_paren) && !at_end()) {
    turns.next();
    if (at(TokenKind::ellipsis)) {
      cover_elements_.push_back(parse_binding_rest());
      rest = true;
      break;
    }
    cover_elements_.push_back(parse_assignment(true, true));
    if (!eat(TokenKind::comma)) break;
    if (at(TokenKind::r_paren)) trailing_comma = true;
  }
  std::uint32_t close = token_.end;
  expect(TokenKind::r_paren);
  // Built after the loop because push_back may move the vector's storage, and used up before the
  // entries are cut off.
  std::span<const std::uint32_t> elements(cover_elements_.data() + elements_from, cover_elements_.size() - elements_from);
  if (at(TokenKind::arrow) && !failed()) {
    if (cover_.await_or_yield != kNone) {
      fail(Message::await_in_parameters, cover_.await_or_yield, cover_.await_or_yield + 1);
      return error_node();
    }
    bool simple = convert_parameters(elements);
    cover_elements_.resize(elements_from);
    cover_ = outer;
    emit(NodeKind::formal_parameters, first, start, close);
    return parse_arrow_body(first, start, false, simple, in);
  }
  // `()`, `(a,)` and `(...a)` mean something only before `=>`, so without it they are errors.
  if (elements.empty() || trailing_comma || rest) {
    unexpected();
    return error_node();
  }
  // For `(a, b)` with first 5, a is node 5, b is 6, the sequence 7 and the parentheses 8. Both
  // parents begin at 5, so the parentheses take the sequence as their child.
  if (elements.size() > 1) emit(NodeKind::sequence_expression, first, start_of(elements.front()), end_of(elements.back()));
  cover_elements_.resize(elements_from);
  fail_pattern_only();
  rejoin_cover(outer, false);
  return emit(NodeKind::parenthesized_expression, first, start, close);
}

// `async (`: the head of an async arrow, or a call of something named `async`.
std::uint32_t Parser::parse_async_arrow_or_call(bool in) {
  Token async_token = token_;
  advance();
  // `async` has no node yet: before `=>` it is just a flag on the arrow, and only a call needs it
  // as callee.
  std::uint32_t first = mark();
  Cover outer = cover_;
  cover_ = {};
  std::uint32_t open = token_.start;
  bool spread_comma = parse_arguments();
  std::uint32_t close = previous_end_;
  if (at(TokenKind::arrow) && !failed()) {
    if (cover_.await_or_yield != kNone) {
      fail(Message::await_in_parameters, cover_.await_or_yield, cover_.await_or_yield + 1);
      return error_node();
    }
    // The walk goes from the newest node to the one just before its subtree. For `async(a, b = 1)`
    // with first 5, a is 5, b is 6, the 1 is 7 and the assignment 8: it visits 8, then 5, and the
    // reverse restores source order.
    std::vector<std::uint32_t>& elements = scratch_;
    elements.clear();
    for (std::uint32_t c = mark() > first ? mark() - 1 : kNone; c != kNone;
         c = first_of(c) > first ? first_of(c) - 1 : kNone) {
      elements.push_back(c);
    }
    std::reverse(elements.begin(), elements.end());
    // `async(...a,)` is a valid call, but a rest parameter allows no comma after it.
    if (spread_comma) fail(Message::rest_not_last, open, close);
    for (std::uint32_t element : elements) {
      if (node(element).kind == NodeKind::spread_element) {
        if (element != elements.back()) fail(Message::rest_not_last, start_of(element), end_of(element));
        node(element).kind = NodeKind::rest_element;
      }
    }
    bool simple = convert_parameters(elements);
    cover_ = outer;
    emit(NodeKind::formal_parameters, first, open, close);
    return parse_arrow_body(first, async_token.start, true, simple, in);
  }
  fail_pattern_only();
  rejoin_cover(outer, false);
  // The callee was not emitted before its arguments: it goes in front of them now.
  Node callee{async_token.start, async_token.end, intern(async_token), NodeKind::identifier_reference, 0, 0};
  ++tree_.identifiers;
  // Nodes from `first` on move up one place, and so must the subtree start that non-leaf nodes
  // keep in link. With first 5, `a + b` has its sum at 7 with link 5; after the insertion it sits
  // at 8 and needs link 6.
  tree_.nodes.insert(tree_.nodes.begin() + first, callee);
  for (std::size_t i = first + 1; i < tree_.nodes.size(); ++i) {
    if (!is_leaf(tree_.nodes[i].kind)) ++tree_.nodes[i].link;
  }
  return emit(NodeKind::call_expression, first, async_token.start, close);
}

}  // namespace javascript_syntax
