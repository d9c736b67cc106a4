#pragma once
// The allocator of the match-node list. A recognition writes its nodes once, front to back, into
// one large block; taken from the system in huge pages, that block costs the kernel one fault per
// 2 MB instead of one per 4 KB, which on a text of megabytes is a large part of the work. Small
// lists come from the ordinary heap.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

namespace peg {

template <class T>
class NodeAllocator {
 public:
  using value_type = T;

  NodeAllocator() = default;
  template <class U>
  NodeAllocator(const NodeAllocator<U>&) {}

  T* allocate(std::size_t count) {
    if (count > kMostCount) throw std::bad_array_new_length();
    const std::size_t bytes = count * sizeof(T);
    if (bytes < kHugeFrom) return static_cast<T*>(::operator new(bytes));
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) throw std::bad_alloc();
    ::madvise(block, rounded, MADV_HUGEPAGE);  // a hint: without huge pages the block still works
    return static_cast<T*>(block);
  }

  void deallocate(T* block, std::size_t count) {
    if (count * sizeof(T) < kHugeFrom) {
      ::operator delete(block);
    } else {
      std::free(block);
    }
  }

  friend bool operator==(const NodeAllocator&, const NodeAllocator&) { return true; }

 private:
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static constexpr std::size_t kHugeFrom = 2 * kHugePage;
  static constexpr std::size_t kMostCount = (std::size_t{1} << 62) / sizeof(T);
};

// The match nodes of one recognition.
template <class T>
using NodeVector = std::vector<T, NodeAllocator<T>>;

}  // namespace peg
