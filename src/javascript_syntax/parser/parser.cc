// The parser's plumbing: tokens with one of lookahead, automatic semicolon insertion, the first
// error, node emission; and the module as a whole.
#include "javascript_syntax/parser/parser.h"

#include "keyed_hash/sip_hash.h"

namespace javascript_syntax {

Parser::Parser(std::string_view text, Tree& tree, FirstError& error, bool module_start)
    : tree_(tree), error_(error), scanner_(text, error, tree.decoded, module_start) {
  context_.await_ok = true;  // a module's top level
  token_ = scanner_.next();
}

void Parser::advance() {
  previous_end_ = token_.end;
  if (has_peeked_) {
    token_ = peeked_;
    has_peeked_ = false;
  } else {
    token_ = scanner_.next();
  }
}

// A scanner error on the lookahead fails the parse there and then: the current token becomes the
// end too, so no caller can turn again on a token it will never read.
const Token& Parser::peek() {
  if (!has_peeked_) {
    peeked_ = scanner_.next();
    has_peeked_ = true;
    if (failed()) token_.kind = TokenKind::end;
  }
  return peeked_;
}

bool Parser::eat(TokenKind kind) {
  if (token_.kind != kind) return false;
  advance();
  return true;
}

void Parser::expect(TokenKind kind) {
  if (!eat(kind)) unexpected();
}

// A statement ends at `;`, or where a line break, a `}` or the end of the text stands before a
// token that could not go on with it.
void Parser::consume_semicolon() {
  if (eat(TokenKind::semicolon)) return;
  if (token_.line_break_before || at(TokenKind::r_brace) || at_end()) return;
  unexpected();
}

// A name of one byte (`i`, `e`, `$`) is common and needs no keyed hash: there are at most 256
// such names, each with a hash of its own, which an odd multiplier spreads over the table's
// low bits, so no input can pile them up.
std::uint32_t Parser::intern(const Token& token) {
  const std::string_view value = scanner_.name_value(token);
  if (value.size() == 1) {
    return tree_.names.intern(value, static_cast<unsigned char>(value[0]) * 0x9e3779b97f4a7c15ULL);
  }
  return tree_.names.intern(value, keyed_hash::inline_sip_hash<1, 3>(secret_, value));
}

void Parser::fail(Message message, std::uint32_t start, std::uint32_t end, std::string_view name) {
  error_.set(message, start, end, name);
  token_.kind = TokenKind::end;
  has_peeked_ = false;
}

void Parser::fail_at_token(Message message) { fail(message, token_.start, token_.end); }

// After the first error every token is the end, whichever error came first.
void Parser::unexpected() {
  if (failed()) {
    token_.kind = TokenKind::end;
    has_peeked_ = false;
    return;
  }
  fail(at_end() ? Message::unexpected_end : Message::unexpected_token, token_.start, token_.end);
}

std::uint32_t Parser::emit(NodeKind kind, std::uint32_t first, std::uint32_t start, std::uint32_t end,
                           std::uint8_t flags, std::uint16_t aux, std::uint32_t data) {
  auto index = static_cast<std::uint32_t>(tree_.nodes.size());
  tree_.nodes.push_back({start, end, is_leaf(kind) ? data : first, kind, flags, aux});
  if (kind == NodeKind::identifier_reference || kind == NodeKind::binding_identifier) ++tree_.identifiers;
  if (kind == NodeKind::function_declaration || kind == NodeKind::function_expression || kind == NodeKind::method) {
    ++tree_.functions;
  }
  return index;
}

std::uint32_t Parser::leaf(NodeKind kind, const Token& token, std::uint8_t flags, std::uint32_t data) {
  return emit(kind, mark(), token.start, token.end, flags, 0, data);
}

std::uint32_t Parser::take(NodeKind kind, std::uint32_t data) {
  std::uint32_t index = leaf(kind, token_, token_.escaped ? node_flags::escaped : 0, data);
  advance();
  return index;
}

std::uint32_t Parser::error_node() {
  if (!failed()) unexpected();
  return emit(NodeKind::error, mark(), token_.start, token_.start);
}

void Parser::parse_program() {
  std::uint32_t first = mark();
  ListTurns turns(*this);
  while (!at_end()) {
    turns.next();
    parse_statement_list_item(true);
  }
  auto end = static_cast<std::uint32_t>(scanner_.text().size());
  emit(NodeKind::program, first, 0, end);
}

void Parser::parse_async_function_body() {
  context_ = function_context(true, false);
  std::uint32_t first = mark();
  ListTurns turns(*this);
  while (!at_end()) {
    turns.next();
    parse_statement_list_item(false);
  }
  emit(NodeKind::program, first, 0, static_cast<std::uint32_t>(scanner_.text().size()));
}

void Parser::parse_returned_expression() {
  context_ = function_context(true, false);
  std::uint32_t first = mark();
  std::uint32_t start = token_.start;
  // Right after `return (`: a function here is compiled at once.
  eager_function_next_ = at(TokenKind::kw_function) || (at_word(TokenKind::kw_async) && peek().kind == TokenKind::kw_function);
  parse_expression(true);
  if (!at_end()) unexpected();
  emit(NodeKind::expression_statement, first, start, previous_end_);
  emit(NodeKind::program, first, 0, static_cast<std::uint32_t>(scanner_.text().size()));
}

}  // namespace javascript_syntax
