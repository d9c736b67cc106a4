// Patterns: binding patterns read as such (declarations, parameters, catch), and the cover
// grammar's conversions of expressions already read into binding patterns (an arrow's
// parameters) or assignment patterns (the left of `=`, of for-in and of for-of).
#include "javascript_syntax/parser/parser.h"

namespace javascript_syntax {
namespace {

bool is_logical_assignment(TokenKind op) {
  return op == TokenKind::and_and_equal || op == TokenKind::or_or_equal || op == TokenKind::question_question_equal;
}

}  // namespace

// False means the parse has already failed here, so a caller only has to return. `eval` and
// `arguments` pass, since this holds the rules that labels and bindings share.
bool Parser::check_label_name(const Token& token) {
  if (is_reserved_word(token.kind) || is_reserved_word(token.word)) {
    // A token can be reserved by its word alone while its kind is not. If it was also written with
    // an escape, the message names the escape as the trouble and not the word.
    fail(token.escaped && !is_reserved_word(token.kind) ? Message::escaped_keyword : Message::reserved_word,
         token.start, token.end);
    return false;
  }
  if (!is_name(token.kind)) {
    fail(token.kind == TokenKind::end ? Message::unexpected_end : Message::unexpected_token, token.start, token.end);
    return false;
  }
  return true;
}

// Strict code binds neither `eval` nor `arguments`; a label may still be named so.
void Parser::check_binding_name(const Token& token) {
  if (!check_label_name(token)) return;
  std::string_view value = scanner_.name_value(token);
  // Both halves of the exemption are needed: an unescaped `eval` fails in a lazy function too, and
  // an escaped one fails outside it.
  if ((value == "eval" || value == "arguments") && !(token.escaped && context_.lazy)) {
    fail(Message::strict_binding, token.start, token.end, value);
  }
}

// Tests reserved words and `arguments` only. A token that is no name at all is not refused here,
// so the caller has to have settled that.
void Parser::check_reference_name(const Token& token) {
  if (is_reserved_word(token.kind) || is_reserved_word(token.word)) {
    Message message = Message::reserved_word;
    // These two look at the kind, so a token reserved only through its word keeps the general
    // message.
    if (token.kind == TokenKind::kw_await) message = Message::await_outside_async;
    if (token.kind == TokenKind::kw_yield) message = Message::yield_outside_generator;
    fail(message, token.start, token.end);
    return;
  }
  check_arguments_allowed(token);
}

// A class field's initializer and a static block have no `arguments`, not even as a label.
void Parser::check_arguments_allowed(const Token& token) {
  // The name is compared last, so its text is fetched only where `arguments` is forbidden at all.
  if (!context_.arguments_ok && !(token.escaped && context_.lazy) && scanner_.name_value(token) == "arguments") {
    fail(Message::arguments_in_class_field, token.start, token.end);
  }
}

std::uint32_t Parser::parse_binding_identifier() {
  check_binding_name(token_);
  // A refusal has turned token_ into the end by now. The error node still gives the caller an
  // index to build on.
  if (failed()) return error_node();
  // intern runs as an argument, before take moves on, so it still sees the name's own token.
  return take(NodeKind::binding_identifier, intern(token_));
}

// `...` and a binding pattern or name: a rest parameter or element.
std::uint32_t Parser::parse_binding_rest() {
  std::uint32_t first = mark();
  std::uint32_t start = token_.start;
  advance();
  // No default is read here. In `[...a = 1]` the target is `a`, the token left over is `=`, and
  // the array pattern, which wants `]`, reports a rest that is not last.
  parse_binding_target();
  return emit(NodeKind::rest_element, first, start, previous_end_);
}

std::uint32_t Parser::parse_binding_target() {
  // Nested patterns all recurse through here, so this one count bounds them: `[[a]]` takes three
  // levels. Past the limit the token becomes the end, neither bracket matches, and
  // parse_binding_identifier returns an error node.
  Nesting nesting(*this);
  if (at(TokenKind::l_bracket)) return parse_array_binding_pattern();
  if (at(TokenKind::l_brace)) return parse_object_binding_pattern();
  return parse_binding_identifier();
}

// Without a default the target's own index comes back with no wrapper. For `a = 1` the nodes are
// `a`, `1`, then the assignment pattern, which spans both because `first` was marked before the
// target.
std::uint32_t Parser::parse_binding_element() {
  std::uint32_t first = mark();
  std::uint32_t target = parse_binding_target();
  if (!at(TokenKind::equal)) return target;
  advance();
  parse_assignment(true);
  return emit(NodeKind::assignment_pattern, first, start_of(target), previous_end_);
}

std::uint32_t Parser::parse_array_binding_pattern() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  ListTurns turns(*this);
  while (!at(TokenKind::r_bracket) && !at_end()) {
    turns.next();
    // A comma at the start of a turn is a hole and leaves no node: `[a,,b]` gives the children `a`
    // and `b` only.
    if (eat(TokenKind::comma)) continue;
    if (at(TokenKind::ellipsis)) {
      parse_binding_rest();
      // Even a trailing comma is refused after a rest, as in `[...a,]`.
      if (!at(TokenKind::r_bracket)) fail_at_token(Message::rest_not_last);
      break;
    }
    parse_binding_element();
    if (!at(TokenKind::r_bracket)) expect(TokenKind::comma);
  }
  // Taken while the closing bracket is still the current token, as expect moves past it.
  std::uint32_t end = token_.end;
  expect(TokenKind::r_bracket);
  return emit(NodeKind::array_pattern, first, start, end);
}

std::uint32_t Parser::parse_object_binding_pattern() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  ListTurns turns(*this);
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    std::uint32_t property_start = token_.start;
    std::uint32_t property_first = mark();
    if (at(TokenKind::ellipsis)) {
      advance();
      // An object's rest binds a plain name only, while an array's rest may hold a nested pattern.
      parse_binding_identifier();
      emit(NodeKind::rest_element, property_first, property_start, previous_end_);
      if (!at(TokenKind::r_brace)) fail_at_token(Message::rest_not_last);
      break;
    }
    // One token of lookahead tells `{ a }` and `{ a = 1 }` from `{ a: b }`. In the shorthand form
    // the key is itself the binding, so it has to pass the binding name checks, which a property
    // key does not.
    if (is_identifier_name(token_.kind) && peek().kind != TokenKind::colon) {
      parse_binding_identifier();
      std::uint8_t flags = node_flags::shorthand;
      // A shorthand default gets no assignment pattern: `{ a = 1 }` emits `a`, `1` and the
      // property, and has_default is what tells the two children apart. `{ a: b = 1 }` does wrap
      // `b = 1` in one.
      if (eat(TokenKind::equal)) {
        parse_assignment(true);
        flags |= node_flags::has_default;
      }
      emit(NodeKind::pattern_property, property_first, property_start, previous_end_, flags);
    } else {
      parse_property_key(false);
      expect(TokenKind::colon);
      parse_binding_element();
      emit(NodeKind::pattern_property, property_first, property_start, previous_end_);
    }
    if (!at(TokenKind::r_brace)) expect(TokenKind::comma);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_brace);
  return emit(NodeKind::object_pattern, first, start, end);
}

// ---- the cover grammar's conversions ------------------------------------------------------------

bool Parser::convert_parameters(std::span<const std::uint32_t> elements) {
  bool simple = true;
  for (std::uint32_t element : elements) {
    if (failed()) return false;
    if (node(element).kind == NodeKind::rest_element) {
      simple = false;
      std::uint32_t target = tree_.last_child(element);
      if (node(target).kind == NodeKind::assignment_expression) {
        fail(Message::rest_with_initializer, start_of(element), end_of(element));
      } else {
        to_binding(target);
      }
      continue;
    }
    to_binding_element(element);
    // Read after the conversion, when a plain name has become a binding identifier.
    if (node(element).kind != NodeKind::binding_identifier) simple = false;
  }
  return simple;
}

void Parser::to_binding_element(std::uint32_t index) {
  Node& element = node(index);
  // A nested assignment may have made this a pattern already, but its names are still references.
  // In `([x = 1] = y) => 0`, `x = 1` was converted when the assignment was read, and `x` becomes a
  // binding only now.
  if (element.kind == NodeKind::assignment_pattern) return to_binding(tree_.child_from_end(index, 1));
  if (element.kind == NodeKind::assignment_expression) {
    // aux holds the assignment's operator: `a = 1` is a default, `a += 1` cannot be one.
    if (element.aux != static_cast<std::uint16_t>(TokenKind::equal)) {
      fail(Message::invalid_destructuring_target, element.start, element.end);
      return;
    }
    element.kind = NodeKind::assignment_pattern;
    // The children are the target and then the value, so one back from the last is the target.
    to_binding(tree_.child_from_end(index, 1));
    return;
  }
  to_binding(index);
}

// An expression (or an assignment pattern read from one) as a binding pattern: the
// parameters of an arrow. Names become bindings; property accesses are refused.
void Parser::to_binding(std::uint32_t index) {
  if (failed()) return;
  // Conversion rewrites kinds in place and emits nothing, so the node vector does not grow and
  // this reference holds through the recursion.
  Node& target = node(index);
  switch (target.kind) {
    case NodeKind::binding_identifier: return;
    case NodeKind::identifier_reference: {
      std::string_view name = tree_.names[target.data()];
      // The token is long gone; the escaped flag that take put on the leaf stands in for it.
      if ((name == "eval" || name == "arguments") && !(target.has(node_flags::escaped) && context_.lazy)) {
        fail(Message::strict_binding, target.start, target.end, name);
        return;
      }
      target.kind = NodeKind::binding_identifier;
      return;
    }
    case NodeKind::object_literal:
    case NodeKind::object_pattern: {
      target.kind = NodeKind::object_pattern;
      // A comma after the rest leaves no node, so only this flag tells `{...a,}` from `{...a}`.
      bool comma_after_rest = target.has(node_flags::rest_then_comma);
      // Children are walked from last to first, so of several bad targets the rightmost is met
      // first.
      for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
        Node& property = node(c);
        if (property.kind == NodeKind::spread_element || property.kind == NodeKind::rest_element) {
          std::uint32_t argument = tree_.last_child(c);
          // In post-order the last child sits right before its parent. For `{...a, b}` the nodes
          // are `a` 0, spread 1, `b` 2, property 3, literal 4: the spread is not at 3, so it is
          // not last.
          if (c != index - 1 || comma_after_rest) return fail(Message::rest_not_last, property.start, property.end);
          NodeKind kind = node(argument).kind;
          if (kind != NodeKind::identifier_reference && kind != NodeKind::binding_identifier) {
            return fail(Message::invalid_rest, property.start, property.end);
          }
          property.kind = NodeKind::rest_element;
          to_binding(argument);
          continue;
        }
        // A method or accessor has no value that could serve as a target.
        if (property.has(node_flags::is_method | node_flags::is_getter | node_flags::is_setter)) {
          return fail(Message::invalid_destructuring_target, property.start, property.end);
        }
        property.kind = NodeKind::pattern_property;
        if (property.has(node_flags::shorthand)) {
          std::uint32_t name = property.has(node_flags::has_default) ? tree_.child_from_end(c, 1) : c - 1;
          to_binding(name);
        } else {
          // The value is the property's last child, right before it. The key stays as it was read.
          to_binding_element(c - 1);
        }
      }
      return;
    }
    case NodeKind::array_literal:
    case NodeKind::array_pattern: {
      target.kind = NodeKind::array_pattern;
      bool comma_after_rest = target.has(node_flags::rest_then_comma);
      for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
        Node& element = node(c);
        if (element.kind == NodeKind::spread_element || element.kind == NodeKind::rest_element) {
          if (c != index - 1 || comma_after_rest) return fail(Message::rest_not_last, element.start, element.end);
          element.kind = NodeKind::rest_element;
          std::uint32_t argument = tree_.last_child(c);
          NodeKind kind = node(argument).kind;
          if (kind == NodeKind::assignment_expression || kind == NodeKind::assignment_pattern) {
            return fail(Message::rest_with_initializer, element.start, element.end);
          }
          // Unlike an object's rest, this may be a nested pattern, as in `[...[a, b]]`.
          to_binding(argument);
          continue;
        }
        to_binding_element(c);
      }
      return;
    }
    // Parentheses are not looked through here, so `([(a)]) => 0` is refused, though `[(a)] = b` is
    // a valid assignment.
    default: fail(Message::invalid_destructuring_target, target.start, target.end); return;
  }
}

// The identifier of an assignment target: `eval` and `arguments` may not be assigned.
void Parser::check_reference_target(std::uint32_t index) {
  // The node must be an identifier reference, as its data is read as a name's index. It stays a
  // reference, so to_binding can still convert it if the whole turns out to be an arrow's
  // parameters.
  std::string_view name = tree_.names[node(index).data()];
  if ((name == "eval" || name == "arguments") && !(node(index).has(node_flags::escaped) && context_.lazy)) {
    fail(Message::strict_binding, start_of(index), end_of(index), name);
  }
}

void Parser::to_assignment_element(std::uint32_t index) {
  Node& element = node(index);
  if (element.kind == NodeKind::assignment_pattern) return;  // read as one already
  if (element.kind == NodeKind::assignment_expression) {
    if (element.aux != static_cast<std::uint16_t>(TokenKind::equal)) {
      fail(Message::invalid_destructuring_target, element.start, element.end);
      return;
    }
    element.kind = NodeKind::assignment_pattern;
    // `f() = 1` may stand alone, but as an element of `[f() = 1] = b` its target is checked again
    // with `whole` false and the call is refused.
    to_assignment_target(tree_.child_from_end(index, 1), false);
    return;
  }
  to_assignment_target(index, false);
}

// The left side of `=`, or of a for-in or for-of head. `whole`: the target is the whole left
// side, where browsers also take a plain call (and throw only when it runs).
void Parser::to_assignment_target(std::uint32_t index, bool whole) {
  if (failed()) return;
  Node& target = node(index);
  switch (target.kind) {
    case NodeKind::object_pattern:
    case NodeKind::array_pattern: return;  // read as one already, from a nested assignment
    case NodeKind::object_literal: {
      target.kind = NodeKind::object_pattern;
      bool comma_after_rest = target.has(node_flags::rest_then_comma);
      for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
        Node& property = node(c);
        if (property.kind == NodeKind::spread_element) {
          if (c != index - 1 || comma_after_rest) return fail(Message::rest_not_last, property.start, property.end);
          property.kind = NodeKind::rest_element;
          std::uint32_t argument = tree_.last_child(c);
          NodeKind kind = node(argument).kind;
          // Here the rest may be a property access, as in `({...a.b} = c)`, but not a nested
          // pattern.
          if (kind == NodeKind::object_literal || kind == NodeKind::array_literal) {
            return fail(Message::invalid_rest, property.start, property.end);
          }
          check_simple_target(argument, TokenKind::equal, false);
          continue;
        }
        if (property.has(node_flags::is_method | node_flags::is_getter | node_flags::is_setter)) {
          return fail(Message::invalid_destructuring_target, property.start, property.end);
        }
        property.kind = NodeKind::pattern_property;
        if (property.has(node_flags::shorthand)) {
          // A shorthand can only be a name, so the name check is enough.
          check_reference_target(property.has(node_flags::has_default) ? tree_.child_from_end(c, 1) : c - 1);
        } else {
          to_assignment_element(c - 1);
        }
      }
      return;
    }
    case NodeKind::array_literal: {
      target.kind = NodeKind::array_pattern;
      bool comma_after_rest = target.has(node_flags::rest_then_comma);
      for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
        Node& element = node(c);
        if (element.kind == NodeKind::spread_element) {
          if (c != index - 1 || comma_after_rest) return fail(Message::rest_not_last, element.start, element.end);
          element.kind = NodeKind::rest_element;
          std::uint32_t argument = tree_.last_child(c);
          if (node(argument).kind == NodeKind::assignment_expression) {
            return fail(Message::rest_with_initializer, element.start, element.end);
          }
          // Nested patterns and property accesses are both allowed here, a call is not.
          to_assignment_target(argument, false);
          continue;
        }
        to_assignment_element(c);
      }
      return;
    }
    default: check_simple_target(index, TokenKind::equal, whole); return;
  }
}

// A target that is no pattern: a name (not `eval` or `arguments`), a property access outside an
// optional chain, in parentheses or not; for the whole left side of an assignment that is not
// logical, of an update or of a for head, a plain call too.
void Parser::check_simple_target(std::uint32_t index, TokenKind op, bool whole) {
  if (failed()) return;
  // Only simple targets may be in parentheses: `(a) = 1` passes, but `({a}) = b` arrives here with
  // a literal inside and falls through to the failure.
  std::uint32_t inner = without_parentheses(tree_, index);
  const Node& target = node(inner);
  switch (target.kind) {
    case NodeKind::identifier_reference: return check_reference_target(inner);
    case NodeKind::member_expression:
    case NodeKind::computed_member_expression:
    case NodeKind::private_member_expression:
      if (target.has(node_flags::in_optional_chain)) fail(Message::optional_chain_target, target.start, target.end);
      return;
    case NodeKind::call_expression:
      // `f() = 1` passes, while `f() &&= 1`, `f?.() = 1` and `[f()] = b` go on to fail.
      if (whole && !is_logical_assignment(op) && !target.has(node_flags::in_optional_chain)) return;
      break;
    default: break;
  }
  // The range is that of `index`, so it covers the parentheses as well.
  fail(Message::invalid_assignment_target, start_of(index), end_of(index));
}

}  // namespace javascript_syntax
