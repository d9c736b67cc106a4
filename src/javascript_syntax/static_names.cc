#include "javascript_syntax/static_names.h"

#include "javascript_syntax/identifier_names.h"
#include "javascript_syntax/literal_checks.h"
#include "unicode/utf8.h"

namespace javascript_syntax {
namespace {

// Reads `count` hex digits at `at`, or the digits of `{...}` when count is 0.
std::optional<char32_t> read_hex(std::string_view body, std::size_t& at, int count) {
  std::uint32_t value = 0;
  bool braced = count == 0;
  if (braced) {
    if (at >= body.size() || body[at] != '{') return std::nullopt;
    ++at;
  }
  int digits = 0;
  while (at < body.size() && (braced ? body[at] != '}' : digits < count)) {
    int digit = hex_digit(body[at]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
    if (value > 0x10FFFF) return std::nullopt;
    ++at;
    ++digits;
  }
  if (digits == 0 || (!braced && digits != count)) return std::nullopt;
  if (braced) {
    if (at >= body.size()) return std::nullopt;
    ++at;
  }
  return value;
}

// Cooks the characters between the quotes or backticks. `template_text` turns CR and CRLF into
// LF; a line continuation adds nothing.
std::optional<std::string> cook(std::string_view body, bool template_text) {
  std::string out;
  out.reserve(body.size());
  std::size_t at = 0;
  char32_t pending_high = 0;  // a high surrogate escape waiting for its low half
  auto put = [&](char32_t c) {
    if (pending_high != 0) {
      if (c >= 0xDC00 && c <= 0xDFFF) {
        unicode::append_utf8(out, 0x10000 + ((pending_high - 0xD800) << 10) + (c - 0xDC00));
        pending_high = 0;
        return;
      }
      unicode::append_utf8(out, pending_high);
      pending_high = 0;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      pending_high = c;
      return;
    }
    unicode::append_utf8(out, c);
  };
  while (at < body.size()) {
    char c = body[at];
    if (c == '\r' && template_text) {
      put('\n');
      at += at + 1 < body.size() && body[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (c != '\\') {
      auto decoded = unicode::decode_at(body, at);
      put(decoded.code_point);
      at += decoded.length;
      continue;
    }
    if (++at >= body.size()) return std::nullopt;
    char e = body[at++];
    switch (e) {
      case 'n': put('\n'); break;
      case 't': put('\t'); break;
      case 'r': put('\r'); break;
      case 'b': put('\b'); break;
      case 'f': put('\f'); break;
      case 'v': put('\v'); break;
      case '0': put(0); break;
      case '\r':
        if (at < body.size() && body[at] == '\n') ++at;
        break;
      case '\n': break;
      case 'x': {
        auto value = read_hex(body, at, 2);
        if (!value) return std::nullopt;
        put(*value);
        break;
      }
      case 'u': {
        auto value = read_hex(body, at, at < body.size() && body[at] == '{' ? 0 : 4);
        if (!value) return std::nullopt;
        put(*value);
        break;
      }
      default: {
        // U+2028 and U+2029 after a backslash continue the line; any other character is itself.
        auto decoded = unicode::decode_at(body, at - 1);
        at += decoded.length - 1;
        if (decoded.code_point != 0x2028 && decoded.code_point != 0x2029) put(decoded.code_point);
        break;
      }
    }
  }
  if (pending_high != 0) unicode::append_utf8(out, pending_high);
  return out;
}

}  // namespace

std::optional<std::string> cooked_value(const SyntaxTree& tree, std::string_view text, std::uint32_t literal) {
  if (literal == kNone) return std::nullopt;
  const Node& node = tree[literal];
  std::string_view written = text_of(text, node);
  if (written.size() < 2) return std::nullopt;
  if (node.kind == Kind::string) return cook(written.substr(1, written.size() - 2), false);
  if (node.kind != Kind::template_string) return std::nullopt;
  if (tree.child_of_kind(literal, Kind::template_substitution) != kNone) return std::nullopt;
  return cook(written.substr(1, written.size() - 2), true);
}

std::optional<std::string> static_key_name(const SyntaxTree& tree, std::string_view text, std::uint32_t key) {
  if (key == kNone) return std::nullopt;
  switch (tree[key].kind) {
    case Kind::property_identifier:
    case Kind::identifier:
    case Kind::shorthand_property_identifier:
    case Kind::shorthand_property_identifier_pattern: return identifier_value(text_of(text, tree[key])).name;
    case Kind::string:
    case Kind::template_string: return cooked_value(tree, text, key);
    case Kind::computed_property_name: {
      std::uint32_t inner = tree.first_named_child(key);
      if (inner == kNone || (tree[inner].kind != Kind::string && tree[inner].kind != Kind::template_string)) {
        return std::nullopt;
      }
      return cooked_value(tree, text, inner);
    }
    default: return std::nullopt;
  }
}

std::optional<std::string> static_member_name(const SyntaxTree& tree, std::string_view text, std::uint32_t member) {
  if (member == kNone) return std::nullopt;
  if (tree[member].kind == Kind::member_expression) {
    std::uint32_t property = tree.child(member, Field::property);
    if (property == kNone || tree[property].kind != Kind::property_identifier) return std::nullopt;
    return identifier_value(text_of(text, tree[property])).name;
  }
  if (tree[member].kind == Kind::subscript_expression) return cooked_value(tree, text, tree.child(member, Field::index));
  return std::nullopt;
}

}  // namespace javascript_syntax
