#pragma once
// The attribute names met so far on one tag, each with a value, compared exactly or without
// regard to ASCII case. A tag has a handful of attributes, so lookups scan a short inline list;
// past that the names move to a hash map, so a tag with very many attributes stays linear.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "keyed_hash/keyed_hash.h"

namespace tag_vocabulary {

class NameIndex {
 public:
  explicit NameIndex(bool ignore_case) : ignore_case_(ignore_case) {}

  // The value recorded under `name`; when there is none, records `value` under it and
  // returns null. The views must outlive the index.
  const std::string_view* find_or_add(std::string_view name, std::string_view value);

 private:
  static constexpr std::size_t kInline = 16;

  std::string key_of(std::string_view name) const;

  bool ignore_case_;
  std::array<std::pair<std::string_view, std::string_view>, kInline> inline_{};
  std::size_t inline_count_ = 0;
  std::unordered_map<std::string, std::string_view, keyed_hash::TextHash, std::equal_to<>> hashed_;  // keys folded when case is ignored
};

}  // namespace tag_vocabulary
