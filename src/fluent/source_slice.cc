#include "fluent/source_slice.h"

#include <cassert>

#include "unicode/utf8.h"

namespace fluent {

SourceSlice SourceSlice::whole(std::string text) { return whole(std::make_shared<const std::string>(std::move(text))); }

SourceSlice SourceSlice::whole(Holder text) {
  const std::size_t size = text->size();
  return SourceSlice(std::move(text), 0, 0, size);
}

std::optional<SourceSlice> SourceSlice::from_text(std::string text, std::size_t start, std::size_t end) {
  if (end < start || end - start != text.size()) return std::nullopt;
  return SourceSlice(std::make_shared<const std::string>(std::move(text)), start, start, end);
}

SourceSlice SourceSlice::sub_slice(std::size_t start, std::size_t end) const {
  assert(holder_ && start_ <= start && start <= end && end <= end_);
  assert(unicode::is_char_boundary(*holder_, start - base_) && unicode::is_char_boundary(*holder_, end - base_));
  return SourceSlice(holder_, base_, start, end);
}

}  // namespace fluent
