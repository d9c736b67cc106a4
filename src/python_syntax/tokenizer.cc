/*
 * Splits Python expression source into tokens, each a kind and a byte range, or gives back the
 * first syntax error with its range. The work is done by a one-use Tokenizer, which checks the
 * encoding of the whole text and then loops, reading either ordinary code or the literal text of
 * an f- or t-string. Which of the two comes next is not stored but follows from two stacks, the
 * open brackets and the open strings, and a replacement field has an entry in both. An error is
 * only recorded where it is found; the method then returns and the main loop stops.
 */
#include "python_syntax/tokenizer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "python_syntax/string_literal.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace python_syntax {
namespace {

// These tests compare plain characters, so bytes from 0x80 up fail them whether char is signed or
// not, and so does the '\0' that at() gives past the end.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '_'; }
bool is_line_break(char c) { return c == '\n' || c == '\r'; }

// An open bracket: ( [ { or, for the brace that opens a replacement field, F.
constexpr char kImpliedBracket = 'I';  // the pair a bracketed text is read inside

struct OpenBracket {
  char symbol;
  // Where the bracket stands, so that an error at the end of the text can point back to it.
  std::uint32_t offset;
};

// A replacement field of an open f- or t-string.
struct OpenField {
  std::size_t bracket_index;  // where its brace sits in the bracket stack
  bool in_format_spec = false;
};

// A replacement field, a field in its format spec and a field in that one's spec: Python
// nests no deeper within one f- or t-string.
constexpr std::size_t kMostNestedFields = 3;

// An open f- or t-string: its literal text, fields and format specs are read in text mode.
struct OpenString {
  // Only this character ends the string, three in a row if `triple`; the other quote character is
  // ordinary text.
  char quote;
  bool triple;
  // Matters for \N{...} alone, which is not an escape in a raw string.
  bool raw;
  bool template_;
  // Where the prefix begins; errors about an unterminated string start here.
  std::uint32_t start;
  std::vector<OpenField> fields;  // innermost last
};


// 1-based line of `offset`, counting LF, CR and CR LF as one break each.
std::size_t line_number(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

// Extra depth allowed on top of kMaxNesting, so that wrapping a text in brackets does not use up
// its own allowance. CallWrapper is tested first and gives 2; the other wrapped forms give 1.
std::size_t wrapper_brackets(Enclosure enclosure, ExpressionMode mode) {
  if (mode == ExpressionMode::CallWrapper) return 2;
  return mode == ExpressionMode::Bracketed || enclosure == Enclosure::whole_text ? 1 : 0;
}

// Invariant: each open field has one 'F' entry in brackets_, pushed and popped together with it,
// in the same order. The object holds a view of the text, which must outlive it, and run() moves
// the results out, so it serves for one run.
class Tokenizer {
 public:
  Tokenizer(std::string_view text, Enclosure enclosure, ExpressionMode mode)
      : text_(text),
        enclosure_(enclosure),
        // The brackets around the text, implied or written, are not the text's own nesting.
        most_brackets_(kMaxNesting + wrapper_brackets(enclosure, mode)) {
    // The implied outer pair: a bracket no token opened, so the line structure is that of a
    // bracketed text and no closer may take it.
    if (mode == ExpressionMode::Bracketed) brackets_.push_back(OpenBracket{kImpliedBracket, 0});
  }

  // The loop ends in two ways: an error has been recorded, or scan_regular returns false, which it
  // does after finish(). The mode is asked for anew each round, since a single token can open or
  // close a string or a field.
  std::expected<std::vector<Token>, SyntaxError> run() {
    check_encoding();
    // A guess at one token per three bytes, to save regrowth; a denser text still works.
    tokens_.reserve(text_.size() / 3 + 2);
    while (!error_) {
      if (in_text_mode()) {
        scan_string_text();
      } else if (!scan_regular()) {
        break;
      }
    }
    if (error_) return std::unexpected(std::move(*error_));
    return std::move(tokens_);
  }

 private:
  // ----- helpers

  char at(std::size_t offset) const { return offset < text_.size() ? text_[offset] : '\0'; }
  std::uint32_t u32(std::size_t offset) const { return static_cast<std::uint32_t>(offset); }

  // The range is kept within the text and widened to whole characters.
  void fail(std::string description, std::size_t start, std::size_t end) {
    // The first error wins; a later call changes nothing.
    if (error_) return;
    // Callers may pass pos_ + 1 at the end of the text, so `end` is cut first and `start` then
    // held to it. For "1_" the range 0 to 3 becomes 0 to 2; for "1_é" the end at 3 falls inside
    // the é and moves to 4.
    end = std::min(end, text_.size());
    start = std::min(start, end);
    while (end < text_.size() && !unicode::is_char_boundary(text_, end)) ++end;
    error_ = SyntaxError{std::move(description), {u32(start), u32(end)}};
  }

  void emit(TokenKind kind, std::size_t start, std::size_t end) {
    tokens_.push_back(Token{kind, {u32(start), u32(end)}});
    // Comments and non-logical newlines do not count, so a line with nothing else ends in another
    // NonLogicalNewline.
    if (kind != TokenKind::Comment && kind != TokenKind::NonLogicalNewline) line_has_tokens_ = true;
  }

  // Text mode holds when the innermost string has no open field, or its innermost field has
  // reached the format spec. In f"a{x:>{w}}" the a is text, x is code, > is text, w is code, and
  // after the first closing brace the outer spec is text again.
  bool in_text_mode() const {
    return !strings_.empty() && (strings_.back().fields.empty() || strings_.back().fields.back().in_format_spec);
  }

  // The field whose brace is the innermost open bracket, if any.
  OpenField* innermost_field() {
    // An 'F' on top always belongs to the last string: a string nested in a field can close only
    // when its own fields are closed, which brings the outer field's brace back to the top.
    if (brackets_.empty() || brackets_.back().symbol != 'F') return nullptr;
    return &strings_.back().fields.back();
  }

  // Runs before any scanning because the rest relies on it: with null bytes refused, a '\0' from
  // at() can only mean the end of the text, and decode_at is later called on valid UTF-8.
  void check_encoding() {
    // Offsets are stored in 32 bits, so kMaxTextSize must stay within that range.
    if (text_.size() >= kMaxTextSize) return fail("source is too large", 0, 0);
    for (std::size_t offset = 0; offset < text_.size();) {
      const auto byte = static_cast<unsigned char>(text_[offset]);
      if (byte == 0) return fail("source code cannot contain null bytes", offset, offset + 1);
      if (byte < 0x80) {
        ++offset;
        continue;
      }
      const unicode::DecodedChar decoded = unicode::decode_at(text_, offset);
      // A replacement character of length 1 marks a bad byte. One really written in the text takes
      // three bytes and passes.
      if (decoded.code_point == 0xFFFD && decoded.length == 1) {
        return fail("source is not valid UTF-8", offset, offset + 1);
      }
      offset += decoded.length;
    }
  }

  // ----- regular mode: the code outside strings and inside replacement fields

  bool scan_regular() {
    // Indentation matters only outside brackets. With the implied bracket in place the stack is
    // never empty here, so a bracketed text may start with spaces.
    if (at_line_start_ && brackets_.empty()) check_indentation();
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\f')) ++pos_;
    // Only check_indentation can have failed by now. Errors in the branches below still return
    // true, and run() sees them in error_.
    if (error_) return false;
    if (pos_ >= text_.size()) {
      finish();
      return false;
    }
    const char c = text_[pos_];
    if (c == '#') {
      comment();
    } else if (is_line_break(c)) {
      line_break();
    } else if (c == '\\') {
      continuation();
    } else if (is_ascii_digit(c) || (c == '.' && is_ascii_digit(at(pos_ + 1)))) {
      // Tested before the operators, so .5 is a number while a dot without a digit after it stays
      // an operator.
      number();
    } else if (c == '\'' || c == '"') {
      string(pos_, StringPrefix{});
    } else if (is_ascii_letter(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      // Any non-ASCII character comes here too, as it may start a name; if it cannot, the method
      // reports it.
      name_or_prefixed_string();
    } else {
      operator_token();
    }
    return true;
  }

  // Only the first logical line may hold tokens here, and it must not be indented.
  void check_indentation() {
    // Looks ahead without moving pos_; the caller skips the blanks itself.
    at_line_start_ = false;
    std::size_t end = pos_;
    bool indented = false;
    for (; end < text_.size(); ++end) {
      const char c = text_[end];
      if (c == ' ' || c == '\t') {
        indented = true;
      } else if (c == '\f') {
        indented = false;  // a form feed resets the column
      } else {
        break;
      }
    }
    const bool blank = end >= text_.size() || text_[end] == '#' || is_line_break(text_[end]);
    // Blank and comment-only lines may be indented freely: "  # c" passes, while "  x" fails with
    // the range 0 to 2.
    if (indented && !blank) fail("unexpected indent", pos_, end);
  }

  void comment() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_line_break(text_[pos_])) ++pos_;
    emit(TokenKind::Comment, start, pos_);
  }

  void line_break() {
    const std::size_t start = pos_;
    pos_ += (text_[pos_] == '\r' && at(pos_ + 1) == '\n') ? 2 : 1;
    // Any open bracket counts, the implied one and a field's brace included, so a bracketed text
    // yields no Newline at all.
    if (!brackets_.empty()) {
      emit(TokenKind::NonLogicalNewline, start, pos_);
      return;
    }
    emit(line_has_tokens_ ? TokenKind::Newline : TokenKind::NonLogicalNewline, start, pos_);
    // Must come after emit, which sets the flag for the Newline itself.
    line_has_tokens_ = false;
    at_line_start_ = true;
  }

  // Joins two lines without a token. at_line_start_ stays false, so the indent of the next line is
  // not checked, and line_has_tokens_ keeps what the first line set.
  void continuation() {
    const std::size_t start = pos_;
    ++pos_;
    if (pos_ >= text_.size()) return fail("unexpected end of input after line continuation character", start, pos_);
    if (!is_line_break(text_[pos_])) {
      // The range covers the backslash alone, not the character after it.
      return fail("unexpected character after line continuation character", start, pos_);
    }
    pos_ += (text_[pos_] == '\r' && at(pos_ + 1) == '\n') ? 2 : 1;
  }

  void name_or_prefixed_string() {
    const std::size_t start = pos_;
    bool first = true;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (is_ascii_name_char(c)) {
        if (first && is_ascii_digit(c)) break;
        ++pos_;
      } else if (static_cast<unsigned char>(c) >= 0x80) {
        const unicode::DecodedChar decoded = unicode::decode_at(text_, pos_);
        const bool fits = first ? unicode::is_xid_start(decoded.code_point) : unicode::is_xid_continue(decoded.code_point);
        // A character that cannot continue the name ends it and is read again as the start of the
        // next token.
        if (!fits) break;
        pos_ += decoded.length;
      } else {
        break;
      }
      first = false;
    }
    // Nothing was taken, so the first character is a non-ASCII one that cannot start a name. A
    // lone € is reported over all three of its bytes.
    if (pos_ == start) {
      const unicode::DecodedChar decoded = unicode::decode_at(text_, pos_);
      return fail(character_description(decoded.code_point), pos_, pos_ + decoded.length);
    }
    const std::string_view word = text_.substr(start, pos_ - start);
    // A word right before a quote is tried as a string prefix first, and pos_ is then at the
    // quote, as string() needs. If it is no prefix, the word becomes a token of its own and the
    // quote starts a string in the next round.
    if (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == '"')) {
      if (const std::optional<StringPrefix> prefix = read_string_prefix(word)) return string(start, *prefix);
    }
    emit(keyword_kind(word).value_or(TokenKind::Name), start, pos_);
  }

  // ----- numbers, following Python's tokenizer rule for rule

  // Digits with single underscores between them; false (and an error) on a misplaced underscore.
  bool decimal_tail() {
    // pos_ must be at a digit on entry, since a leading underscore would otherwise be taken. 1_000
    // passes; 1__0 and 1_ fail, because a digit has to follow each underscore.
    while (true) {
      while (is_ascii_digit(at(pos_))) ++pos_;
      if (at(pos_) != '_') return true;
      ++pos_;
      if (!is_ascii_digit(at(pos_))) {
        fail("invalid decimal literal", number_start_, pos_ + 1);
        return false;
      }
    }
  }

  // A number may touch only a keyword that can follow it (1if x else y); else it is malformed.
  bool verify_end_of_number(const char* kind) {
    const char c = at(pos_);
    const std::string_view rest = text_.substr(pos_);
    bool keyword_follows = false;
    switch (c) {
      case 'a': keyword_follows = rest.starts_with("and"); break;
      case 'e': keyword_follows = rest.starts_with("else"); break;
      case 'f': keyword_follows = rest.starts_with("for"); break;
      case 'i': keyword_follows = rest.starts_with("if") || rest.starts_with("in") || rest.starts_with("is"); break;
      case 'n': keyword_follows = rest.starts_with("not"); break;
      case 'o': keyword_follows = rest.starts_with("or"); break;
      default: break;
    }
    // Letters, digits and underscores may not touch the number unless they begin one of these
    // keywords: 1if gives Int and If, 1x is an error. At the end of the text c is '\0' and the
    // number is complete.
    if (!keyword_follows && is_ascii_name_char(c)) {
      fail(fmt::format("invalid {} literal", kind), number_start_, pos_ + 1);
      return false;
    }
    return true;
  }

  void number() {
    number_start_ = pos_;
    const char c = text_[pos_];
    // Setting bit 0x20 turns X, O and B into lower case. Past the end it makes a space out of
    // '\0', which matches no radix.
    const char radix_letter = static_cast<char>(at(pos_ + 1) | 0x20);
    if (c == '0' && (radix_letter == 'x' || radix_letter == 'o' || radix_letter == 'b')) return radix_number(radix_letter);
    TokenKind kind = TokenKind::Int;
    if (c == '0') {
      // Only zeros may lead a decimal integer; 00.5, 01e1 and 01j are fine.
      while (true) {
        if (at(pos_) == '_') {
          ++pos_;
          if (!is_ascii_digit(at(pos_))) return fail("invalid decimal literal", number_start_, pos_ + 1);
        }
        if (at(pos_) != '0') break;
        ++pos_;
      }
      // The leading-zero error covers just the zeros: for 007 the range is 0 to 2.
      const std::size_t zeros_end = pos_;
      const bool nonzero = is_ascii_digit(at(pos_));
      if (nonzero && !decimal_tail()) return;
      const char next = at(pos_);
      // With a nonzero digit after the zeros, the number may go on only as a fraction, an exponent
      // or an imaginary literal, so the rest is looked at before deciding.
      if (nonzero && next != '.' && next != 'e' && next != 'E' && next != 'j' && next != 'J') {
        return fail("leading zeros in decimal integer literals are not permitted; use an 0o prefix for octal integers",
                    number_start_, zeros_end);
      }
    } else if (c != '.' && !decimal_tail()) {
      return;
    }
    if (at(pos_) == '.') {
      kind = TokenKind::Float;
      ++pos_;
      // Digits after the dot are optional, so "1." is a Float. An underscore here is left for
      // verify_end_of_number, which rejects 1._5.
      if (is_ascii_digit(at(pos_)) && !decimal_tail()) return;
    }
    if (at(pos_) == 'e' || at(pos_) == 'E') {
      const std::size_t exponent = pos_;
      ++pos_;
      if (at(pos_) == '+' || at(pos_) == '-') {
        ++pos_;
        // No keyword starts with a sign, so 1e+ is an error at once, with no stepping back as
        // below.
        if (!is_ascii_digit(at(pos_))) return fail("invalid decimal literal", number_start_, pos_);
      } else if (!is_ascii_digit(at(pos_))) {
        pos_ = exponent;  // not an exponent after all: 1else
        if (!verify_end_of_number("decimal")) return;
        // `kind` keeps what was read before the e: 1else gives Int, 1.else gives Float.
        return emit(kind, number_start_, pos_);
      }
      kind = TokenKind::Float;
      if (!decimal_tail()) return;
    }
    if (at(pos_) == 'j' || at(pos_) == 'J') {
      ++pos_;
      kind = TokenKind::Complex;
      if (!verify_end_of_number("imaginary")) return;
    } else if (!verify_end_of_number("decimal")) {
      return;
    }
    emit(kind, number_start_, pos_);
  }

  void radix_number(char radix_letter) {
    const char* kind = radix_letter == 'x' ? "hexadecimal" : radix_letter == 'o' ? "octal" : "binary";
    const auto is_digit = [radix_letter](char c) {
      if (radix_letter == 'x') return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
      if (radix_letter == 'o') return c >= '0' && c <= '7';
      return c == '0' || c == '1';
    };
    pos_ += 2;
    // Each round takes at most one underscore and at least one digit. So 0x_ff passes, while 0x,
    // 0x__f and 0b1_ fail on the missing digit.
    do {
      if (at(pos_) == '_') ++pos_;
      if (!is_digit(at(pos_))) {
        if (radix_letter != 'x' && is_ascii_digit(at(pos_))) {
          return fail(fmt::format("invalid digit '{}' in {} literal", at(pos_), kind), number_start_, pos_ + 1);
        }
        return fail(fmt::format("invalid {} literal", kind), number_start_, pos_ + 1);
      }
      while (is_digit(at(pos_))) ++pos_;
    } while (at(pos_) == '_');
    // A decimal digit too large for the radix gets its own message instead of ending the number:
    // 0o18 reports '8' with the range 0 to 4.
    if (radix_letter != 'x' && is_ascii_digit(at(pos_))) {
      return fail(fmt::format("invalid digit '{}' in {} literal", at(pos_), kind), number_start_, pos_ + 1);
    }
    // Hexadecimal digits are taken greedily before this check, so 0xfor reads as 0xf followed by
    // the keyword or.
    if (verify_end_of_number(kind)) emit(TokenKind::Int, number_start_, pos_);
  }

  // ----- strings

  // `pos_` is at the opening quote; `start` is where the prefix begins.
  void string(std::size_t start, const StringPrefix& prefix) {
    const char quote = text_[pos_];
    // Needs all three quotes; in "" the second one closes an empty string.
    const bool triple = at(pos_ + 1) == quote && at(pos_ + 2) == quote;
    pos_ += triple ? 3 : 1;
    if (prefix.format || prefix.template_) {
      // Only the start token is emitted here. With no field open yet, in_text_mode() becomes true
      // and the next round reads the content.
      strings_.push_back(OpenString{quote, triple, prefix.raw, prefix.template_, u32(start), {}});
      return emit(prefix.template_ ? TokenKind::TStringStart : TokenKind::FStringStart, start, pos_);
    }
    while (true) {
      if (pos_ >= text_.size() || (!triple && is_line_break(text_[pos_]))) {
        // Inside a field, a quote that opens nothing is most likely the f-string's own.
        if (!strings_.empty()) return fail("f-string: expecting '}'", start, pos_);
        return fail(unterminated_message(triple ? "unterminated triple-quoted string literal" : "unterminated string literal"),
                    start, pos_);
      }
      const char c = text_[pos_];
      if (c == '\\') {
        ++pos_;
        // The character after a backslash never ends the string, in raw strings too, as the prefix
        // is not consulted. CR LF is skipped as a pair, since its LF would otherwise count as a
        // break in a single-quoted string. After a backslash at the very end, the next round
        // reports the string as unterminated.
        if (pos_ < text_.size()) pos_ += (text_[pos_] == '\r' && at(pos_ + 1) == '\n') ? 2 : 1;
      } else if (c == quote && (!triple || (at(pos_ + 1) == quote && at(pos_ + 2) == quote))) {
        pos_ += triple ? 3 : 1;
        return emit(TokenKind::String, start, pos_);
      } else {
        ++pos_;
      }
    }
  }

  // The line is that of pos_, where scanning stopped, not the one where the string began; callers
  // must not move pos_ back first.
  std::string unterminated_message(const char* what) const {
    return fmt::format("{} (detected at line {})", what, line_number(text_, pos_));
  }

  // Literal text, or a format spec, of the innermost open f- or t-string: up to the next field,
  // the end of the field, or the closing quote.
  void scan_string_text() {
    OpenString& open = strings_.back();
    const bool in_spec = !open.fields.empty();
    const TokenKind middle = open.template_ ? TokenKind::TStringMiddle : TokenKind::FStringMiddle;
    const std::size_t start = pos_;
    // Emits the text gathered so far, if any, so f"" gives a start and an end token with nothing
    // between. It has to run before the token that follows, to keep the tokens in source order.
    const auto flush = [&] {
      if (pos_ > start) emit(middle, start, pos_);
    };
    while (true) {
      if (pos_ >= text_.size()) {
        if (in_spec) return fail("f-string: expecting '}'", open.start, pos_);
        return fail(unterminated_message(open.triple ? "unterminated triple-quoted f-string literal"
                                                     : "unterminated f-string literal"),
                    open.start, pos_);
      }
      const char c = text_[pos_];
      if (c == open.quote && (!open.triple || (at(pos_ + 1) == c && at(pos_ + 2) == c))) {
        // A closing quote while a field is open means its brace is missing. In a triple-quoted
        // string, fewer than three quotes do not get here and stay part of the spec.
        if (in_spec) return fail("f-string: expecting '}'", pos_, pos_ + 1);
        flush();
        const std::size_t end = pos_ + (open.triple ? 3 : 1);
        emit(open.template_ ? TokenKind::TStringEnd : TokenKind::FStringEnd, pos_, end);
        pos_ = end;
        strings_.pop_back();
        return;
      }
      if (is_line_break(c) && !open.triple) {
        if (in_spec) return fail("f-string: newlines are not allowed in format specifiers for single quoted f-strings", pos_, pos_);
        return fail(unterminated_message("unterminated f-string literal"), open.start, pos_);
      }
      if (c == '\\') {
        skip_backslash(open);
        continue;
      }
      if (c == '{') {
        // A doubled brace stays in the middle token as two bytes, to be reduced by whoever reads
        // the token. In a format spec there is no such escape, and each brace opens a field.
        if (!in_spec && at(pos_ + 1) == '{') {
          pos_ += 2;
          continue;
        }
        if (open.fields.size() >= kMostNestedFields) return fail("f-string: expressions nested too deeply", pos_, pos_ + 1);
        // Field braces share the nesting limit with ordinary brackets.
        if (brackets_.size() >= most_brackets_) return fail(std::string(kTooManyNestedBrackets), pos_, pos_ + 1);
        flush();
        emit(TokenKind::Lbrace, pos_, pos_ + 1);
        // The size before the push is the index the brace gets in the next statement, so the order
        // of these two matters.
        open.fields.push_back(OpenField{brackets_.size()});
        brackets_.push_back(OpenBracket{'F', u32(pos_)});
        ++pos_;
        return;
      }
      if (c == '}') {
        if (!in_spec) {
          if (at(pos_ + 1) != '}') return fail("f-string: single '}' is not allowed", pos_, pos_ + 1);
          pos_ += 2;
          continue;
        }
        // In a format spec a brace ends the field, even when another follows: the second one then
        // belongs to the level outside.
        flush();
        close_field();
        return;
      }
      ++pos_;
    }
  }

  // A backslash in literal text: the escaped character never ends the text, except that a
  // brace after it still opens or closes a field; \N{...} is one escape, braces and all.
  void skip_backslash(const OpenString& open) {
    ++pos_;
    const char next = at(pos_);
    // pos_ is left on the brace, so the caller's next round treats it as it would any other.
    if (next == '{' || next == '}' || pos_ >= text_.size()) return;
    if (!open.raw && next == 'N' && at(pos_ + 1) == '{') {
      // The name ends at its brace, but a quote character or line break stops the search too, so
      // an unfinished \N{ cannot swallow the end of the string.
      pos_ += 2;
      while (pos_ < text_.size() && text_[pos_] != '}' && text_[pos_] != open.quote && !is_line_break(text_[pos_])) ++pos_;
      if (at(pos_) == '}') ++pos_;
      return;
    }
    pos_ += (next == '\r' && at(pos_ + 1) == '\n') ? 2 : 1;
  }

  // Reached from text mode when a spec ends and from close_bracket when there is none. In both
  // cases an 'F' is on top, and both stacks are popped so that they stay paired; the string is
  // then back in text mode.
  void close_field() {
    emit(TokenKind::Rbrace, pos_, pos_ + 1);
    ++pos_;
    brackets_.pop_back();
    strings_.back().fields.pop_back();
  }

  // ----- operators and brackets

  void operator_token() {
    const std::size_t start = pos_;
    const char c = text_[pos_];
    // Past the end these are '\0', so a longer operator is never matched beyond the text.
    const char c1 = at(pos_ + 1);
    const char c2 = at(pos_ + 2);
    if (c == '(' || c == '[' || c == '{') return open_bracket(c);
    if (c == ')' || c == ']' || c == '}') return close_bracket(c);
    if (c == ':') {
      // Comes before the := test, so f"{x:=5}" is a colon with the spec "=5". In f"{(x:=5)}" the
      // innermost bracket is the round one, and := is read as one operator.
      if (OpenField* field = innermost_field()) {
        field->in_format_spec = true;  // a colon at the field's own level starts its format spec
        ++pos_;
        return emit(TokenKind::Colon, start, pos_);
      }
    }
    // A starting value that is never emitted: each case below picks a kind, and the default
    // returns.
    TokenKind kind = TokenKind::EndOfFile;
    std::size_t length = 1;
    const auto pick = [&](TokenKind k, std::size_t n) {
      kind = k;
      length = n;
    };
    // The longest spelling is tried first; "**=" has to be ruled out before "**", and that before
    // "*".
    switch (c) {
      case ':': c1 == '=' ? pick(TokenKind::ColonEqual, 2) : pick(TokenKind::Colon, 1); break;
      case ',': pick(TokenKind::Comma, 1); break;
      case ';': pick(TokenKind::Semi, 1); break;
      case '~': pick(TokenKind::Tilde, 1); break;
      case '+': c1 == '=' ? pick(TokenKind::PlusEqual, 2) : pick(TokenKind::Plus, 1); break;
      case '-':
        c1 == '=' ? pick(TokenKind::MinusEqual, 2) : c1 == '>' ? pick(TokenKind::Rarrow, 2) : pick(TokenKind::Minus, 1);
        break;
      case '*':
        if (c1 == '*') {
          c2 == '=' ? pick(TokenKind::DoubleStarEqual, 3) : pick(TokenKind::DoubleStar, 2);
        } else {
          c1 == '=' ? pick(TokenKind::StarEqual, 2) : pick(TokenKind::Star, 1);
        }
        break;
      case '/':
        if (c1 == '/') {
          c2 == '=' ? pick(TokenKind::DoubleSlashEqual, 3) : pick(TokenKind::DoubleSlash, 2);
        } else {
          c1 == '=' ? pick(TokenKind::SlashEqual, 2) : pick(TokenKind::Slash, 1);
        }
        break;
      case '%': c1 == '=' ? pick(TokenKind::PercentEqual, 2) : pick(TokenKind::Percent, 1); break;
      case '&': c1 == '=' ? pick(TokenKind::AmperEqual, 2) : pick(TokenKind::Amper, 1); break;
      case '|': c1 == '=' ? pick(TokenKind::VbarEqual, 2) : pick(TokenKind::Vbar, 1); break;
      case '^': c1 == '=' ? pick(TokenKind::CircumflexEqual, 2) : pick(TokenKind::CircumFlex, 1); break;
      case '@': c1 == '=' ? pick(TokenKind::AtEqual, 2) : pick(TokenKind::At, 1); break;
      case '=': c1 == '=' ? pick(TokenKind::EqEqual, 2) : pick(TokenKind::Equal, 1); break;
      case '!': c1 == '=' ? pick(TokenKind::NotEqual, 2) : pick(TokenKind::Exclamation, 1); break;
      case '<':
        if (c1 == '<') {
          c2 == '=' ? pick(TokenKind::LeftShiftEqual, 3) : pick(TokenKind::LeftShift, 2);
        } else {
          c1 == '=' ? pick(TokenKind::LessEqual, 2) : pick(TokenKind::Less, 1);
        }
        break;
      case '>':
        if (c1 == '>') {
          c2 == '=' ? pick(TokenKind::RightShiftEqual, 3) : pick(TokenKind::RightShift, 2);
        } else {
          c1 == '=' ? pick(TokenKind::GreaterEqual, 2) : pick(TokenKind::Greater, 1);
        }
        break;
      case '.': (c1 == '.' && c2 == '.') ? pick(TokenKind::Ellipsis, 3) : pick(TokenKind::Dot, 1); break;
      default: {
        // Only ASCII characters without a meaning here arrive, since others went to the name
        // branch: a ? gives "invalid character '?' (U+003F)".
        const unicode::DecodedChar decoded = unicode::decode_at(text_, pos_);
        return fail(character_description(decoded.code_point), pos_, pos_ + decoded.length);
      }
    }
    pos_ += length;
    emit(kind, start, pos_);
  }

  void open_bracket(char c) {
    // Checked before the push, so the stack never grows past the limit.
    if (brackets_.size() >= most_brackets_) return fail(std::string(kTooManyNestedBrackets), pos_, pos_ + 1);
    brackets_.push_back(OpenBracket{c, u32(pos_)});
    emit(c == '(' ? TokenKind::Lpar : c == '[' ? TokenKind::Lsqb : TokenKind::Lbrace, pos_, pos_ + 1);
    ++pos_;
  }

  void close_bracket(char c) {
    // The implied bracket cannot be closed from inside, so "a) + (b" fails at its first closer
    // instead of slipping out of the surrounding pair.
    if (brackets_.empty() || brackets_.back().symbol == kImpliedBracket) {
      return fail(fmt::format("unmatched '{}'", c), pos_, pos_ + 1);
    }
    const char open = brackets_.back().symbol;
    // Handled before the mismatch test, whose message would otherwise show the internal F as the
    // opening bracket.
    if (open == 'F') {
      if (c == '}') return close_field();
      return fail(fmt::format("f-string: unmatched '{}'", c), pos_, pos_ + 1);
    }
    const char expected = open == '(' ? ')' : open == '[' ? ']' : '}';
    if (c != expected) {
      return fail(fmt::format("closing parenthesis '{}' does not match opening parenthesis '{}'", c, open), pos_, pos_ + 1);
    }
    // The outermost pair must end with the text: "(a)(b)" fails at offset 2, and so does "(a) "
    // because of its trailing space.
    if (enclosure_ == Enclosure::whole_text && brackets_.size() == 1 && pos_ + 1 != text_.size()) {
      return fail(fmt::format("unmatched '{}'", c), pos_, pos_ + 1);
    }
    brackets_.pop_back();
    emit(c == ')' ? TokenKind::Rpar : c == ']' ? TokenKind::Rsqb : TokenKind::Rbrace, pos_, pos_ + 1);
    ++pos_;
  }

  void finish() {
    // Only regular mode leads here, so an open string has an open field and fields.back() exists.
    // This test goes first: for an unclosed f"{(a the error starts at the field's brace at offset
    // 2, not at the round bracket.
    if (!strings_.empty()) {
      const OpenString& open = strings_.back();
      return fail("f-string: expecting '}'", brackets_[open.fields.back().bracket_index].offset, pos_);
    }
    if (!brackets_.empty() && brackets_.back().symbol != kImpliedBracket) {
      const OpenBracket& open = brackets_.back();
      return fail(fmt::format("'{}' was never closed", open.symbol), open.offset, open.offset + 1);
    }
    // Empty range at the very end. No Newline is added for a last line without a break: "x" gives
    // Name and EndOfFile.
    emit(TokenKind::EndOfFile, pos_, pos_);
  }

  std::string_view text_;
  // Read only by close_bracket, for the rule that the outer pair spans the whole text.
  const Enclosure enclosure_;
  const std::size_t most_brackets_;
  // Offset of the next unread byte; on success it ends at the size of the text.
  std::size_t pos_ = 0;
  // Start of the number being read, kept here so that the helpers can report the whole literal.
  std::size_t number_start_ = 0;
  // True from the start, so the first line's indent is checked as well.
  bool at_line_start_ = true;
  bool line_has_tokens_ = false;
  std::vector<OpenBracket> brackets_;
  // Innermost last; each string after the first stands inside a field of the one before it.
  std::vector<OpenString> strings_;
  std::vector<Token> tokens_;
  // Once set, it stops the main loop and is what run() returns.
  std::optional<SyntaxError> error_;
};

}  // namespace

std::string character_description(char32_t cp) { return character_description(cp, unicode::is_printable(cp)); }

std::string character_description(char32_t cp, bool printable) {
  // The character itself is left out of the message, since it would not show. The code point has
  // at least four digits, as in U+0007, and more where needed, as in U+1F600.
  if (!printable) return fmt::format("invalid non-printable character U+{:04X}", static_cast<std::uint32_t>(cp));
  std::string text;
  unicode::append_utf8(text, cp);
  return fmt::format("invalid character '{}' (U+{:04X})", text, static_cast<std::uint32_t>(cp));
}

// Eval adds no implied bracket, so here `enclosure` alone decides the extra depth and the
// outer-pair rule. The tokens are offsets into `text`, so the caller has to keep it to read their
// spelling.
std::expected<std::vector<Token>, SyntaxError> tokenize(std::string_view text, Enclosure enclosure) {
  return Tokenizer(text, enclosure, ExpressionMode::Eval).run();
}

// Bracketed reads the text as if inside a pair, without tokens for that pair; CallWrapper only
// raises the nesting limit by two.
std::expected<std::vector<Token>, SyntaxError> tokenize(std::string_view text, ExpressionMode mode) {
  return Tokenizer(text, Enclosure::none, mode).run();
}

}  // namespace python_syntax
