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
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ICU_LOCALE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ICU_LOCALE_SANITIZED 1
#endif
#endif
#ifdef ICU_LOCALE_SANITIZED
inline constexpr std::size_t kFormatterDataRoom = 40 * 1024;
inline constexpr std::size_t kNumberDataRoom = 28 * 1024;
inline constexpr std::size_t kLocaleNameDataRoom = 24 * 1024;
#else
inline constexpr std::size_t kFormatterDataRoom = 20 * 1024;
inline constexpr std::size_t kNumberDataRoom = 14 * 1024;
inline constexpr std::size_t kLocaleNameDataRoom = 12 * 1024;
#endif
#undef ICU_LOCALE_SANITIZED

// True when the calling thread's stack has less than `room` left for a first load.
inline bool lacks_room_to_load(std::size_t room) noexcept { return stack_guard::lacks_room(room); }

// The reason a refusal for want of that room gives.
inline std::string load_too_deep_reason() {
  return "loading locale data is " + std::string(stack_guard::kTooDeepForStack);
}

}  // namespace icu_locale
