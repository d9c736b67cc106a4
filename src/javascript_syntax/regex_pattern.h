#pragma once
#include <string_view>

namespace javascript_syntax {

// A regular expression literal's pattern (the UTF-8 text between its slashes) follows the
// pattern grammar under `flags`, which are well formed: the web's lenient reading without `u` or
// `v`, the strict one with `u`, and with `v` the set notation of character classes.
bool is_valid_regex_pattern(std::string_view pattern, std::string_view flags);

}  // namespace javascript_syntax
