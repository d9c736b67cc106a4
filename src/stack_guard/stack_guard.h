#pragma once
// Recursion on the caller's stack, bounded by what is left of it. Depth limits are sized for the
// main thread's 8 MiB; a worker thread may have 32 KiB. Each recursive path asks exhausted()
// before it goes one level deeper and refuses the input when it says so: as too deep for this
// thread's stack (kTooDeepForStack), not as nested past a depth limit it may not have reached.
// That refusal is a kind of its own in each library's error, never a verdict on the input.
//
// Every stretch of frames a call takes between two checks, the refusal's own path included, fits
// in what the earlier check guaranteed: the entry from Python guarantees kEntryRoom, every other
// check the thread's margin. Where a front end takes many frames before its first recursive step
// (the template parser, the Python parser before its tokenizer, the formatter's passes, and the
// formatter's calls before the frames of their verification), it asks exhausted() on entry too.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace stack_guard {

// What must stay free below a recursive step or a front end's entry that goes on: the deepest
// frames taken between two checks, with what a leaf calls (allocation, ICU, formatting).
// kLeastMargin holds that need as measured on the deepest steps (at most 9.3 KiB in the optimised
// build, a resolver step into ICU's number formatting, and 18 KiB in the sanitized debug build),
// with room to spare; kMargin is kept where a stack has room for what was not measured. From a
// front end's entry to the next check, on a stack painted below each check and read at the next
// (and at each allocation), for small pages of loops, conditions, comments, script and style
// bodies, components with fills and slots, and Python with f-strings, lambdas and comprehensions:
// at most 9.8 KiB optimised (the formatter's passes down to the Python parser's allocations) and
// 35 KiB sanitized (the template parser down to the Python parser's entry). Their refusals, run
// under every depth of Python frames on threads of 32 to 128 KiB and on small main threads, fit too.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define STACK_GUARD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define STACK_GUARD_SANITIZED 1
#endif
#endif
#ifdef STACK_GUARD_SANITIZED
// Sanitized builds take several times the stack per frame: room asked for is scaled for them.
inline constexpr bool kSanitizedFrames = true;
#else
inline constexpr bool kSanitizedFrames = false;
#endif
#undef STACK_GUARD_SANITIZED
inline constexpr std::size_t kMargin = kSanitizedFrames ? 256 * 1024 : 64 * 1024;
inline constexpr std::size_t kLeastMargin = kSanitizedFrames ? 48 * 1024 : 16 * 1024;

// The margin kept on a stack of `stack_size` bytes: a quarter of it, within the two bounds, so
// that a call needing little stack still runs on a thread of 64 KiB.
constexpr std::size_t margin_for(std::size_t stack_size) {
  return std::clamp(stack_size / 4, kLeastMargin, kMargin);
}

// How a refusal by the guard is worded, after what it refuses ("expression is ...").
inline constexpr std::string_view kTooDeepForStack = "too deep for this thread's stack";

namespace detail {

// The lowest address of the calling thread's stack; 0 until found, kUnknownBound when the thread's
// stack could not be found (then only the depth limits bound recursion). Trivially destructible,
// so nothing runs at thread or interpreter exit; a forked child keeps its thread's stack and the value.
// Initial-exec: read at a fixed offset from the thread pointer instead of through __tls_get_addr,
// which an extension module loaded at run time would otherwise call on every check. The loader
// then places the module's thread-local block (a few hundred bytes) in its static TLS reserve.
inline constexpr std::uintptr_t kUnknownBound = UINTPTR_MAX;
extern thread_local constinit std::uintptr_t stack_low [[gnu::tls_model("initial-exec")]];
// margin_for the calling thread's stack; set with stack_low.
extern thread_local constinit std::size_t stack_margin [[gnu::tls_model("initial-exec")]];

// Finds and caches the calling thread's low bound and margin.
std::uintptr_t find_stack_low() noexcept;

// The bytes of the calling thread's stack below `frame`. A frame outside the thread's stack (a
// fiber's or coroutine's own) has room enough: below the bound the difference wraps to a huge value.
inline std::uintptr_t room_below(std::uintptr_t frame) noexcept {
  std::uintptr_t low = stack_low;
  if (low == 0) [[unlikely]] low = find_stack_low();
  return frame - low;
}

}  // namespace detail

// True when less than the thread's margin is left below the calling frame.
inline bool exhausted() noexcept {
  const std::uintptr_t room = detail::room_below(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
  return room < detail::stack_margin;  // read after room_below, which sets it on a thread's first check
}

// True when less than `room` bytes are left below the calling frame, whatever the thread's
// margin: for a call that does not recurse on its input but into a library whose deepest path
// is known (ICU loading a locale's data), asked once before that call.
inline bool lacks_room(std::size_t room) noexcept {
  return detail::room_below(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))) < room;
}

// What a call entering from Python needs below its entry for its deepest path that does not
// recurse on its input: its work up to the first check of a recursive step or of a locale-data
// load, and the text of any refusal it describes on the way (an unknown message or locale,
// malformed arguments, a value no parser reads). Measured warm, on a stack painted below the
// entry: at most 9.9 KiB in the optimised build (a currency formatted by ICU; a refusal 9.7 KiB)
// and 17.4 KiB in the sanitized debug build (a date and time formatted; a refusal 17.3 KiB); each
// room leaves more than a third of that to spare. The template road's entries reach their first
// front end's check within 3.8 KiB optimised and 6 KiB sanitized; compile_template, which checks
// nowhere, takes 3.2 KiB and 11.9 KiB whole.
inline constexpr std::size_t kEntryRoom = kSanitizedFrames ? 24 * 1024 : 14 * 1024;

// True when less than kEntryRoom is left below the calling frame. An entry from Python asks here
// before its work and refuses the call when it says so: where the call answers, each of its
// refusals has room too. The first check of a thread reads the thread's bounds, which takes more
// stack than a check (the C library reads the thread's attributes and allocates; for the main
// thread it reads its mappings); asked on entry, that reading is taken above the work's frames.
inline bool lacks_entry_room() noexcept { return lacks_room(kEntryRoom); }

}  // namespace stack_guard
