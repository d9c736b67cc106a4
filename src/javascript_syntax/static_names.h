#pragma once
// Names known without evaluating anything: property keys and member accesses, and the cooked
// values of string and template literals. A cooked value holding a lone surrogate (`"\uD800"`)
// carries it as WTF-8: the three bytes UTF-8 would give the code point.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "javascript_syntax/tree.h"

namespace javascript_syntax {

// An identifier key (escapes decoded), a string literal, a substitution-free template, or one
// of these in brackets (`["init"]`). Number keys, other computed keys and private names have none.
std::optional<std::string> static_key_name(const Tree& tree, std::string_view text, std::uint32_t key);

// `a.name` and `a["name"]` (or a substitution-free template in brackets); `a.#x` has none.
std::optional<std::string> static_member_name(const Tree& tree, std::string_view text, std::uint32_t member);

// The value of a string literal, or of a template literal without substitutions (its CR and
// CRLF line ends read as LF); none for a template with substitutions.
std::optional<std::string> cooked_value(const Tree& tree, std::string_view text, std::uint32_t literal);

// The value of a name as written: `\uXXXX` and `\u{...}` escapes decoded. The scanner has
// checked it.
std::string identifier_value(std::string_view written);

}  // namespace javascript_syntax
