#pragma once
// Tokens: slices of a template's source with their place in it. A parse copies its source once
// into a shared text and every token it cuts refers to that text by offsets, so a token takes 32
// bytes whatever the length of its text, and copying one costs a counter increment. Texts that
// are not slices of the source (a constructor's argument, a name the expression analysis
// normalized) are copied into a shared text of their own.
#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/core.h>

namespace template_tree {

struct LineCol {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  bool operator==(const LineCol&) const = default;
};

// A slice of an immutable text that its slices share and keep alive; it reads as a
// std::string_view. Threads may copy slices of one text at once, so the count is atomic, except
// while a text is local: made by one thread (a parse cutting and dropping thousands of tokens)
// that no other sees yet.
class TokenText {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  TokenText() = default;
  // A text of its own holding a copy of `text`.
  TokenText(std::string_view text) : TokenText(text, false) {}
  TokenText(const std::string& text) : TokenText(std::string_view(text)) {}
  TokenText(const char* text) : TokenText(std::string_view(text)) {}
  TokenText(const TokenText& other) noexcept : block_(other.block_), offset_(other.offset_), size_(other.size_) {
    retain();
  }
  TokenText(TokenText&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)),
        offset_(std::exchange(other.offset_, 0)),
        size_(std::exchange(other.size_, 0)) {}
  TokenText& operator=(const TokenText& other) noexcept;
  TokenText& operator=(TokenText&& other) noexcept;
  ~TokenText() { release(); }

  // A copy of `text` that only the calling thread may use, it and its slices, until `publish()`.
  static TokenText local(std::string_view text) { return TokenText(text, true); }
  // Lets the text and every slice of it go to other threads. The thread that made the text
  // calls it before handing any slice over.
  void publish() const {
    if (block_ != nullptr) block_->local = false;
  }

  // `count` bytes from `pos` (both clamped to the text), sharing this text.
  TokenText slice(std::size_t pos, std::size_t count = npos) const {
    const std::string_view text = view();
    pos = std::min(pos, text.size());
    count = std::min(count, text.size() - pos);
    if (count == 0) return {};
    const std::size_t offset = offset_ + pos;
    if (offset >= kToEnd || count >= kToEnd) return slice_beyond_32_bits(pos, count);
    retain();
    return TokenText(block_, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(count));
  }

  std::string_view view() const {
    if (block_ == nullptr) return {};
    return {block_->chars() + offset_, size_ != kToEnd ? size_ : block_->size - offset_};
  }
  operator std::string_view() const { return view(); }
  const char* data() const { return view().data(); }
  std::size_t size() const { return view().size(); }
  bool empty() const { return size() == 0; }
  std::string_view substr(std::size_t pos, std::size_t count = npos) const { return view().substr(pos, count); }
  bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }

  // Whether both are the very same slice of one text (then also equal).
  bool same_slice(const TokenText& other) const {
    return block_ == other.block_ && offset_ == other.offset_ && size_ == other.size_;
  }

  friend bool operator==(const TokenText& a, const TokenText& b) { return a.same_slice(b) || a.view() == b.view(); }
  friend bool operator==(const TokenText& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const TokenText& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const TokenText& a, const char* b) { return a.view() == b; }

 private:
  // The count and the length, followed by the bytes. The count is read and written through
  // std::atomic_ref unless the text is local.
  struct Block {
    std::size_t references = 1;
    std::size_t size = 0;
    bool local = false;

    const char* chars() const { return reinterpret_cast<const char*>(this + 1); }
    char* chars() { return reinterpret_cast<char*>(this + 1); }
  };
  // The size of a slice that runs to the end of a text too long for 32 bits.
  static constexpr std::uint32_t kToEnd = UINT32_MAX;

  TokenText(std::string_view text, bool local);
  TokenText(Block* block, std::uint32_t offset, std::uint32_t size) : block_(block), offset_(offset), size_(size) {}
  void retain() const {
    if (block_ == nullptr) return;
    if (block_->local) {
      ++block_->references;
    } else {
      std::atomic_ref(block_->references).fetch_add(1, std::memory_order_relaxed);
    }
  }
  void release() {
    if (block_ == nullptr) return;
    const std::size_t left = block_->local ? --block_->references
                                           : std::atomic_ref(block_->references).fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) free_block(block_);
    block_ = nullptr;
  }
  static void free_block(Block* block);
  TokenText slice_beyond_32_bits(std::size_t pos, std::size_t count) const;

  Block* block_ = nullptr;  // null for the empty text
  std::uint32_t offset_ = 0;
  std::uint32_t size_ = 0;
};

// A slice of the template source: its text, UTF-8 byte offsets (end exclusive) and the line
// and column of its start, both counted from 1 (the column in characters). Numbers that fit in
// 32 bits are kept in place; a token with a larger one (only a constructor can make one: a parse
// refuses sources of 4 GiB) keeps all four on the heap.
class Token {
 public:
  TokenText content;

  Token() = default;
  // Inline: a parse makes, moves and drops tokens by the hundred thousand.
  Token(TokenText content, std::uint64_t start_index, std::uint64_t end_index, LineCol line_col)
      : content(std::move(content)) {
    if (start_index < kWide && end_index < kWide && line_col.line < kWide && line_col.column < kWide) {
      place_.near = {static_cast<std::uint32_t>(start_index), static_cast<std::uint32_t>(end_index)};
      line_ = static_cast<std::uint32_t>(line_col.line);
      column_ = static_cast<std::uint32_t>(line_col.column);
    } else {
      set_numbers(start_index, end_index, line_col.line, line_col.column);
    }
  }
  Token(const Token& other) : content(other.content), place_(other.place_), line_(other.line_), column_(other.column_) {
    if (other.wide()) place_.wide = new Wide(*other.place_.wide);
  }
  Token(Token&& other) noexcept
      : content(std::move(other.content)), place_(other.place_), line_(other.line_), column_(other.column_) {
    if (other.wide()) {
      other.place_.near = {0, 0};
      other.column_ = 1;
    }
  }
  Token& operator=(const Token& other);
  Token& operator=(Token&& other) noexcept;
  ~Token() {
    if (wide()) drop_wide();
  }

  std::uint64_t start_index() const { return wide() ? place_.wide->start : place_.near.start; }
  std::uint64_t end_index() const { return wide() ? place_.wide->end : place_.near.end; }
  LineCol line_col() const {
    return wide() ? LineCol{place_.wide->line, place_.wide->column} : LineCol{line_, column_};
  }

  bool operator==(const Token& other) const;

 private:
  struct Wide {
    std::uint64_t start, end, line, column;
  };
  struct Near {
    std::uint32_t start, end;
  };
  union Place {
    Near near;
    Wide* wide;
  };
  // Marks, in `column_`, a token whose numbers are on the heap.
  static constexpr std::uint32_t kWide = UINT32_MAX;

  bool wide() const { return column_ == kWide; }
  void set_numbers(std::uint64_t start, std::uint64_t end, std::uint64_t line, std::uint64_t column);
  void drop_wide();

  Place place_{.near = {0, 0}};
  std::uint32_t line_ = 1;
  std::uint32_t column_ = 1;
};

static_assert(sizeof(Token) == 32, "a token is a text slice and four 32-bit numbers");

}  // namespace template_tree

template <>
struct fmt::formatter<template_tree::TokenText> : fmt::formatter<std::string_view> {
  template <class FormatContext>
  auto format(const template_tree::TokenText& text, FormatContext& context) const {
    return fmt::formatter<std::string_view>::format(text.view(), context);
  }
};
