#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "stack_guard/stack_guard.h"
#include "stack_guard/thread_with_stack.h"

namespace {

using stack_guard_testing::run_on_stack_of;
using stack_guard_testing::run_on_thread;

std::uintptr_t frame_address() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Where a recursion stopped: its depth and the frame that was refused.
struct Stop {
  int depth = 0;
  std::uintptr_t frame = 0;
};

// Goes one level deeper, with a frame of some size, until the guard refuses (or `limit` levels).
__attribute__((noinline)) Stop recurse(int depth, int limit) {
  volatile char filler[256];
  filler[0] = static_cast<char>(depth);
  if (stack_guard::exhausted() || depth == limit) return {depth, frame_address()};
  Stop stop = recurse(depth + 1, limit);
  stop.depth += filler[0] * 0;  // keeps the frame alive past the call
  return stop;
}

// A stack of `size` bytes we own, with an inaccessible page below it so that running past its
// end faults at once instead of writing into other memory.
class OwnedStack {
 public:
  explicit OwnedStack(std::size_t size) : size_(size) {
    mapping_ = mmap(nullptr, size + kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(mapping_, MAP_FAILED);
    mprotect(mapping_, kPage, PROT_NONE);
  }
  ~OwnedStack() { munmap(mapping_, size_ + kPage); }
  void* low() const { return static_cast<char*>(mapping_) + kPage; }
  std::uintptr_t low_address() const { return reinterpret_cast<std::uintptr_t>(low()); }
  std::size_t size() const { return size_; }

  static constexpr std::size_t kPage = 4096;

 private:
  std::size_t size_;
  void* mapping_;
};

void run_on_owned_stack(const OwnedStack& stack, std::function<void()> body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack.low(), stack.size());
  run_on_thread(attributes, std::move(body));
}

TEST(StackGuard, LeavesRoomOnTheMainThread) { EXPECT_FALSE(stack_guard::exhausted()); }

TEST(StackGuard, AsksForRoomWhateverTheThreadsMargin) {
  // 96 KiB of our own: whatever the margin, a frame near the top has more than 64 KiB below it
  // and less than the whole stack.
  OwnedStack stack(96 * 1024);
  bool has_64_kib = false;
  bool has_all = true;
  run_on_owned_stack(stack, [&] {
    has_64_kib = !stack_guard::lacks_room(64 * 1024);
    has_all = !stack_guard::lacks_room(stack.size());
  });
  EXPECT_TRUE(has_64_kib);
  EXPECT_FALSE(has_all);
}

TEST(StackGuard, TheMarginIsAQuarterOfASmallStackWithinItsBounds) {
  using stack_guard::margin_for;
  EXPECT_EQ(margin_for(stack_guard::kLeastMargin), stack_guard::kLeastMargin);
  EXPECT_EQ(margin_for(6 * stack_guard::kLeastMargin), 6 * stack_guard::kLeastMargin / 4);
  EXPECT_EQ(margin_for(4 * stack_guard::kMargin), stack_guard::kMargin);
  EXPECT_EQ(margin_for(std::size_t{8} << 20), stack_guard::kMargin);
}

TEST(StackGuard, RefusesWithinTheMarginOfEachThreadsOwnStack) {
  // One after the other, so that each thread must find its own bounds.
  for (std::size_t size : {2 * stack_guard::kLeastMargin, 4 * stack_guard::kLeastMargin, 2 * stack_guard::kMargin,
                           4 * stack_guard::kMargin, 16 * stack_guard::kMargin}) {
    const std::size_t margin = stack_guard::margin_for(size);
    OwnedStack stack(size);
    Stop stop;
    run_on_owned_stack(stack, [&] { stop = recurse(0, 1 << 30); });
    EXPECT_GT(stop.depth, 0) << size;
    EXPECT_LT(stop.frame - stack.low_address(), margin) << size;
    EXPECT_GT(stop.frame - stack.low_address(), margin - 4096) << size;
  }
}

TEST(StackGuard, RefusesAtOnceOnAStackNoLargerThanTheLeastMargin) {
  bool exhausted = false;
  run_on_stack_of(stack_guard::kLeastMargin, [&] { exhausted = stack_guard::exhausted(); });
  EXPECT_TRUE(exhausted);
}

TEST(StackGuard, ThreadsWithASystemStackStopBeforeItsEnd) {
  for (std::size_t size : {128 * 1024, 256 * 1024, 512 * 1024, 1024 * 1024}) {
    Stop stop;
    run_on_stack_of(size, [&] { stop = recurse(0, 1 << 30); });
    EXPECT_LT(static_cast<std::size_t>(stop.depth) * 256, size) << size;
  }
}

TEST(StackGuard, StopsOnTheMainThreadWithinItsResourceLimit) {
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &limit), 0);
  // Unlimited, the bound is so distant that only the depth cap stops the recursion.
  const bool unlimited = limit.rlim_cur == RLIM_INFINITY;
  const int cap = unlimited ? 1000 : 1 << 30;
  const Stop stop = recurse(0, cap);
  if (unlimited) {
    EXPECT_EQ(stop.depth, cap);
  } else {
    EXPECT_LT(static_cast<std::size_t>(stop.depth) * 256, limit.rlim_cur);
    EXPECT_GT(static_cast<std::size_t>(stop.depth) * 256 * 8, limit.rlim_cur - stack_guard::kMargin);
  }
}

ucontext_t fiber_context;
ucontext_t caller_context;
bool fiber_exhausted = true;

void fiber_body() {
  fiber_exhausted = stack_guard::exhausted();
  swapcontext(&fiber_context, &caller_context);
}

TEST(StackGuard, AFrameOnAnotherStackIsNeverRefused) {
  // A fiber's stack lies outside the thread's bounds: only the depth limits hold there.
  EXPECT_FALSE(stack_guard::exhausted());  // the main thread's bounds are found
  std::vector<char> fiber_stack(64 * 1024);
  getcontext(&fiber_context);
  fiber_context.uc_stack.ss_sp = fiber_stack.data();
  fiber_context.uc_stack.ss_size = fiber_stack.size();
  fiber_context.uc_link = &caller_context;
  makecontext(&fiber_context, fiber_body, 0);
  swapcontext(&caller_context, &fiber_context);
  EXPECT_FALSE(fiber_exhausted);
}

TEST(StackGuard, AForkedChildKeepsItsThreadsBounds) {
  OwnedStack stack(4 * stack_guard::kMargin);
  int status = -1;
  run_on_owned_stack(stack, [&] {
    ASSERT_FALSE(stack_guard::exhausted());  // found before the fork
    const pid_t child = fork();
    if (child == 0) {
      const Stop stop = recurse(0, 1 << 30);
      _exit(stop.frame - stack.low_address() < stack_guard::kMargin ? 0 : 1);
    }
    waitpid(child, &status, 0);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
