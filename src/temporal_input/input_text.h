#pragma once
// Character rules that the strict-text reader and the segment checks share.
#include <string_view>

#include "temporal_input/temporal_input.h"

namespace temporal_input {

inline constexpr FieldScanError bidi_control_error{ParseState::invalid, "bidi_control"};

// U+202A to U+202E or U+2066 to U+2069 anywhere in `text`: typed input refuses them, while the
// direction marks are dropped instead.
bool has_bidi_control(std::string_view text);

// The separator `separator` at the front of `rest`, and what follows it. A space, U+00A0 and
// U+202F match one another; a text that ends inside the separator is incomplete.
std::expected<std::string_view, FieldScanError> match_separator(std::string_view separator, std::string_view rest);

}  // namespace temporal_input
