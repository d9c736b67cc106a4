#pragma once
// A hash table of positions into the caller's own array of keys. The keys stay where the caller
// keeps them; the table holds 32 bits of each key's hash and its position, 8 bytes an entry, in one
// flat array probed linearly. A lookup reads one cache line instead of chasing a node per entry,
// and a table of a hundred thousand names still fits a core's own cache. Positions are below
// kAbsent: callers index arrays shorter than 2^32 - 1.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace hash_index {

inline std::uint64_t hash_bytes(std::string_view bytes) noexcept { return std::hash<std::string_view>{}(bytes); }

class HashIndex {
 public:
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  HashIndex() = default;  // allocates nothing until the first insert

  // Room for `expected` entries before the table first grows; none allocated for 0.
  explicit HashIndex(std::size_t expected) {
    if (expected > 0) slots_.resize(capacity_for(expected));
  }

  std::size_t size() const { return size_; }

  // Room for `expected` entries in all before the table grows again.
  void reserve(std::size_t expected) {
    const std::size_t capacity = capacity_for(expected);
    if (capacity > slots_.size()) rehash(capacity);
  }

  // The position stored under `hash` for which `same(position)` holds, or kAbsent.
  template <class Same>
  std::uint32_t find(std::uint64_t hash, Same&& same) const {
    const std::size_t at = find_slot(hash, same);
    return at == kNoSlot ? kAbsent : slots_[at].position;
  }

  // Like find(), giving the stored position to be replaced in place (nullptr when absent).
  template <class Same>
  std::uint32_t* find_stored(std::uint64_t hash, Same&& same) {
    const std::size_t at = find_slot(hash, same);
    return at == kNoSlot ? nullptr : &slots_[at].position;
  }

  // The stored position under `hash` for which `same` holds and false; when there is none,
  // stores `position` and gives it and true. `position` must not be kAbsent.
  template <class Same>
  std::pair<std::uint32_t*, bool> try_insert(std::uint64_t hash, std::uint32_t position, Same&& same) {
    if (std::uint32_t* stored = find_stored(hash, same)) return {stored, false};
    if (size_ + 1 > slots_.size() / 4 * 3) grow();  // an empty table grows to its least size
    std::size_t at = home(tag(hash));
    while (slots_[at].position != kAbsent) at = next(at);
    slots_[at] = {tag(hash), position};
    ++size_;
    return {&slots_[at].position, true};
  }

  // Removes the entry under `hash` for which `same` holds; whether there was one.
  template <class Same>
  bool erase(std::uint64_t hash, Same&& same) {
    std::size_t hole = find_slot(hash, same);
    if (hole == kNoSlot) return false;
    // Backward shift: an entry after the hole moves into it when its probe started at or before
    // the hole, so that no probe sequence runs into an empty slot before its entry.
    for (std::size_t at = next(hole); slots_[at].position != kAbsent; at = next(at)) {
      const std::size_t start = home(slots_[at].tag);
      const bool start_within_hole_and_entry =
          hole <= at ? (start > hole && start <= at) : (start > hole || start <= at);
      if (start_within_hole_and_entry) continue;
      slots_[hole] = slots_[at];
      hole = at;
    }
    slots_[hole] = Slot{};
    --size_;
    return true;
  }

 private:
  static constexpr std::size_t kNoSlot = SIZE_MAX;
  static constexpr std::size_t kLeastCapacity = 8;

  struct Slot {
    std::uint32_t tag = 0;  // 32 bits of the key's hash
    std::uint32_t position = kAbsent;
  };

  // Filled at most three quarters full, where linear probing still finds a key in a slot or two.
  static std::size_t capacity_for(std::size_t expected) {
    return std::bit_ceil(std::max<std::size_t>(kLeastCapacity, expected / 3 * 4 + 4));
  }

  static std::uint32_t tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash ^ (hash >> 32)); }
  std::size_t home(std::uint32_t tag) const { return tag & (slots_.size() - 1); }
  std::size_t next(std::size_t at) const { return (at + 1) & (slots_.size() - 1); }

  template <class Same>
  std::size_t find_slot(std::uint64_t hash, Same& same) const {
    if (slots_.empty()) return kNoSlot;
    const std::uint32_t key_tag = tag(hash);
    for (std::size_t at = home(key_tag);; at = next(at)) {
      const Slot& slot = slots_[at];
      if (slot.position == kAbsent) return kNoSlot;
      if (slot.tag == key_tag && same(slot.position)) return at;
    }
  }

  void grow() { rehash(std::max<std::size_t>(kLeastCapacity, slots_.size() * 2)); }

  void rehash(std::size_t capacity) {
    std::vector<Slot> old(capacity);
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.position == kAbsent) continue;
      std::size_t at = home(slot.tag);
      while (slots_[at].position != kAbsent) at = next(at);
      slots_[at] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace hash_index
