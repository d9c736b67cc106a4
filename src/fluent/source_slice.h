#pragma once
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fluent {

// A range of a catalog's source text that shares the text instead of copying it. `start` and
// `end` are absolute UTF-8 byte offsets in the authored source; the held text begins at `base`
// in that source (0 for slices over the whole source, `start` for a slice rebuilt from its own
// text). Invariant: base <= start <= end, end - base <= the held text's size, and both ends fall
// on character boundaries of the held text. Copies share the held text.
//
// Every name, literal and text run of a syntax tree is one of these, so a slice is kept to three
// words: one pointer to a counted block that holds the text and its base, and the two offsets.
class SourceSlice {
 public:
  using Holder = std::shared_ptr<const std::string>;

  // An empty slice at offset 0 with no text behind it.
  SourceSlice() = default;
  SourceSlice(const SourceSlice& other) noexcept : held_(other.held_), start_(other.start_), end_(other.end_) {
    if (held_ != nullptr) held_->uses.fetch_add(1, std::memory_order_relaxed);
  }
  SourceSlice(SourceSlice&& other) noexcept : held_(other.held_), start_(other.start_), end_(other.end_) {
    other.held_ = nullptr;
  }
  SourceSlice& operator=(const SourceSlice& other) noexcept {
    SourceSlice copy(other);
    swap(copy);
    return *this;
  }
  SourceSlice& operator=(SourceSlice&& other) noexcept {
    SourceSlice taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~SourceSlice() { release(); }

  // A slice over all of `text`, which becomes the held text.
  static SourceSlice whole(std::string text);
  // A slice over all of the text `text` holds (not null), sharing it.
  static SourceSlice whole(Holder text);

  // A slice rebuilt from its text and its absolute range: its own copy of exactly `text`,
  // base = start. Nothing when the range is reversed or its length is not the text's length.
  static std::optional<SourceSlice> from_text(std::string text, std::size_t start, std::size_t end);

  // The part of this slice at absolute offsets [start, end), sharing the held text. The range
  // must lie inside this slice on character boundaries (the parser only cuts at ASCII bytes).
  SourceSlice sub_slice(std::size_t start, std::size_t end) const;

  std::string_view text() const {
    return held_ != nullptr ? held_->text.substr(start_ - held_->base, end_ - start_) : std::string_view();
  }
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }
  std::size_t base() const { return held_ != nullptr ? held_->base : 0; }
  // All of the text this slice shares with the slices cut from the same source.
  std::string_view held_text() const { return held_ != nullptr ? held_->text : std::string_view(); }

  // Equal position and equal text, wherever the text is held.
  friend bool operator==(const SourceSlice& a, const SourceSlice& b) {
    return a.start_ == b.start_ && a.end_ == b.end_ && a.text() == b.text();
  }

 private:
  // The text all slices of one source share, freed with the last of them. It is either a shared
  // string (`shared`) or the slice's own copy (`own`); `text` views whichever it is.
  struct Held {
    std::string_view text;  // first, with the base: what text() reads
    std::size_t base = 0;
    std::atomic<std::size_t> uses{1};
    Holder shared;
    std::string own;
  };

  SourceSlice(Held* held, std::size_t start, std::size_t end) : held_(held), start_(start), end_(end) {}
  void swap(SourceSlice& other) noexcept {
    std::swap(held_, other.held_);
    std::swap(start_, other.start_);
    std::swap(end_, other.end_);
  }
  void release() noexcept {
    if (held_ != nullptr && held_->uses.fetch_sub(1, std::memory_order_acq_rel) == 1) delete held_;
  }

  Held* held_ = nullptr;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace fluent
