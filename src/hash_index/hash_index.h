#pragma once
// A hash table of positions into the caller's own array of keys. The keys stay where the caller
// keeps them; the table holds 32 bits of each key's hash and its position, 8 bytes an entry, in one
// flat array probed linearly. A lookup reads one cache line instead of chasing a node per entry,
// and a table of a hundred thousand names still fits a core's own cache. Positions are below
// kAbsent: callers index arrays shorter than 2^32 - 1.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory_resource>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "keyed_hash/keyed_hash.h"

namespace hash_index {

class HashIndex {
 public:
  static constexpr std::uint32_t kAbsent = UINT32_MAX;

  HashIndex() = default;  // allocates nothing until the first insert

  // Room for `expected` entries before the table first grows; none allocated for 0.
  explicit HashIndex(std::size_t expected) {
    if (expected > 0) slots_.resize(capacity_for(expected));
  }

  std::size_t size() const { return size_; }

  // Starts loading the slot where a look-up of `hash` begins.
  void prefetch(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(tag(hash))], 1);
  }

  // How many keys ahead visit_ahead() loads slots: far enough for a slot to arrive from memory
  // before its key's turn.
  static constexpr std::size_t kLoadAhead = 16;

  // Calls visit(i, hash_of(i)) for i = 0, 1, ... count - 1, until a call returns false, and gives
  // that call's i (or count). Each hash is computed kLoadAhead keys before its visit, and the slot
  // where its look-up starts is loaded then: when the visits insert many keys into a table larger
  // than the cache, each key's record is read once, and no visit waits for its slot.
  template <class HashOf, class Visit>
  std::size_t visit_ahead(std::size_t count, HashOf&& hash_of, Visit&& visit) const {
    std::array<std::uint64_t, kLoadAhead> ahead;  // the hash of key i at i % kLoadAhead
    for (std::size_t i = 0; i < std::min(count, kLoadAhead); ++i) {
      ahead[i] = hash_of(i);
      prefetch(ahead[i]);
    }
    for (std::size_t i = 0; i < count; ++i) {
      std::uint64_t& held = ahead[i % kLoadAhead];
      const std::uint64_t hash = held;
      if (i + kLoadAhead < count) {
        held = hash_of(i + kLoadAhead);
        prefetch(held);
      }
      if (!visit(i, hash)) return i;
    }
    return count;
  }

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

// A hash index over the entries of a string-keyed map that has stopped changing: a lookup reads
// the flat index and then the one entry it names, where the map's own find walks a node per level
// of its tree, each a cache miss once the map outgrows the cache. It points into the map's nodes,
// which stay in place when the map is moved.
template <class Map>
class MapIndex {
 public:
  using Entry = typename Map::value_type;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void reserve(std::size_t expected) {
    entries_.reserve(expected);
    positions_.reserve(expected);
  }

  // Adds an entry of the map whose key the index does not hold yet.
  void append(const Entry& entry) {
    positions_.try_insert(keyed_hash::hash_text(entry.first), static_cast<std::uint32_t>(entries_.size()),
                          [](std::uint32_t) { return false; });
    entries_.push_back(&entry);
  }

  // The entry under `key`; null when there is none.
  const Entry* find(std::string_view key) const {
    const std::uint32_t position =
        positions_.find(keyed_hash::hash_text(key), [&](std::uint32_t at) { return entries_[at]->first == key; });
    return position == HashIndex::kAbsent ? nullptr : entries_[position];
  }

 private:
  std::vector<const Entry*> entries_;
  HashIndex positions_;  // by key, into `entries_`
};

// A map over HashIndex for the large lookup tables of one compile: the entries lie in insertion
// order in one deque (from the given memory resource) and never move, so a pointer to an entry
// stays valid, and a lookup reads the flat index and then only the entry it names, where a node
// table reads a bucket, the node before the key's and the key's own. `Hash` gives 64 bits of
// each key. Entries are never removed.
template <class Key, class Value, class Hash>
class KeyedTable {
  using Entries = std::pmr::deque<std::pair<const Key, Value>>;

 public:
  using key_type = Key;
  using mapped_type = Value;
  using value_type = std::pair<const Key, Value>;
  using allocator_type = typename Entries::allocator_type;
  using iterator = typename Entries::iterator;
  using const_iterator = typename Entries::const_iterator;

  KeyedTable() = default;
  explicit KeyedTable(const allocator_type& allocator) : entries_(allocator) {}
  KeyedTable(KeyedTable&& other, const allocator_type& allocator)
      : entries_(std::move(other.entries_), allocator), index_(std::move(other.index_)) {}
  KeyedTable(std::initializer_list<value_type> entries) {
    for (const value_type& entry : entries) try_emplace(entry.first, entry.second);
  }
  KeyedTable(KeyedTable&&) = default;
  KeyedTable(const KeyedTable& other) : entries_(other.entries_), index_(other.index_) {}
  KeyedTable& operator=(KeyedTable&&) = default;
  KeyedTable& operator=(const KeyedTable&) = default;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // Room in the index for `expected` entries before it grows again.
  void reserve(std::size_t expected) { index_.reserve(expected); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  iterator find(const Key& key) {
    const std::uint32_t position = position_of(key);
    return position == HashIndex::kAbsent ? entries_.end() : entries_.begin() + position;
  }
  const_iterator find(const Key& key) const {
    const std::uint32_t position = position_of(key);
    return position == HashIndex::kAbsent ? entries_.end() : entries_.begin() + position;
  }
  bool contains(const Key& key) const { return position_of(key) != HashIndex::kAbsent; }

  const Value& at(const Key& key) const {
    const std::uint32_t position = position_of(key);
    if (position == HashIndex::kAbsent) throw std::out_of_range("KeyedTable::at");
    return entries_[position].second;
  }

  // The entry under `key` and false, or a new one made from `arguments` and true.
  template <class... Arguments>
  std::pair<iterator, bool> try_emplace(const Key& key, Arguments&&... arguments) {
    const auto [stored, added] = index_.try_insert(Hash{}(key), static_cast<std::uint32_t>(entries_.size()),
                                                   [&](std::uint32_t position) { return entries_[position].first == key; });
    if (!added) return {entries_.begin() + *stored, false};
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                          std::forward_as_tuple(std::forward<Arguments>(arguments)...));
    return {std::prev(entries_.end()), true};
  }
  template <class... Arguments>
  std::pair<iterator, bool> try_emplace(Key&& key, Arguments&&... arguments) {
    const auto [stored, added] = index_.try_insert(Hash{}(key), static_cast<std::uint32_t>(entries_.size()),
                                                   [&](std::uint32_t position) { return entries_[position].first == key; });
    if (!added) return {entries_.begin() + *stored, false};
    entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                          std::forward_as_tuple(std::forward<Arguments>(arguments)...));
    return {std::prev(entries_.end()), true};
  }
  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    return try_emplace(Key(std::forward<K>(key)), std::forward<V>(value));
  }
  template <class K, class V>
  std::pair<iterator, bool> insert_or_assign(K&& key, V&& value) {
    auto placed = try_emplace(Key(std::forward<K>(key)), std::forward<V>(value));
    if (!placed.second) placed.first->second = std::forward<V>(value);
    return placed;
  }

  // The same keys with equal values, whatever the order they were added in.
  friend bool operator==(const KeyedTable& a, const KeyedTable& b) {
    if (a.size() != b.size()) return false;
    for (const value_type& entry : a.entries_) {
      const auto other = b.find(entry.first);
      if (other == b.end() || !(other->second == entry.second)) return false;
    }
    return true;
  }

 private:
  std::uint32_t position_of(const Key& key) const {
    return index_.find(Hash{}(key), [&](std::uint32_t position) { return entries_[position].first == key; });
  }

  Entries entries_;
  HashIndex index_;
};

}  // namespace hash_index
