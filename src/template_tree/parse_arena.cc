#include "template_tree/parse_arena.h"

#include <algorithm>
#include <new>

namespace template_tree {
namespace {

// Blocks are all of one size, and at most the unused end of the last one is lost: a large
// template's blocks stay below the size the C library serves with a mapping of its own.
constexpr std::size_t kSmallestBlockBytes = 1024;
constexpr std::size_t kLargestBlockBytes = 64 * 1024;

}  // namespace

ParseArena* ParseArena::make(std::size_t block_bytes) {
  return new ParseArena(std::clamp(block_bytes, kSmallestBlockBytes, kLargestBlockBytes));
}

void* ParseArena::allocate_in_new_block(std::size_t size, std::size_t alignment) {
  // The header takes a whole alignment unit, so the bytes after it are as aligned as the block.
  const std::size_t header = std::max(sizeof(BlockHeader), alignof(std::max_align_t));
  const std::size_t capacity = std::max(block_bytes_, size + alignment);
  char* bytes = static_cast<char*>(::operator new(header + capacity));
  last_ = new (bytes) BlockHeader{last_};
  block_ = bytes + header;
  capacity_ = capacity;
  used_ = 0;
  return allocate(size, alignment);
}

void ParseArena::destroy() {
  BlockHeader* block = last_;
  while (block != nullptr) {
    BlockHeader* previous = block->previous;
    ::operator delete(static_cast<void*>(block));
    block = previous;
  }
  delete this;
}

}  // namespace template_tree
