#pragma once
// Runs a test body on a thread of its own, with the stack its attributes give it: how the stack
// guard and the walks that ask it are tried on small stacks.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <functional>
#include <utility>

namespace stack_guard_testing {

// Runs `body` on a thread created with `attributes`, which it destroys, and waits for it.
inline void run_on_thread(pthread_attr_t& attributes, std::function<void()> body) {
  pthread_t thread;
  auto start = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, start, &body), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// Runs `body` on a thread with a stack of `size` bytes from the system.
inline void run_on_stack_of(std::size_t size, std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, size);
  run_on_thread(attributes, std::move(body));
}

}  // namespace stack_guard_testing
