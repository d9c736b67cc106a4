#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "python_syntax/byte_range.h"

namespace python_syntax {

// Every kind of token of Python's expression syntax. Hard keywords and operators have a kind
// each; soft keywords (match, case, type, _) are plain names.
enum class TokenKind : std::uint8_t {
  // Layout and trivia.
  EndOfFile,
  Newline,            // ends a logical line outside brackets
  NonLogicalNewline,  // a line break inside brackets, or on a blank or comment-only line
  Comment,            // from `#` up to, not including, the line break
  // Names and literals.
  Name,
  Int,
  Float,
  Complex,
  String,         // a whole plain string or bytes literal, prefix and quotes included
  FStringStart,   // prefix and opening quote of an f-string
  FStringMiddle,  // literal text between replacement fields, or of a format spec
  FStringEnd,     // closing quote
  TStringStart,
  TStringMiddle,
  TStringEnd,
  // Hard keywords.
  False,
  None,
  True,
  And,
  As,
  Assert,
  Async,
  Await,
  Break,
  Class,
  Continue,
  Def,
  Del,
  Elif,
  Else,
  Except,
  Finally,
  For,
  From,
  Global,
  If,
  Import,
  In,
  Is,
  Lambda,
  Nonlocal,
  Not,
  Or,
  Pass,
  Raise,
  Return,
  Try,
  While,
  With,
  Yield,
  // Operators and delimiters.
  Lpar,
  Rpar,
  Lsqb,
  Rsqb,
  Lbrace,
  Rbrace,
  Colon,
  Comma,
  Semi,
  Plus,
  Minus,
  Star,
  Slash,
  Vbar,
  Amper,
  Less,
  Greater,
  Equal,
  Dot,
  Percent,
  EqEqual,
  NotEqual,
  LessEqual,
  GreaterEqual,
  Tilde,
  CircumFlex,
  LeftShift,
  RightShift,
  DoubleStar,
  PlusEqual,
  MinusEqual,
  StarEqual,
  SlashEqual,
  PercentEqual,
  AmperEqual,
  VbarEqual,
  CircumflexEqual,
  LeftShiftEqual,
  RightShiftEqual,
  DoubleStarEqual,
  DoubleSlash,
  DoubleSlashEqual,
  At,
  AtEqual,
  Rarrow,
  Ellipsis,
  ColonEqual,
  Exclamation,
};

struct Token {
  TokenKind kind;
  ByteRange range;
};

// The kind's name, as token descriptions show it ("Name", "Rpar").
std::string_view token_kind_name(TokenKind kind);

// The fixed text of a keyword or operator kind ("lambda", "**="); empty for the other kinds.
std::string_view token_kind_text(TokenKind kind);

// The keyword spelled exactly `text`, if any.
std::optional<TokenKind> keyword_kind(std::string_view text);

// Comments and non-logical newlines: tokens the grammar skips.
bool is_trivia(TokenKind kind);

}  // namespace python_syntax
