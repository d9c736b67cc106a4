/*
 * Decodes identifiers as written in the source into the names they stand for, and answers
 * questions about reserved words and line breaks. identifier_value copies plain ASCII directly and
 * otherwise goes through the text one code point at a time, resolving escapes and checking each
 * against the Unicode identifier properties from ICU.
 */
#include "javascript_syntax/identifier_names.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "javascript_syntax/literal_checks.h"
#include "unicode/utf8.h"

namespace javascript_syntax {
namespace {

// Reserved words of strict module code: the keywords, the literals, the future reserved words
// of strict code, and `await` (reserved in modules). Sorted, for a binary search.
constexpr std::string_view kReservedWords[] = {
    "await",      "break",     "case",    "catch",     "class",   "const",   "continue", "debugger",
    "default",    "delete",    "do",      "else",      "enum",    "export",  "extends",  "false",
    "finally",    "for",       "function", "if",       "implements", "import", "in",     "instanceof",
    "interface",  "let",       "new",     "null",      "package", "private", "protected", "public",
    "return",     "static",    "super",   "switch",    "this",    "throw",   "true",     "try",
    "typeof",     "var",       "void",    "while",     "with",    "yield",
};

// These two joiners may stand inside a name but not begin it, so only may_continue accepts them.
constexpr char32_t kZwnj = 0x200C;
constexpr char32_t kZwj = 0x200D;

bool is_hex(char c) { return hex_digit(c) >= 0; }

bool may_start(char32_t c) { return c == '$' || c == '_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_START); }

// `_` needs no case of its own here, because it has the ID_Continue property; it lacks ID_Start,
// so may_start names it.
bool may_continue(char32_t c) {
  return c == '$' || c == kZwnj || c == kZwj || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ID_CONTINUE);
}

// Reads `\u....` or `\u{...}` at `offset` (the backslash). Returns the code point and moves
// `offset` past it, or returns false for a malformed escape.
bool read_escape(std::string_view text, std::size_t& offset, char32_t& out) {
  if (offset + 1 >= text.size() || text[offset + 1] != 'u') return false;
  std::size_t at = offset + 2;
  std::uint32_t value = 0;
  if (at < text.size() && text[at] == '{') {
    ++at;
    std::size_t digits = 0;
    while (at < text.size() && is_hex(text[at])) {
      value = value * 16 + static_cast<std::uint32_t>(hex_digit(text[at]));
      // Checked after every digit, so a long run of digits cannot overflow `value`; leading zeros
      // are accepted in any number.
      if (value > 0x10FFFF) return false;
      ++at;
      ++digits;
    }
    if (digits == 0 || at >= text.size() || text[at] != '}') return false;
    ++at;
  } else {
    for (int i = 0; i < 4; ++i, ++at) {
      if (at >= text.size() || !is_hex(text[at])) return false;
      value = value * 16 + static_cast<std::uint32_t>(hex_digit(text[at]));
    }
  }
  // Set only on success: a malformed escape leaves the caller's offset at the backslash.
  offset = at;
  out = value;
  return true;
}

}  // namespace

bool is_plain_ascii(std::string_view written) {
  return std::all_of(written.begin(), written.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; });
}

IdentifierValue identifier_value(std::string_view written) {
  IdentifierValue value;
  if (is_plain_ascii(written)) {  // the grammar's lexer only takes well-formed ASCII identifiers
    value.name.assign(written);
    return value;
  }
  value.name.reserve(written.size());
  std::size_t offset = 0;
  bool first = true;
  while (offset < written.size()) {
    char32_t c;
    if (written[offset] == '\\') {
      value.escaped = true;
      if (!read_escape(written, offset, c)) {
        value.valid = false;
        return value;
      }
    } else {
      auto decoded = unicode::decode_at(written, offset);
      c = decoded.code_point;
      offset += decoded.length;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      value.valid = false;
      return value;
    }
    // A character that is not allowed marks the value invalid but decoding goes on, so `name`
    // still receives the whole text.
    if (!(first ? may_start(c) : may_continue(c))) value.valid = false;
    unicode::append_utf8(value.name, c);
    first = false;
  }
  return value;
}

static_assert(std::is_sorted(std::begin(kReservedWords), std::end(kReservedWords)));

// Compares the bytes given, so a word written with escapes matches only after identifier_value has
// decoded it.
bool is_reserved_word(std::string_view name) {
  return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), name);
}

bool has_line_terminator(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') return true;
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
    if (text[i] == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
        (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
      return true;
    }
  }
  return false;
}

}  // namespace javascript_syntax
