// Import and export declarations, with import attributes (`with { ... }`, or `assert { ... }`
// on the same line). Module export names may be strings, which must be well-formed Unicode.
#include <string>
#include <unordered_set>
#include <vector>

#include "javascript_syntax/parser/parser.h"
#include "javascript_syntax/static_names.h"
#include "keyed_hash/keyed_hash.h"

namespace javascript_syntax {
namespace {

// A cooked string holding a lone surrogate carries its three WTF-8 bytes (ED A0..BF xx).
bool has_lone_surrogate(std::string_view value) {
  // Writing `i + 2 < size()` keeps all three bytes in range and avoids the wrap-around `size() -
  // 2` would have on a shorter string. U+D7FF is ED 9F BF and passes; U+D800 is ED A0 80 and is
  // caught.
  for (std::size_t i = 0; i + 2 < value.size(); ++i) {
    if (static_cast<unsigned char>(value[i]) == 0xED && static_cast<unsigned char>(value[i + 1]) >= 0xA0) return true;
  }
  return false;
}

}  // namespace

std::uint32_t Parser::parse_module_source() {
  if (!at(TokenKind::string)) {
    unexpected();
    return error_node();
  }
  return take(NodeKind::string_literal);
}

// `from 'module'` and its attributes.
void Parser::parse_from_clause() {
  if (!at_word(TokenKind::kw_from)) unexpected();
  advance();
  parse_module_source();
  parse_import_attributes();
}

// An IdentifierName (any word, reserved or not) or a string literal.
std::uint32_t Parser::parse_module_export_name() {
  if (at(TokenKind::string)) {
    std::uint32_t name = take(NodeKind::string_literal);
    check_module_export_name(name);
    return name;
  }
  if (!is_identifier_name(token_.kind)) {
    unexpected();
    return error_node();
  }
  // Any word is accepted here, so its kind is kept in aux: parse_export_declaration may have to
  // refuse a reserved one later, once it knows the name is a local one.
  std::uint32_t name = emit(NodeKind::identifier_name, mark(), token_.start, token_.end,
                            token_.escaped ? node_flags::escaped : 0, static_cast<std::uint16_t>(token_.word),
                            intern(token_));
  advance();
  return name;
}

void Parser::check_module_export_name(std::uint32_t index) {
  if (failed() || node(index).kind != NodeKind::string_literal) return;
  std::optional<std::string> value = cooked_value(tree_, scanner_.text(), index);
  if (!value || has_lone_surrogate(*value)) fail(Message::invalid_export_name, start_of(index), end_of(index));
}

void Parser::parse_import_attributes() {
  bool with = at(TokenKind::kw_with);
  // `assert` is an ordinary identifier, so on a new line it may begin the next statement, as in
  // `assert(x)` after an import without a semicolon. `with` is a keyword and may stand on a later
  // line.
  bool assert = at(TokenKind::identifier) && !token_.escaped && !token_.line_break_before &&
                scanner_.name_value(token_) == "assert";
  if (!with && !assert) return;
  advance();
  expect(TokenKind::l_brace);
  std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> keys;
  ListTurns turns(*this);
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    std::uint32_t key_first = mark();
    std::optional<std::string> key;
    if (at(TokenKind::string) || is_identifier_name(token_.kind)) {
      // The leaf is emitted so that static_key_name can read it by index, which is why the list is
      // cut back only afterwards. Left in place, it would become a child of the enclosing import
      // or export.
      std::uint32_t index = leaf(at(TokenKind::string) ? NodeKind::string_literal : NodeKind::identifier_name, token_,
                                 token_.escaped ? node_flags::escaped : 0);
      key = static_key_name(tree_, scanner_.text(), index);
      advance();
    } else {
      unexpected();
      break;
    }
    tree_.nodes.resize(key_first);  // the keys are checked here and kept nowhere
    // Names and strings share one set, so `{ type: 'a', "type": 'b' }` fails at its second key.
    // The error has an empty range just after that key, which has already been consumed.
    if (key && keys.contains(*key)) {
      fail(Message::duplicate_import_attribute, previous_end_, previous_end_, *key);
      break;
    }
    if (key) keys.insert(std::move(*key));
    expect(TokenKind::colon);
    if (!at(TokenKind::string)) {
      unexpected();
      break;
    }
    advance();
    if (!at(TokenKind::r_brace)) expect(TokenKind::comma);
  }
  expect(TokenKind::r_brace);
}

std::uint32_t Parser::parse_import_declaration() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  if (!at(TokenKind::string)) {
    // Tells whether `*` or `{` has to follow. It holds when there is no default binding, and after
    // one only if a comma came: `import a from 'm'` skips both branches, while `import a, from
    // 'm'` ends in the error below.
    bool more = true;
    if (is_name(token_.kind) || (at(TokenKind::identifier))) {
      std::uint32_t specifier_first = mark();
      std::uint32_t binding = parse_binding_identifier();
      emit(NodeKind::import_specifier, specifier_first, start_of(binding), end_of(binding), 0,
           static_cast<std::uint16_t>(ImportKind::default_));
      more = eat(TokenKind::comma);
    }
    if (more && at(TokenKind::star)) {
      std::uint32_t specifier_first = mark();
      std::uint32_t specifier_start = token_.start;
      advance();
      if (!at_word(TokenKind::kw_as)) unexpected();
      advance();
      parse_binding_identifier();
      emit(NodeKind::import_specifier, specifier_first, specifier_start, previous_end_, 0,
           static_cast<std::uint16_t>(ImportKind::namespace_));
    } else if (more && at(TokenKind::l_brace)) {
      advance();
      ListTurns turns(*this);
      while (!at(TokenKind::r_brace) && !at_end()) {
        turns.next();
        std::uint32_t specifier_first = mark();
        std::uint32_t specifier_start = token_.start;
        // One token of lookahead decides whether the word is the binding or an imported name. In
        // `{ as }` the next token is `}`, so `as` is the binding; in `{ default as d }` it is
        // `as`, so even a reserved word can be read as a name. A string cannot be a binding and so
        // needs `as`.
        if (!at(TokenKind::string) && is_identifier_name(token_.kind) &&
            !(peek().kind == TokenKind::kw_as && !peek().escaped)) {
          parse_binding_identifier();  // `{ a }`: the name is the binding
        } else {
          parse_module_export_name();
          if (!at_word(TokenKind::kw_as)) unexpected();
          advance();
          parse_binding_identifier();
        }
        emit(NodeKind::import_specifier, specifier_first, specifier_start, previous_end_, 0,
             static_cast<std::uint16_t>(ImportKind::named));
        if (!at(TokenKind::r_brace)) expect(TokenKind::comma);
      }
      expect(TokenKind::r_brace);
    } else if (more) {
      unexpected();
    }
    parse_from_clause();
  } else {
    parse_module_source();
    parse_import_attributes();
  }
  // Taken before the semicolon is consumed, so the declaration's range stops at the module string
  // or at the attributes' closing brace.
  std::uint32_t end = previous_end_;
  consume_semicolon();
  return emit(NodeKind::import_declaration, first, start, end);
}

std::uint32_t Parser::parse_export_declaration() {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  advance();
  switch (token_.kind) {
    case TokenKind::star: {
      advance();
      if (at_word(TokenKind::kw_as)) {
        advance();
        parse_module_export_name();
      }
      parse_from_clause();
      std::uint32_t end = previous_end_;
      consume_semicolon();
      return emit(NodeKind::export_all, first, start, end);
    }
    case TokenKind::l_brace: {
      advance();
      // Whether the first names are local or belong to another module is known only after `}`,
      // when `from` does or does not follow. Their node indices wait on the shared cover_elements_
      // stack above specifiers_from, and are cut off again below.
      std::size_t specifiers_from = cover_elements_.size();
      ListTurns turns(*this);
      while (!at(TokenKind::r_brace) && !at_end()) {
        turns.next();
        std::uint32_t specifier_first = mark();
        std::uint32_t specifier_start = token_.start;
        // Only the name before `as` is saved, so `export { a as default }` is accepted: the
        // exported name may be a reserved word or a string even without a source.
        cover_elements_.push_back(parse_module_export_name());
        if (at_word(TokenKind::kw_as)) {
          advance();
          parse_module_export_name();
        }
        emit(NodeKind::export_specifier, specifier_first, specifier_start, previous_end_);
        if (!at(TokenKind::r_brace)) expect(TokenKind::comma);
      }
      expect(TokenKind::r_brace);
      std::uint8_t flags = 0;
      if (at_word(TokenKind::kw_from)) {
        parse_from_clause();
        flags = node_flags::has_source;
      } else {
        // Without a source the local names are references to this module's bindings.
        for (std::size_t i = specifiers_from; i < cover_elements_.size() && !failed(); ++i) {
          // The node is changed in place, so its position under the specifier stays the same.
          // `export { default as x }` fails here on the word stored in aux, yet passes with `from
          // 'm'`, where this loop is skipped. Clearing aux drops that word once the node has
          // become a reference.
          Node& local = node(cover_elements_[i]);
          if (local.kind != NodeKind::identifier_name) {
            fail(Message::export_string_local, local.start, local.end);
          } else if (is_reserved_word(static_cast<TokenKind>(local.aux))) {
            fail(Message::reserved_word, local.start, local.end);
          } else {
            local.kind = NodeKind::identifier_reference;
            local.aux = 0;
          }
        }
      }
      cover_elements_.resize(specifiers_from);
      std::uint32_t end = previous_end_;
      consume_semicolon();
      return emit(NodeKind::export_named, first, start, end, flags);
    }
    case TokenKind::kw_default: {
      advance();
      // Measured after `default` and before any `async`, so the function or class node covers its
      // own text while the export node begins at `export`.
      std::uint32_t declaration_start = token_.start;
      if (at(TokenKind::kw_function)) {
        parse_function(declaration_start, false, true, true);
      } else if (at_word(TokenKind::kw_async) && peek().kind == TokenKind::kw_function && !peek().line_break_before) {
        advance();
        parse_function(declaration_start, true, true, true);
      } else if (at(TokenKind::kw_class)) {
        parse_class(declaration_start, true, true);
      } else {
        parse_assignment(true);
        std::uint32_t end = previous_end_;
        consume_semicolon();
        return emit(NodeKind::export_default, first, start, end);
      }
      // Functions and classes end at their closing brace and take no semicolon, unlike the
      // expression form above.
      return emit(NodeKind::export_default, first, start, previous_end_);
    }
    case TokenKind::kw_var:
    case TokenKind::kw_let:
    case TokenKind::kw_const: {
      DeclarationKind kind = at(TokenKind::kw_var)   ? DeclarationKind::var_
                             : at(TokenKind::kw_let) ? DeclarationKind::let_
                                                     : DeclarationKind::const_;
      parse_variable_declaration(kind, true, false, token_.start);
      std::uint32_t end = previous_end_;
      consume_semicolon();
      return emit(NodeKind::export_declaration, first, start, end);
    }
    case TokenKind::kw_function: parse_function(token_.start, false, true, false); break;
    case TokenKind::kw_class: parse_class(token_.start, true, false); break;
    default:
      // `async` has no case of its own because it counts only when `function` follows on the same
      // line. It is consumed here since parse_function expects to start at `function`, and its
      // position is passed on as the start.
      if (at_word(TokenKind::kw_async) && peek().kind == TokenKind::kw_function && !peek().line_break_before) {
        std::uint32_t declaration_start = token_.start;
        advance();
        parse_function(declaration_start, true, true, false);
        break;
      }
      unexpected();
      return error_node();
  }
  return emit(NodeKind::export_declaration, first, start, previous_end_);
}

}  // namespace javascript_syntax
