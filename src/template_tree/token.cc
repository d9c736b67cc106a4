/*
 * Manages the shared text blocks behind token slices and the numbers that place a token in its
 * source. Slices count references to one block, and the last release frees it. A token keeps its
 * numbers inline until one reaches 32-bit `kWide`; then it owns a heap record of all four.
 */
#include "template_tree/token.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace template_tree {

TokenText::TokenText(std::string_view text, bool local) {
  if (text.empty()) return;
  void* memory = ::operator new(sizeof(Block) + text.size());
  block_ = new (memory) Block;
  block_->size = text.size();
  block_->local = local;
  std::memcpy(block_->chars(), text.data(), text.size());
  // A length of `kToEnd` or more is stored as `kToEnd`, which makes `view()` take the length from
  // the block.
  size_ = text.size() < kToEnd ? static_cast<std::uint32_t>(text.size()) : kToEnd;
}

TokenText& TokenText::operator=(const TokenText& other) noexcept {
  // Retaining first keeps the block alive when both sides hold its last reference, as in
  // self-assignment.
  other.retain();
  release();
  block_ = other.block_;
  offset_ = other.offset_;
  size_ = other.size_;
  return *this;
}

TokenText& TokenText::operator=(TokenText&& other) noexcept {
  if (this != &other) {
    release();
    block_ = std::exchange(other.block_, nullptr);
    offset_ = std::exchange(other.offset_, 0);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void TokenText::free_block(Block* block) {
  block->~Block();
  ::operator delete(block);
}

// A slice that 32-bit numbers cannot place: it runs to the end of the text, or is a copy.
TokenText TokenText::slice_beyond_32_bits(std::size_t pos, std::size_t count) const {
  const std::size_t offset = offset_ + pos;
  // In a text of 5,000,000,000 bytes, `slice(10)` shares the block; 4,500,000,000 bytes from 10
  // stop short of the end and are copied.
  if (offset < kToEnd && offset + count == block_->size) {
    retain();
    return TokenText(block_, static_cast<std::uint32_t>(offset), kToEnd);
  }
  return TokenText(view().substr(pos, count));
}

Token& Token::operator=(const Token& other) {
  // Copying may throw while allocating; the temporary takes that risk before this token changes.
  if (this != &other) *this = Token(other);
  return *this;
}

Token& Token::operator=(Token&& other) noexcept {
  if (this != &other) {
    drop_wide();
    content = std::move(other.content);
    place_ = other.place_;
    line_ = other.line_;
    column_ = other.column_;
    if (other.wide()) {
      // The heap record now belongs to this token, so the source must stop being wide or its
      // destructor would delete it too.
      other.place_.near = {0, 0};
      other.column_ = 1;
    }
  }
  return *this;
}

void Token::drop_wide() {
  if (!wide()) return;
  delete place_.wide;
  place_.near = {0, 0};
  column_ = 1;
}

void Token::set_numbers(std::uint64_t start, std::uint64_t end, std::uint64_t line, std::uint64_t column) {
  // Strictly below, because a column equal to `kWide` would read as the heap marker.
  if (std::max({start, end, line, column}) < kWide) {
    place_.near = {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)};
    line_ = static_cast<std::uint32_t>(line);
    column_ = static_cast<std::uint32_t>(column);
  } else {
    place_.wide = new Wide{start, end, line, column};
    line_ = 0;
    column_ = kWide;
  }
}

bool Token::operator==(const Token& other) const {
  if (!wide() && !other.wide()) {
    if (place_.near.start != other.place_.near.start || place_.near.end != other.place_.near.end ||
        line_ != other.line_ || column_ != other.column_) {
      return false;
    }
  } else if (start_index() != other.start_index() || end_index() != other.end_index() ||
             line_col() != other.line_col()) {
    return false;
  }
  return content == other.content;
}

}  // namespace template_tree
