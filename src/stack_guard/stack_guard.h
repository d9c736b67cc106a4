#pragma once
// Recursion on the caller's stack, bounded by what is left of it. Depth limits are sized for the
// main thread's 8 MiB; a worker thread may have 128 KiB. Each recursive path asks exhausted()
// before it goes one level deeper and refuses the input as nested too deeply when it says so.
#include <cstddef>
#include <cstdint>

namespace stack_guard {

// What must stay free below a recursive step that goes on: the deepest frames taken between two
// checks, with what a leaf calls (allocation, ICU, formatting). Sanitizer frames are some times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kMargin = 256 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr std::size_t kMargin = 256 * 1024;
#else
inline constexpr std::size_t kMargin = 64 * 1024;
#endif
#else
inline constexpr std::size_t kMargin = 64 * 1024;
#endif

namespace detail {

// The lowest address of the calling thread's stack; 0 until found, kUnknownBound when the thread's
// stack could not be found (then only the depth limits bound recursion). Trivially destructible,
// so nothing runs at thread or interpreter exit; a forked child keeps its thread's stack and the value.
// Initial-exec: read at a fixed offset from the thread pointer instead of through __tls_get_addr,
// which an extension module loaded at run time would otherwise call on every check. The loader
// then places the module's thread-local block (a few hundred bytes) in its static TLS reserve.
inline constexpr std::uintptr_t kUnknownBound = UINTPTR_MAX;
extern thread_local constinit std::uintptr_t stack_low [[gnu::tls_model("initial-exec")]];

// Finds and caches the calling thread's low bound.
std::uintptr_t find_stack_low() noexcept;

}  // namespace detail

// True when less than kMargin of the calling thread's stack is left below the calling frame.
// A frame outside the thread's stack (a fiber's or coroutine's own) is never refused.
inline bool exhausted() noexcept {
  std::uintptr_t low = detail::stack_low;
  if (low == 0) [[unlikely]] low = detail::find_stack_low();
  // One comparison covers both sides: below the bound the difference wraps to a huge value.
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return frame - low < kMargin;
}

}  // namespace stack_guard
