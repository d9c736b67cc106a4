#include "stack_guard/stack_guard.h"

#include <pthread.h>

namespace stack_guard {
namespace detail {

thread_local constinit std::uintptr_t stack_low = 0;
thread_local constinit std::size_t stack_margin = kMargin;

std::uintptr_t find_stack_low() noexcept {
  // glibc and musl report a created thread's stack without its guard page, and the main
  // thread's from its mapping and RLIMIT_STACK (a very distant bound when unlimited).
  std::uintptr_t low = kUnknownBound;
  std::size_t margin = kMargin;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    void* address = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attributes, &address, &size) == 0 && address != nullptr && size != 0) {
      low = reinterpret_cast<std::uintptr_t>(address);
      margin = margin_for(size);
    }
    pthread_attr_destroy(&attributes);
  }
  stack_margin = margin;
  stack_low = low;
  return low;
}

}  // namespace detail
}  // namespace stack_guard
