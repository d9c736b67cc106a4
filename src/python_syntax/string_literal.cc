/*
 * Works out how a Python string literal is written and what value it holds. read_string_shape
 * finds the opening quote and has read_string_prefix judge the letters before it;
 * decode_literal_text then runs a LiteralDecoder over text from inside the quotes. The decoder
 * moves one offset through that text and appends to the caller's string as it goes. The first
 * error ends the walk, and what was decoded before it stays in the caller's string.
 */
#include "python_syntax/string_literal.h"

#include <unicode/uchar.h>


#include "python_syntax/character_aliases.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace python_syntax {
namespace {

// A character name of \N{...}: a Unicode name or a name alias, in any case.
std::optional<char32_t> lookup_character_name(std::string_view name) {
  constexpr std::size_t kLongestName = 256;
  if (name.empty() || name.size() > kLongestName) return std::nullopt;
  std::string upper(name);
  for (char& c : upper) {
    // Changes ASCII letters alone, so the result does not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  UErrorCode status = U_ZERO_ERROR;
  const UChar32 found = u_charFromName(U_UNICODE_CHAR_NAME, upper.c_str(), &status);
  if (U_SUCCESS(status) && found >= 0) return static_cast<char32_t>(found);
  // Control characters such as LINE FEED have no Unicode name, only aliases, so a miss in ICU does
  // not settle the matter yet.
  return character_alias(upper);
}

// Decodes one piece of literal text in a single run(). It keeps references to the output and the
// prefix and a view of the body, so all three must outlive it.
class LiteralDecoder {
 public:
  LiteralDecoder(std::string& out, std::string_view body, std::uint32_t body_start, const StringPrefix& prefix,
                 bool doubled_braces)
      : out_(out), body_(body), body_start_(body_start), prefix_(prefix), doubled_braces_(doubled_braces) {}

  std::optional<SyntaxError> run() {
    while (at_ < body_.size() && !error_) {
      const char c = body_[at_];
      if (c == '\r') {
        out_.push_back('\n');
        // CR LF is stepped over as a pair; otherwise its LF would be appended as a second line
        // break.
        at_ += (at_ + 1 < body_.size() && body_[at_ + 1] == '\n') ? 2 : 1;
      } else if (prefix_.bytes && static_cast<unsigned char>(c) >= 0x80) {
        // The range covers the whole character, not just its first byte: an é at offset 3 is
        // reported as 3 to 5.
        fail("bytes can only contain ASCII literal characters", at_, at_ + unicode::decode_at(body_, at_).length);
      } else if (doubled_braces_ && (c == '{' || c == '}')) {
        out_.push_back(c);
        at_ += 2;  // the lexer let only doubled braces through
      } else if (c == '\\' && !prefix_.raw) {
        escape();
      } else {
        out_.push_back(c);
        ++at_;
      }
    }
    return std::move(error_);
  }

 private:
  void fail(std::string description, std::size_t from, std::size_t to) {
    // Offsets count from the start of the body, so body_start_ is added to place the range in the
    // parsed text.
    error_ = SyntaxError{std::move(description),
                         {body_start_ + static_cast<std::uint32_t>(from), body_start_ + static_cast<std::uint32_t>(to)}};
  }

  void append_code_point(char32_t value) {
    if (prefix_.bytes) {
      // An octal escape can exceed a byte, and the mask keeps its low eight bits: \777 is 0x1FF
      // and gives 0xFF. In a str it stays U+01FF.
      out_.push_back(static_cast<char>(value & 0xFF));
    } else {
      unicode::append_utf8(out_, value);
    }
  }

  // Expects at_ on the backslash. `start` remembers that place for error ranges and for backing
  // up.
  void escape() {
    const std::size_t start = at_;
    if (at_ + 1 >= body_.size()) {  // a backslash right before a replacement field
      out_.push_back('\\');
      ++at_;
      return;
    }
    const char e = body_[at_ + 1];
    at_ += 2;
    switch (e) {
      // A backslash before a line break joins the lines, so neither character reaches the value.
      case '\n': return;
      case '\r':
        if (at_ < body_.size() && body_[at_] == '\n') ++at_;
        return;
      case '\\': case '\'': case '"': out_.push_back(e); return;
      case 'a': out_.push_back('\a'); return;
      case 'b': out_.push_back('\b'); return;
      case 'f': out_.push_back('\f'); return;
      case 'n': out_.push_back('\n'); return;
      case 'r': out_.push_back('\r'); return;
      case 't': out_.push_back('\t'); return;
      case 'v': out_.push_back('\v'); return;
      case 'x': return hex_escape(start, 2, "truncated \\xXX escape");
      default: break;
    }
    if (e >= '0' && e <= '7') {
      char32_t value = static_cast<char32_t>(e - '0');
      // Takes at most three digits in total: \1234 gives 1, 10, then 83, which is "S", and the 4
      // is left as ordinary text.
      for (int more = 0; more < 2 && at_ < body_.size() && body_[at_] >= '0' && body_[at_] <= '7'; ++more) {
        value = value * 8 + static_cast<char32_t>(body_[at_++] - '0');
      }
      append_code_point(value);
      return;
    }
    if (!prefix_.bytes && e == 'u') return hex_escape(start, 4, "truncated \\uXXXX escape");
    if (!prefix_.bytes && e == 'U') return hex_escape(start, 8, "truncated \\UXXXXXXXX escape");
    if (!prefix_.bytes && e == 'N') return named_escape(start);
    // Not an escape: the backslash stays, and the next character is read as usual.
    out_.push_back('\\');
    // Backing up to just after the backslash lets run() apply its own checks to the next
    // character: `\{{` in an f-string still yields one brace, and a non-ASCII character in bytes
    // is still refused.
    at_ = start + 1;
  }

  // Expects at_ on the first digit and needs exactly `digits` of them.
  void hex_escape(std::size_t start, std::size_t digits, const char* truncated) {
    const std::optional<char32_t> value = unicode::read_ascii_hex(body_, at_, digits);
    if (!value) {
      // The error range ends after the last valid digit: for \x4g it covers \x4.
      std::size_t end = at_;
      while (end < body_.size() && end < at_ + digits && unicode::ascii_hex_value(body_[end]) >= 0) ++end;
      return fail(truncated, start, end);
    }
    at_ += digits;
    // Only the eight-digit form can get past this limit, as four digits reach 0xFFFF at most.
    if (*value > 0x10FFFF) return fail("illegal Unicode character", start, at_);
    append_code_point(*value);
  }

  void named_escape(std::size_t start) {
    const std::size_t close = body_.find('}', at_);
    // The bounds test comes before the index, since the text may end right after \N. The last test
    // refuses an empty name, \N{}.
    if (at_ >= body_.size() || body_[at_] != '{' || close == std::string_view::npos || close == at_ + 1) {
      return fail("malformed \\N character escape", start, at_);
    }
    const std::optional<char32_t> value = lookup_character_name(body_.substr(at_ + 1, close - at_ - 1));
    // Moved before the check so that the error range takes in the closing brace.
    at_ = close + 1;
    if (!value) return fail("unknown Unicode character name", start, at_);
    unicode::append_utf8(out_, *value);
  }

  std::string& out_;
  std::string_view body_;
  std::uint32_t body_start_;
  const StringPrefix& prefix_;
  bool doubled_braces_;
  std::size_t at_ = 0;
  std::optional<SyntaxError> error_;
};

}  // namespace

// No letters at all is a valid prefix with every flag off.
std::optional<StringPrefix> read_string_prefix(std::string_view letters) {
  StringPrefix prefix;
  if (letters.size() > 2) return std::nullopt;
  for (const char letter : letters) {
    bool* flag = nullptr;
    switch (letter) {
      case 'r': case 'R': flag = &prefix.raw; break;
      case 'b': case 'B': flag = &prefix.bytes; break;
      case 'u': case 'U': flag = &prefix.unicode; break;
      case 'f': case 'F': flag = &prefix.format; break;
      case 't': case 'T': flag = &prefix.template_; break;
      default: return std::nullopt;
    }
    // A repeated letter is refused in either case, such as "rR".
    if (*flag) return std::nullopt;
    *flag = true;
  }
  // The four kinds exclude each other, while raw combines with any of them except u: "Rb" passes,
  // "bf" and "ur" do not.
  const int kinds = prefix.bytes + prefix.unicode + prefix.format + prefix.template_;
  if (kinds > 1 || (prefix.unicode && prefix.raw)) return std::nullopt;
  return prefix;
}

StringShape read_string_shape(std::string_view token_text) {
  StringShape shape;
  while (shape.prefix_length < token_text.size() && token_text[shape.prefix_length] != '\'' &&
         token_text[shape.prefix_length] != '"') {
    ++shape.prefix_length;
  }
  // Letters that form no valid prefix are treated as a plain one, though prefix_length still
  // counts them.
  shape.prefix = read_string_prefix(token_text.substr(0, shape.prefix_length)).value_or(StringPrefix{});
  if (shape.prefix_length < token_text.size()) shape.quote = token_text[shape.prefix_length];
  // The length test guards both index reads and keeps the empty string '' from counting as triple:
  // its two characters are fewer than three.
  shape.triple = token_text.size() >= shape.prefix_length + 3 && token_text[shape.prefix_length + 1] == shape.quote &&
                 token_text[shape.prefix_length + 2] == shape.quote;
  return shape;
}

std::optional<SyntaxError> decode_literal_text(std::string& out, std::string_view body, std::uint32_t body_start,
                                               const StringPrefix& prefix, bool doubled_braces) {
  return LiteralDecoder(out, body, body_start, prefix, doubled_braces).run();
}

}  // namespace python_syntax
