#pragma once
// ICU loads a locale's data on first use (resource bundles, their parents and aliases, then the
// formatter built on them) along a path far deeper than any of ours between two stack checks. An
// operation that may load data asks for room for that path first, and on a thread too short for
// it refuses as too deep for this thread's stack instead of running out inside ICU.
#include <cstddef>
#include <string>

#include "stack_guard/stack_guard.h"

namespace icu_locale {

// What a first load takes below the call that asks, measured cold (stack painted, one process per
// operation and locale: ar-EG, en and locales of other calendars, scripts and digits) as more
// than the same call takes when refused before ICU: formatters and input parsers at most 13.7
// KiB (date-time input with its calendar and patterns; time-zone names, units and currencies
// need less), a locale's digits and separators 8.2 KiB, a locale identifier's canonical form,
// direction and text catalog 3.3 KiB; in the sanitized debug build 18.9, 11.7 and 3.2 KiB over
// a refusal twice as deep. Each room leaves a fifth or more to spare. The room for digits stays
// below the resolver's margin, which already covers a message's NUMBER.
inline constexpr std::size_t kFormatterDataRoom = stack_guard::kSanitizedFrames ? 40 * 1024 : 20 * 1024;
inline constexpr std::size_t kNumberDataRoom = stack_guard::kSanitizedFrames ? 28 * 1024 : 14 * 1024;
inline constexpr std::size_t kLocaleNameDataRoom = stack_guard::kSanitizedFrames ? 24 * 1024 : 12 * 1024;

// True when the calling thread's stack has less than `room` left for a first load.
inline bool lacks_room_to_load(std::size_t room) noexcept { return stack_guard::lacks_room(room); }

// The reason a refusal for want of that room gives.
inline std::string load_too_deep_reason() {
  return "loading locale data is " + std::string(stack_guard::kTooDeepForStack);
}

}  // namespace icu_locale
