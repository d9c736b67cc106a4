#pragma once
#include <cstdint>
#include <string_view>

namespace javascript_syntax {

// What a pattern's check found. Nested classes are read recursively: a thread whose stack cannot
// hold them refuses the pattern, which says nothing of it.
enum class PatternCheck : std::uint8_t { valid, invalid, too_deep_for_stack };

// Whether a regular expression literal's pattern (the UTF-8 text between its slashes) follows
// the pattern grammar under `flags`, which are well formed: the web's lenient reading without `u`
// or `v`, the strict one with `u`, and with `v` the set notation of character classes.
PatternCheck check_regex_pattern(std::string_view pattern, std::string_view flags);

}  // namespace javascript_syntax
