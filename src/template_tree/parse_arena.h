#pragma once
// The memory of one parse for the records it makes by the thousand: they are cut from a few
// large blocks instead of being asked of the allocator one by one, and the blocks go all at once.
// Every record cut from an arena holds a count on it, so the arena outlives whatever it handed
// out: a record kept by a caller (a Python object, a copy in another tree) after its tree is gone
// keeps the whole arena. Only the thread that makes an arena cuts records from it; the count is
// atomic, since the records may then go to other threads.
#include <atomic>
#include <cstddef>
#include <utility>

namespace template_tree {

class ParseArena {
 public:
  ParseArena(const ParseArena&) = delete;
  ParseArena& operator=(const ParseArena&) = delete;

  // A new arena whose one count the caller holds (released through `ArenaHandle`); its blocks
  // take about `block_bytes` each, so that a small template does not pay for a large block.
  static ParseArena* make(std::size_t block_bytes);

  // `size` bytes aligned to `alignment` (at most alignof(std::max_align_t)); never null.
  void* allocate(std::size_t size, std::size_t alignment) {
    const std::size_t start = (used_ + alignment - 1) & ~(alignment - 1);
    if (start + size > capacity_) return allocate_in_new_block(size, alignment);
    used_ = start + size;
    return block_ + start;
  }

  void retain() { references_.fetch_add(1, std::memory_order_relaxed); }
  void release() {
    if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy();
  }

 private:
  // Each block starts with the link to the previous one.
  struct BlockHeader {
    BlockHeader* previous;
  };

  explicit ParseArena(std::size_t block_bytes) : block_bytes_(block_bytes) {}
  ~ParseArena() = default;
  void* allocate_in_new_block(std::size_t size, std::size_t alignment);
  void destroy();

  std::atomic<std::size_t> references_{1};
  BlockHeader* last_ = nullptr;
  char* block_ = nullptr;  // the bytes of the last block, after its header
  std::size_t used_ = 0;
  std::size_t capacity_ = 0;
  std::size_t block_bytes_;
};

// One count on an arena, for its maker.
class ArenaHandle {
 public:
  explicit ArenaHandle(std::size_t block_bytes) : arena_(ParseArena::make(block_bytes)) {}
  ArenaHandle(const ArenaHandle&) = delete;
  ArenaHandle& operator=(const ArenaHandle&) = delete;
  ~ArenaHandle() { arena_->release(); }
  ParseArena& operator*() const { return *arena_; }

 private:
  ParseArena* arena_;
};

// A standard allocator over an arena for std::allocate_shared: the shared record's control
// block keeps a copy, and so a count on the arena, until the record goes. Freeing is a no-op:
// the arena's blocks go with its last count.
template <class T>
class ArenaAllocator {
 public:
  using value_type = T;

  explicit ArenaAllocator(ParseArena& arena) noexcept : arena_(&arena) { arena_->retain(); }
  ArenaAllocator(const ArenaAllocator& other) noexcept : arena_(other.arena_) { arena_->retain(); }
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena_(other.arena()) {
    arena_->retain();
  }
  ArenaAllocator& operator=(const ArenaAllocator&) = delete;
  ~ArenaAllocator() { arena_->release(); }

  T* allocate(std::size_t count) { return static_cast<T*>(arena_->allocate(count * sizeof(T), alignof(T))); }
  void deallocate(T*, std::size_t) noexcept {}

  ParseArena* arena() const { return arena_; }
  template <class U>
  bool operator==(const ArenaAllocator<U>& other) const {
    return arena_ == other.arena();
  }

 private:
  ParseArena* arena_;
};

}  // namespace template_tree
