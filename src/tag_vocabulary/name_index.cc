/*
 * Finds a recorded name or records it, by scanning an inline array until its 16 places are full
 * and through a hash map from then on.
 */
#include "tag_vocabulary/name_index.h"

#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"

namespace tag_vocabulary {

std::string NameIndex::key_of(std::string_view name) const {
  return ignore_case_ ? ascii_lowercase(name) : std::string(name);
}

const std::string_view* NameIndex::find_or_add(std::string_view name, std::string_view value) {
  if (hashed_.empty()) {
    for (std::size_t i = 0; i < inline_count_; ++i) {
      const std::string_view known = inline_[i].first;
      if (ignore_case_ ? equals_ignoring_ascii_case(known, name) : known == name) return &inline_[i].second;
    }
    if (inline_count_ < kInline) {
      inline_[inline_count_++] = {name, value};
      return nullptr;
    }
    // The 17th distinct name lands here: the first 16 are copied over so that the map alone
    // answers later calls, its being non-empty serving as the switch.
    for (std::size_t i = 0; i < inline_count_; ++i) hashed_.emplace(key_of(inline_[i].first), inline_[i].second);
  }
  auto [entry, added] = hashed_.try_emplace(key_of(name), value);
  return added ? nullptr : &entry->second;
}

}  // namespace tag_vocabulary
