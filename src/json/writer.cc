#include "json/writer.h"

#include <array>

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

}  // namespace

void write_string(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char escape = kEscapes[byte];
    if (escape == 0) continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    out.push_back('\\');
    if (escape == 'u') {
      out += "u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    } else {
      out.push_back(escape);
    }
  }
  out.append(text.data() + run, text.size() - run);
  out.push_back('"');
}

void write_bool(std::string& out, bool value) { out += value ? "true" : "false"; }

void write_null(std::string& out) { out += "null"; }

std::string& ObjectWriter::member(std::string_view key) {
  if (!first_) out_.push_back(',');
  first_ = false;
  write_string(out_, key);
  out_.push_back(':');
  return out_;
}

std::string& ArrayWriter::element() {
  if (!first_) out_.push_back(',');
  first_ = false;
  return out_;
}

}  // namespace json
