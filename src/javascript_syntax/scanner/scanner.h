#pragma once
// The scanner: a cursor over the UTF-8 text that reads one token at a time on demand. A `/` is
// read as division and a `}` as a brace; the parser, which knows when an operand or a template's
// continuation stands there, asks for the same place to be read again as a regular expression or
// as template text. Bytes are tested as bytes until one is not ASCII.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "javascript_syntax/diagnostics.h"
#include "javascript_syntax/scanner/token.h"
#include "javascript_syntax/tree.h"

namespace javascript_syntax {

// The first error of a parse; every later one is dropped.
struct FirstError {
  bool failed = false;
  Message message = Message::unexpected_token;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::string name;  // what the message names, if anything

  void set(Message what, std::uint32_t from, std::uint32_t to, std::string_view named = {}) {
    if (failed) return;
    failed = true;
    message = what;
    start = from;
    end = to;
    name.assign(named);
  }
};

class Scanner {
 public:
  // Escaped names are decoded into `decoded`, which must outlive the views into it. A text that
  // begins a module may begin with a `#!` line.
  Scanner(std::string_view text, FirstError& error, DecodedNames& decoded, bool module_start = true);

  // The next token in the default reading. After an error, only `end`.
  Token next();
  // The `/` or `/=` token `slash` read again as a regular expression literal.
  Token regexp_at(const Token& slash);
  // The `}` token `brace` read again as the continuation of a template (`}...${` or `}...``).
  Token template_continuation_at(const Token& brace);

  // The value of a name: its text, or for an escaped one the decoded value.
  std::string_view name_value(const Token& token) const;
  std::string_view text() const { return std::string_view(begin_, static_cast<std::size_t>(end_ - begin_)); }

 private:
  std::uint32_t offset(const char* at) const { return static_cast<std::uint32_t>(at - begin_); }
  Token fail(Message message, const char* from, const char* to);
  Token make(TokenKind kind, const char* from);

  // white_space.cc
  void skip_hashbang();
  void skip_trivia();
  bool skip_block_comment();
  void skip_line_comment();

  // identifiers.cc
  Token scan_name(const char* from);
  Token scan_escaped_name(const char* from);
  Token scan_private_name();
  bool starts_name_at(const char* at) const;
  // The length of the character at `at` when it may continue a name (not a `\\`), else 0.
  std::size_t name_part_length(const char* at) const;

  // numbers.cc
  Token scan_number();
  // strings.cc
  Token scan_string(char quote);
  // templates.cc
  Token scan_template_text(const char* from, bool head);
  // regular_expressions.cc (regexp_at)
  // punctuators.cc
  Token scan_punctuator();

  const char* begin_;
  const char* at_;
  const char* end_;
  FirstError& error_;
  bool line_break_ = false;  // seen since the last token
  DecodedNames& decoded_;
};

// Code points: whether `c` may begin or continue a name (ID_Start, ID_Continue, `$`, `_`,
// ZWNJ and ZWJ as the language takes them).
bool is_name_start(char32_t c);
bool is_name_part(char32_t c);

}  // namespace javascript_syntax
