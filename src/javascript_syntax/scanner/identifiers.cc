// Names: identifiers, keywords and private names. An ASCII name is read byte by byte and looked
// up among the keywords by its length and end bytes; a name holding `\u` escapes or non-ASCII
// characters takes the slow path, which checks every character against the Unicode tables.
#include <array>
#include <string>

#include "javascript_syntax/scanner/scanner.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace javascript_syntax {
namespace {

struct Keyword {
  std::string_view text;
  TokenKind kind;
};

constexpr Keyword kKeywords[] = {
    {"await", TokenKind::kw_await},
    {"break", TokenKind::kw_break},
    {"case", TokenKind::kw_case},
    {"catch", TokenKind::kw_catch},
    {"class", TokenKind::kw_class},
    {"const", TokenKind::kw_const},
    {"continue", TokenKind::kw_continue},
    {"debugger", TokenKind::kw_debugger},
    {"default", TokenKind::kw_default},
    {"delete", TokenKind::kw_delete},
    {"do", TokenKind::kw_do},
    {"else", TokenKind::kw_else},
    {"enum", TokenKind::kw_enum},
    {"export", TokenKind::kw_export},
    {"extends", TokenKind::kw_extends},
    {"false", TokenKind::kw_false},
    {"finally", TokenKind::kw_finally},
    {"for", TokenKind::kw_for},
    {"function", TokenKind::kw_function},
    {"if", TokenKind::kw_if},
    {"implements", TokenKind::kw_implements},
    {"import", TokenKind::kw_import},
    {"in", TokenKind::kw_in},
    {"instanceof", TokenKind::kw_instanceof},
    {"interface", TokenKind::kw_interface},
    {"let", TokenKind::kw_let},
    {"new", TokenKind::kw_new},
    {"null", TokenKind::kw_null},
    {"package", TokenKind::kw_package},
    {"private", TokenKind::kw_private},
    {"protected", TokenKind::kw_protected},
    {"public", TokenKind::kw_public},
    {"return", TokenKind::kw_return},
    {"static", TokenKind::kw_static},
    {"super", TokenKind::kw_super},
    {"switch", TokenKind::kw_switch},
    {"this", TokenKind::kw_this},
    {"throw", TokenKind::kw_throw},
    {"true", TokenKind::kw_true},
    {"try", TokenKind::kw_try},
    {"typeof", TokenKind::kw_typeof},
    {"var", TokenKind::kw_var},
    {"void", TokenKind::kw_void},
    {"while", TokenKind::kw_while},
    {"with", TokenKind::kw_with},
    {"yield", TokenKind::kw_yield},
    {"as", TokenKind::kw_as},
    {"async", TokenKind::kw_async},
    {"from", TokenKind::kw_from},
    {"get", TokenKind::kw_get},
    {"meta", TokenKind::kw_meta},
    {"of", TokenKind::kw_of},
    {"set", TokenKind::kw_set},
    {"target", TokenKind::kw_target},
};

// The keywords by a hash of a name's length, first two bytes and last byte: read once a name has
// ended, not byte by byte as it is scanned. The hash is fixed and public, which is safe only
// because this table holds the fixed keywords and nothing from input: a look-up ends within the
// table's longest run. Tables of a parse's own names use the keyed hash. Open addressing with
// linear probing; an empty slot has no text. Only names of 2 to 10 bytes are looked up.
constexpr std::size_t kKeywordSlots = 256;
constexpr std::size_t keyword_hash(std::string_view value) {
  const auto byte = [value](std::size_t at) { return static_cast<std::size_t>(static_cast<unsigned char>(value[at])); };
  return (value.size() * 0x83 ^ byte(0) * 0x2F ^ byte(1) * 0x61 ^ byte(value.size() - 1) * 0x1D) % kKeywordSlots;
}
constexpr auto kKeywordTable = [] {
  std::array<Keyword, kKeywordSlots> table{};
  for (const Keyword& keyword : kKeywords) {
    std::size_t slot = keyword_hash(keyword.text);
    while (!table[slot].text.empty()) slot = (slot + 1) % kKeywordSlots;
    table[slot] = keyword;
  }
  return table;
}();

TokenKind keyword_kind(std::string_view value) {
  if (value.size() < 2 || value.size() > 10) return TokenKind::identifier;
  for (std::size_t slot = keyword_hash(value);; slot = (slot + 1) % kKeywordSlots) {
    const Keyword& keyword = kKeywordTable[slot];
    if (keyword.text.empty()) return TokenKind::identifier;
    if (keyword.text == value) return keyword.kind;
  }
}

// ASCII bytes: 1 may begin a name, 2 may continue one.
constexpr auto kAsciiName = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = 3;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = 3;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = 2;
  table['$'] = 3;
  table['_'] = 3;
  return table;
}();

// ID_Start and ID_Continue hold a few characters more than XID_Start and XID_Continue, whose
// tables the unicode library keeps: those that normalisation form KC turns into something that
// is not a name on its own.
constexpr char32_t kStartBeyondXid[] = {0x037A, 0x0E33, 0x0EB3, 0x309B, 0x309C, 0xFC5E, 0xFC5F, 0xFC60,
                                        0xFC61, 0xFC62, 0xFC63, 0xFDFA, 0xFDFB, 0xFE70, 0xFE72, 0xFE74,
                                        0xFE76, 0xFE78, 0xFE7A, 0xFE7C, 0xFE7E, 0xFF9E, 0xFF9F};
constexpr char32_t kPartBeyondXid[] = {0x037A, 0x309B, 0x309C, 0xFC5E, 0xFC5F, 0xFC60, 0xFC61,
                                       0xFC62, 0xFC63, 0xFDFA, 0xFDFB, 0xFE70, 0xFE72, 0xFE74,
                                       0xFE76, 0xFE78, 0xFE7A, 0xFE7C, 0xFE7E};

template <std::size_t N>
bool listed(const char32_t (&list)[N], char32_t c) {
  for (char32_t entry : list) {
    if (entry == c) return true;
  }
  return false;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// `\uXXXX` or `\u{X...}` at `at` (the backslash): the code point, with `at` moved past it; or
// nothing for a malformed escape or a value beyond U+10FFFF.
bool read_name_escape(const char*& at, const char* end, char32_t& out) {
  const char* p = at + 1;
  if (p >= end || *p != 'u') return false;
  ++p;
  std::uint32_t value = 0;
  if (p < end && *p == '{') {
    ++p;
    int digits = 0;
    for (; p < end && hex_value(*p) >= 0; ++p, ++digits) {
      value = value * 16 + static_cast<std::uint32_t>(hex_value(*p));
      if (value > 0x10FFFF) return false;
    }
    if (digits == 0 || p >= end || *p != '}') return false;
    ++p;
  } else {
    for (int i = 0; i < 4; ++i, ++p) {
      if (p >= end || hex_value(*p) < 0) return false;
      value = value * 16 + static_cast<std::uint32_t>(hex_value(*p));
    }
  }
  at = p;
  out = value;
  return true;
}

}  // namespace

bool is_name_start(char32_t c) {
  if (c < 0x80) return (kAsciiName[c] & 1) != 0;
  return unicode::is_xid_start(c) || listed(kStartBeyondXid, c);
}

bool is_name_part(char32_t c) {
  if (c < 0x80) return (kAsciiName[c] & 2) != 0;
  return c == 0x200C || c == 0x200D || unicode::is_xid_continue(c) || listed(kPartBeyondXid, c);
}

bool Scanner::starts_name_at(const char* at) const {
  auto c = static_cast<unsigned char>(*at);
  if (c < 0x80) return (kAsciiName[c] & 1) != 0 || c == '\\';
  unicode::DecodedChar decoded = unicode::decode_at(text(), offset(at));
  return is_name_start(decoded.code_point);
}

std::size_t Scanner::name_part_length(const char* at) const {
  auto c = static_cast<unsigned char>(*at);
  if (c < 0x80) return (kAsciiName[c] & 2) != 0 ? 1 : 0;
  unicode::DecodedChar decoded = unicode::decode_at(text(), offset(at));
  if (decoded.length == 1) return 0;  // not UTF-8
  return is_name_part(decoded.code_point) ? decoded.length : 0;
}

// The fast path: ASCII letters, digits, `$` and `_`.
Token Scanner::scan_name(const char* from) {
  const char* at = from;
  while (at < end_ && (kAsciiName[static_cast<unsigned char>(*at)] & 2) != 0) ++at;
  if (at < end_ && (*at == '\\' || static_cast<unsigned char>(*at) >= 0x80)) {
    return scan_escaped_name(from);
  }
  at_ = at;
  Token token = make(TokenKind::identifier, from);
  std::string_view value(from, static_cast<std::size_t>(at - from));
  token.kind = keyword_kind(value);
  token.word = token.kind;
  return token;
}

// A name with escapes or non-ASCII characters, from its first byte; the value is decoded into
// the scanner's list when it holds an escape (otherwise it is the text as written).
Token Scanner::scan_escaped_name(const char* from) {
  std::string value;
  bool escaped = false;
  bool first = true;
  const char* at = from;
  if (*from == '#') ++at;  // a private name: the `#` is part of its value
  value.append(from, static_cast<std::size_t>(at - from));
  while (at < end_) {
    char32_t c;
    const char* character = at;
    auto byte = static_cast<unsigned char>(*at);
    if (byte == '\\') {
      if (!read_name_escape(at, end_, c)) return fail(Message::invalid_identifier, character, at + 1);
      escaped = true;
      if (!(first ? is_name_start(c) : is_name_part(c))) return fail(Message::invalid_identifier, character, at);
    } else if (byte < 0x80) {
      if ((kAsciiName[byte] & (first ? 1 : 2)) == 0) break;
      c = byte;
      ++at;
    } else {
      unicode::DecodedChar decoded = unicode::decode_at(text(), offset(at));
      c = decoded.code_point;
      bool fits = decoded.length > 1 || c != 0xFFFD ? (first ? is_name_start(c) : is_name_part(c)) : false;
      if (!fits) {
        if (first) return fail(Message::invalid_character, at, at + decoded.length);
        break;
      }
      at += decoded.length;
    }
    unicode::append_utf8(value, c);
    first = false;
  }
  if (first) return fail(*from == '#' ? Message::invalid_private_name : Message::invalid_character, from, at + 1);
  at_ = at;
  Token token = make(*from == '#' ? TokenKind::private_name : TokenKind::identifier, from);
  if (*from != '#') {
    TokenKind word = keyword_kind(value);
    token.word = word;
    if (!escaped) token.kind = word;
  }
  token.escaped = escaped;
  if (escaped) {
    token.decoded = decoded_.add(std::move(value));
  }
  return token;
}

Token Scanner::scan_private_name() {
  const char* from = at_;
  const char* at = at_ + 1;
  if (at >= end_ || !starts_name_at(at)) return fail(Message::invalid_private_name, from, at);
  while (at < end_ && (kAsciiName[static_cast<unsigned char>(*at)] & 2) != 0) ++at;
  if (at < end_ && (*at == '\\' || static_cast<unsigned char>(*at) >= 0x80)) return scan_escaped_name(from);
  at_ = at;
  return make(TokenKind::private_name, from);
}

std::string_view Scanner::name_value(const Token& token) const {
  if (token.escaped) return decoded_[token.decoded];
  return std::string_view(begin_ + token.start, token.end - token.start);
}

}  // namespace javascript_syntax
