#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fluent {

// A range of a catalog's source text that shares the text instead of copying it. `start` and
// `end` are absolute UTF-8 byte offsets in the authored source; the holder's text begins at
// `base` in that source (0 for slices over the whole source, `start` for a slice rebuilt from
// its own text). Invariant: base <= start <= end, end - base <= the holder's size, and both
// ends fall on character boundaries of the holder. Copies share the holder.
class SourceSlice {
 public:
  using Holder = std::shared_ptr<const std::string>;

  // An empty slice at offset 0 with no text behind it.
  SourceSlice() = default;

  // A slice over all of `text`, which becomes the shared holder.
  static SourceSlice whole(std::string text);
  // A slice over all of the text `text` holds (not null), sharing it.
  static SourceSlice whole(Holder text);

  // A slice rebuilt from its text and its absolute range: its own holder with exactly `text`,
  // base = start. Nothing when the range is reversed or its length is not the text's length.
  static std::optional<SourceSlice> from_text(std::string text, std::size_t start, std::size_t end);

  // The part of this slice at absolute offsets [start, end), sharing the holder. The range must
  // lie inside this slice on character boundaries (the parser only cuts at ASCII bytes).
  SourceSlice sub_slice(std::size_t start, std::size_t end) const;

  std::string_view text() const {
    return holder_ ? std::string_view(*holder_).substr(start_ - base_, end_ - start_) : std::string_view();
  }
  std::size_t start() const { return start_; }
  std::size_t end() const { return end_; }
  std::size_t base() const { return base_; }
  const Holder& holder() const { return holder_; }

  // Equal position and equal text, wherever the text is held.
  friend bool operator==(const SourceSlice& a, const SourceSlice& b) {
    return a.start_ == b.start_ && a.end_ == b.end_ && a.text() == b.text();
  }

 private:
  SourceSlice(Holder holder, std::size_t base, std::size_t start, std::size_t end)
      : holder_(std::move(holder)), base_(base), start_(start), end_(end) {}

  Holder holder_;
  std::size_t base_ = 0;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace fluent
