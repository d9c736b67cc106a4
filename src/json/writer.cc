#include "json/writer.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace json {
namespace {

// The escape of each byte below U+0020 and of the two characters that need one; 0 for bytes
// copied as they are. 'u' marks the \u00xx form.
constexpr std::array<char, 256> kEscapes = [] {
  std::array<char, 256> escapes{};
  for (int byte = 0; byte < 0x20; ++byte) escapes[byte] = 'u';
  escapes['\b'] = 'b';
  escapes['\t'] = 't';
  escapes['\n'] = 'n';
  escapes['\f'] = 'f';
  escapes['\r'] = 'r';
  escapes['"'] = '"';
  escapes['\\'] = '\\';
  return escapes;
}();

// The length of the prefix of `text` that needs no escape, eight bytes at a time: a byte below
// U+0020, a quotation mark or a backslash ends it. Most text written is such a run throughout.
std::size_t plain_prefix(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    // Whether any byte is below 0x20, or zero in `quote` or `backslash`: exact for the word as a
    // whole (a borrow can mark a later byte, never a word without such a byte).
    const std::uint64_t found =
        (((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash)) &
        kHighBits;
    if (found != 0) break;
  }
  while (i < text.size() && kEscapes[static_cast<unsigned char>(text[i])] == 0) ++i;
  return i;
}

// Appends `"text"` with `before` ahead of it and `after` behind it (0 for none).
void append_plain_quoted(std::string& out, char before, std::string_view text, char after) {
  const char head[] = {before, '"'};
  out.append(before != 0 ? head : head + 1, before != 0 ? 2 : 1);
  out.append(text);
  const char tail[] = {'"', after};
  out.append(tail, after != 0 ? 2 : 1);
}

// Appends the escape of `byte`, one of those kEscapes marks.
void append_escape(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789abcdef";
  const char escape = kEscapes[byte];
  out.push_back('\\');
  if (escape == 'u') {
    out += "u00";
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  } else {
    out.push_back(escape);
  }
}

// The escape of `text` whose first `plain` bytes need none.
void append_escaped(std::string& out, std::string_view text, std::size_t plain) {
  std::size_t at = 0;
  while (true) {
    out.append(text.data() + at, plain);
    at += plain;
    if (at == text.size()) break;
    append_escape(out, static_cast<unsigned char>(text[at]));
    ++at;
    plain = plain_prefix(text.substr(at));
  }
}

}  // namespace

void write_string(std::string& out, std::string_view text) {
  const std::size_t plain = plain_prefix(text);
  if (plain == text.size()) {
    append_plain_quoted(out, 0, text, 0);
  } else {
    out.push_back('"');
    append_escaped(out, text, plain);
    out.push_back('"');
  }
}

void write_string_part(std::string& out, std::string_view text) { append_escaped(out, text, plain_prefix(text)); }

void write_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void write_null(std::string& out) { out += "null"; }

std::string& ObjectWriter::member(std::string_view key) {
  const char separator = first_ ? 0 : ',';
  first_ = false;
  if (plain_prefix(key) == key.size()) {
    append_plain_quoted(out_, separator, key, ':');
  } else {
    if (separator != 0) out_.push_back(separator);
    write_string(out_, key);
    out_.push_back(':');
  }
  return out_;
}

std::string& ArrayWriter::element() {
  if (!first_) out_.push_back(',');
  first_ = false;
  return out_;
}

}  // namespace json
