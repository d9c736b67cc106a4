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
// operation and locale, ar-EG, en and six locales of other calendars and scripts), with room to
// spare. Formatters and input parsers: at most 14.8 KiB in the optimised build (date-time input
// with its calendar and patterns; time-zone names, units and currencies need less), 29 KiB in
// the sanitized debug build. A locale identifier's canonical form and direction, and a text
// catalog's locale: at most 3.3 KiB, 13 KiB sanitized.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ICU_LOCALE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ICU_LOCALE_SANITIZED 1
#endif
#endif
#ifdef ICU_LOCALE_SANITIZED
inline constexpr std::size_t kFormatterDataRoom = 40 * 1024;
inline constexpr std::size_t kLocaleNameDataRoom = 20 * 1024;
#else
inline constexpr std::size_t kFormatterDataRoom = 20 * 1024;
inline constexpr std::size_t kLocaleNameDataRoom = 8 * 1024;
#endif
#undef ICU_LOCALE_SANITIZED

// True when the calling thread's stack has less than `room` left for a first load.
inline bool lacks_room_to_load(std::size_t room) noexcept { return stack_guard::lacks_room(room); }

// The reason a refusal for want of that room gives.
inline std::string load_too_deep_reason() {
  return "loading locale data is " + std::string(stack_guard::kTooDeepForStack);
}

}  // namespace icu_locale
