#pragma once
// ICU loads a locale's data on first use (resource bundles, their parents and aliases, then the
// formatter built on them) along a path far deeper than any of ours between two stack checks. An
// operation asks for room for that path where ICU may load or build: where a cache of ours misses
// and ICU is about to build what it keeps, and where ICU is asked for data no cache of ours holds.
// On a thread too short for it, it refuses as too deep for this thread's stack instead of running
// out inside ICU. A call whose data is cached asks nothing: it needs no more than its entry room.
#include <cstddef>
#include <expected>
#include <string>

#include "stack_guard/stack_guard.h"

namespace icu_locale {

// What a first load takes below the call that asks, measured cold (stack painted, one process per
// operation and locale: ar-EG, en and locales of other calendars, scripts and digits) as more
// than the same call takes when refused before ICU: formatters and input parsers at most 13.7
// KiB (date-time input with its calendar and patterns; plural rules, time-zone names, units and
// currencies need less), a locale's digits and separators 8.2 KiB; in the sanitized debug build
// 18.9 and 11.7 KiB over a refusal twice as deep. Each room leaves a fifth or more to spare. The
// room for digits stays below the resolver's margin, which already covers a message's NUMBER.
inline constexpr std::size_t kFormatterDataRoom = stack_guard::kSanitizedFrames ? 40 * 1024 : 20 * 1024;
inline constexpr std::size_t kNumberDataRoom = stack_guard::kSanitizedFrames ? 28 * 1024 : 14 * 1024;

// What reading a locale text takes below the caller of the read, the tables of ICU's tag reader
// (aliases, keywords, time-zone types, numbering systems) loaded on their first use: measured cold
// over tags of every extension, alias and refusal, at most 8.5 KiB, 15.3 KiB in the sanitized
// debug build (4 and 11 KiB for a text refused before ICU). The room is small enough that in the
// optimised build every call whose data is cached reaches its read with as much left, so there a
// text ICU refuses is refused as invalid wherever the call answers; the sanitized entry room
// leaves less.
inline constexpr std::size_t kLocaleTextRoom = stack_guard::kSanitizedFrames ? 19 * 1024 : 10 * 1024;

// True when the calling thread's stack has less than `room` left for a first load.
inline bool lacks_room_to_load(std::size_t room) noexcept { return stack_guard::lacks_room(room); }

// The reason a refusal for want of that room gives.
inline std::string load_too_deep_reason() {
  return "loading locale data is " + std::string(stack_guard::kTooDeepForStack);
}

// Why what ICU was to build could not be had: ICU's error text, or, marked `for_stack`, the
// refusal for want of room to load it (load_too_deep_reason()), which is no verdict on the locale.
struct LoadFailure {
  std::string reason;
  bool for_stack = false;
};

// Nothing when the calling thread has `room` left for a first load, else that reason: for a
// builder whose failures are ICU's error texts.
inline std::expected<void, std::string> room_to_load(std::size_t room) {
  if (!lacks_room_to_load(room)) [[likely]] return {};
  return std::unexpected(load_too_deep_reason());
}

}  // namespace icu_locale
