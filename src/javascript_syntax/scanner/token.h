#pragma once
// The tokens of the language as the scanner hands them to the parser, one at a time.
#include <cstdint>

namespace javascript_syntax {

enum class TokenKind : std::uint8_t {
  end,  // the end of the text, or of everything after the first error
  identifier,
  private_name,  // `#name`

  // Reserved words of strict module code.
  kw_await,
  kw_break,
  kw_case,
  kw_catch,
  kw_class,
  kw_const,
  kw_continue,
  kw_debugger,
  kw_default,
  kw_delete,
  kw_do,
  kw_else,
  kw_enum,
  kw_export,
  kw_extends,
  kw_false,
  kw_finally,
  kw_for,
  kw_function,
  kw_if,
  kw_implements,
  kw_import,
  kw_in,
  kw_instanceof,
  kw_interface,
  kw_let,
  kw_new,
  kw_null,
  kw_package,
  kw_private,
  kw_protected,
  kw_public,
  kw_return,
  kw_static,
  kw_super,
  kw_switch,
  kw_this,
  kw_throw,
  kw_true,
  kw_try,
  kw_typeof,
  kw_var,
  kw_void,
  kw_while,
  kw_with,
  kw_yield,
  // Words that mean something in some places and are names everywhere else.
  kw_as,
  kw_async,
  kw_from,
  kw_get,
  kw_meta,
  kw_of,
  kw_set,
  kw_target,

  number,
  bigint,
  string,
  template_full,    // `...` without substitutions
  template_head,    // `...${
  template_middle,  // }...${
  template_tail,    // }...`
  regexp,

  l_brace,
  r_brace,
  l_paren,
  r_paren,
  l_bracket,
  r_bracket,
  dot,
  ellipsis,
  semicolon,
  comma,
  question,
  question_dot,
  colon,
  arrow,
  plus_plus,
  minus_minus,
  bang,
  tilde,
  // Binary operators, in the order of kBinaryPrecedence.
  question_question,
  or_or,
  and_and,
  bar,
  caret,
  ampersand,
  equal_equal,
  not_equal,
  equal_equal_equal,
  not_equal_equal,
  less,
  greater,
  less_equal,
  greater_equal,
  shift_left,
  shift_right,
  shift_right_unsigned,
  plus,
  minus,
  star,
  slash,
  percent,
  star_star,
  // Assignment operators.
  equal,
  plus_equal,
  minus_equal,
  star_equal,
  slash_equal,
  percent_equal,
  star_star_equal,
  shift_left_equal,
  shift_right_equal,
  shift_right_unsigned_equal,
  ampersand_equal,
  bar_equal,
  caret_equal,
  and_and_equal,
  or_or_equal,
  question_question_equal,
};

constexpr bool is_reserved_word(TokenKind kind) { return kind >= TokenKind::kw_await && kind <= TokenKind::kw_yield; }
constexpr bool is_contextual_word(TokenKind kind) { return kind >= TokenKind::kw_as && kind <= TokenKind::kw_target; }
// A name that may stand for a binding or reference: a plain identifier or a contextual word.
constexpr bool is_name(TokenKind kind) { return kind == TokenKind::identifier || is_contextual_word(kind); }
// Anything an IdentifierName may be: property names, labels of exports, `a.if`.
constexpr bool is_identifier_name(TokenKind kind) {
  return kind == TokenKind::identifier || (kind >= TokenKind::kw_await && kind <= TokenKind::kw_target);
}
constexpr bool is_assignment_operator(TokenKind kind) {
  return kind >= TokenKind::equal && kind <= TokenKind::question_question_equal;
}
constexpr bool is_binary_operator(TokenKind kind) {
  return kind >= TokenKind::question_question && kind <= TokenKind::star_star;
}

// An identifier written with escapes is never a keyword, whatever it spells: it comes as
// `identifier` with `word` saying what its value spells, so that `a.\u0069f` reads as a property
// and `var \u0069f` is still a reserved word used as a name.
struct Token {
  TokenKind kind = TokenKind::end;
  TokenKind word = TokenKind::identifier;  // for a name: the keyword its value spells, if any
  bool line_break_before = false;  // a line terminator, or a comment holding one, came before it
  bool escaped = false;            // an identifier with `\u` escapes
  bool bad_escape = false;         // a template with an escape that only a tag may hold
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t decoded = 0;    // for an escaped identifier: its value's index among the scanner's decoded names
};

}  // namespace javascript_syntax
