/*
 * Makes slices that share one counted text block: the factories allocate it with a count of one,
 * and sub_slice adds a reference to it.
 */
#include "fluent/source_slice.h"

#include <cassert>

#include "unicode/utf8.h"

namespace fluent {

SourceSlice SourceSlice::whole(std::string text) {
  auto* held = new Held;
  held->own = std::move(text);
  // The view is taken after the move, since a short string's bytes move with the object.
  held->text = held->own;
  return SourceSlice(held, 0, held->text.size());
}

SourceSlice SourceSlice::whole(Holder text) {
  auto* held = new Held;
  held->shared = std::move(text);
  held->text = *held->shared;
  return SourceSlice(held, 0, held->text.size());
}

std::optional<SourceSlice> SourceSlice::from_text(std::string text, std::size_t start, std::size_t end) {
  // Reversed ranges go first, as the unsigned subtraction would wrap.
  if (end < start || end - start != text.size()) return std::nullopt;
  auto* held = new Held;
  held->base = start;
  held->own = std::move(text);
  held->text = held->own;
  return SourceSlice(held, start, end);
}

SourceSlice SourceSlice::sub_slice(std::size_t start, std::size_t end) const {
  assert(held_ != nullptr && start_ <= start && start <= end && end <= end_);
  assert(unicode::is_char_boundary(held_->text, start - held_->base) &&
         unicode::is_char_boundary(held_->text, end - held_->base));
  // Counted here because the private constructor adopts a reference without counting it.
  held_->uses.fetch_add(1, std::memory_order_relaxed);
  return SourceSlice(held_, start, end);
}

}  // namespace fluent
