/*
 * Turns spans of source text into the names and string values they stand for, without evaluating
 * code. A lookup starts from a node: a member access hands its last child to the key lookup or the
 * literal lookup, and the literal lookup strips the delimiters and cooks what is between them. An
 * empty optional means the text alone does not tell the name, and callers here pass it on. The
 * text must be the one the tree's byte offsets were taken from.
 */
#include "javascript_syntax/static_names.h"

#include "unicode/utf8.h"

namespace javascript_syntax {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `count` hex digits at `at`, or the digits of `{...}` when count is 0.
std::optional<char32_t> read_hex(std::string_view body, std::size_t& at, int count) {
  // On success `at` ends just past the last digit or the closing brace. On failure it may have
  // moved part of the way, so a caller must stop reading there.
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
    // Checked after each digit, so the value multiplied by 16 stays within 32 bits however many
    // digits the braces hold. `{110000}` is refused at its sixth digit.
    if (value > 0x10FFFF) return std::nullopt;
    ++at;
    ++digits;
  }
  // Refuses `{}`, which has no digits, and a fixed-length escape that the end of the body cuts
  // short.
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
    // A backslash with nothing after it has no value. Otherwise `at` moves past the first byte of
    // the escaped character.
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
      // CRLF after a backslash is one line end, so its LF goes too.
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
        // `at` is already past the first byte, so only the remaining bytes of a longer character
        // are added: one more for a two-byte character.
        at += decoded.length - 1;
        if (decoded.code_point != 0x2028 && decoded.code_point != 0x2029) put(decoded.code_point);
        break;
      }
    }
  }
  // A high half that ends the body has no later character to flush it.
  if (pending_high != 0) unicode::append_utf8(out, pending_high);
  return out;
}

}  // namespace

std::string identifier_value(std::string_view written) {
  std::string value;
  value.reserve(written.size());
  std::size_t at = 0;
  while (at < written.size()) {
    std::size_t backslash = written.find('\\', at);
    if (backslash == std::string_view::npos) backslash = written.size();
    value.append(written.substr(at, backslash - at));
    at = backslash;
    // Stops when no backslash is left, since `at` is then the size, and also at a lone backslash
    // in last place.
    if (at + 1 >= written.size()) break;
    at += 2;  // `\u`
    auto code_point = read_hex(written, at, at < written.size() && written[at] == '{' ? 0 : 4);
    // A malformed escape ends the loop, and the result is what was decoded before it.
    if (!code_point) break;
    unicode::append_utf8(value, *code_point);
  }
  return value;
}

std::optional<std::string> cooked_value(const Tree& tree, std::string_view text, std::uint32_t literal) {
  if (literal == kNone) return std::nullopt;
  const Node& node = tree[literal];
  std::string_view written = text.substr(node.start, node.end - node.start);
  // Both delimiters need a byte each; with fewer, the `size() - 2` below would wrap around.
  if (written.size() < 2) return std::nullopt;
  if (node.kind == NodeKind::string_literal) {
    std::string_view body = written.substr(1, written.size() - 2);
    // Without escapes the characters between the quotes are already the value. Templates do not
    // get this shortcut, because their line ends may need changing even when nothing is escaped.
    if (!node.has(node_flags::escaped)) return std::string(body);
    return cook(body, false);
  }
  if (node.kind != NodeKind::template_literal || tree.has_children(literal)) return std::nullopt;
  return cook(written.substr(1, written.size() - 2), true);
}

std::optional<std::string> static_key_name(const Tree& tree, std::string_view text, std::uint32_t key) {
  if (key == kNone) return std::nullopt;
  const Node& node = tree[key];
  switch (node.kind) {
    case NodeKind::identifier_name: {
      std::string_view written = text.substr(node.start, node.end - node.start);
      if (!node.has(node_flags::escaped)) return std::string(written);
      return identifier_value(written);
    }
    case NodeKind::identifier_reference:
    case NodeKind::binding_identifier: return std::string(tree.name(key));
    case NodeKind::string_literal:
    case NodeKind::template_literal: return cooked_value(tree, text, key);
    case NodeKind::computed_key: {
      std::uint32_t inner = tree.last_child(key);
      if (inner == kNone) return std::nullopt;
      NodeKind kind = tree[inner].kind;
      if (kind != NodeKind::string_literal && kind != NodeKind::template_literal) return std::nullopt;
      return cooked_value(tree, text, inner);
    }
    default: return std::nullopt;
  }
}

std::optional<std::string> static_member_name(const Tree& tree, std::string_view text, std::uint32_t member) {
  if (member == kNone) return std::nullopt;
  const Node& node = tree[member];
  if (node.kind == NodeKind::member_expression) return static_key_name(tree, text, tree.last_child(member));
  // The literal lookup refuses other kinds of node and `kNone`, so `a[b]` gives no name.
  if (node.kind == NodeKind::computed_member_expression) return cooked_value(tree, text, tree.last_child(member));
  return std::nullopt;
}

}  // namespace javascript_syntax
