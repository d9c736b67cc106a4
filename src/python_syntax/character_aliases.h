#pragma once
#include <optional>
#include <string_view>

namespace python_syntax {

// The character that a name alias of Unicode's NameAliases.txt stands for (control names and
// abbreviations such as LINE FEED and LF, corrections, alternates, figments), as \N{...}
// accepts them; `name` in upper case.
std::optional<char32_t> character_alias(std::string_view name);

}  // namespace python_syntax
