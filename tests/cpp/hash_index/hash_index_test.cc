#include "hash_index/hash_index.h"
#include "keyed_hash/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory_resource>
#include <stdexcept>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using hash_index::HashIndex;

// Names kept in the caller's array, found through the index by their text.
struct NameTable {
  std::vector<std::string> names;
  HashIndex index;
  std::uint64_t (*hash)(std::string_view) = [](std::string_view name) { return keyed_hash::hash_text(name); };

  auto same_as(const std::string& name) {
    return [this, &name](std::size_t position) { return names[position] == name; };
  }
  std::size_t find(const std::string& name) { return index.find(hash(name), same_as(name)); }
  bool insert(const std::string& name) {
    const auto [stored, fresh] = index.try_insert(hash(name), names.size(), same_as(name));
    if (fresh) names.push_back(name);
    return fresh;
  }
  bool erase(const std::string& name) { return index.erase(hash(name), same_as(name)); }
};

TEST(HashIndex, FindsWhatWasInsertedAndRefusesASecondInsert) {
  NameTable table;
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(table.insert("p" + std::to_string(i)));
  EXPECT_EQ(table.index.size(), 1000u);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(table.find("p" + std::to_string(i)), std::size_t(i));
  EXPECT_FALSE(table.insert("p500"));
  EXPECT_EQ(table.find("q"), HashIndex::kAbsent);
}

TEST(HashIndex, StoredPositionIsReplacedInPlace) {
  NameTable table;
  table.insert("a");
  table.names.push_back("a");  // a later binding of the same name
  *table.index.find_stored(table.hash("a"), table.same_as("a")) = 1;
  EXPECT_EQ(table.find("a"), 1u);
  EXPECT_EQ(table.index.find_stored(table.hash("b"), table.same_as("b")), nullptr);
}

// Every key with one hash: probing and the key comparison alone tell them apart, and erasing
// from the middle of the run, across the end of the array, keeps the rest findable.
TEST(HashIndex, CollidingHashesAndErasureAcrossTheWrap) {
  for (std::uint64_t collision : {std::uint64_t{0}, std::uint64_t{6}, std::uint64_t{7}}) {
    NameTable table;
    table.hash = nullptr;
    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) keys.push_back("k" + std::to_string(i));
    for (const std::string& key : keys) {
      table.index.try_insert(collision, table.names.size(), table.same_as(key));
      table.names.push_back(key);
    }
    EXPECT_TRUE(table.index.erase(collision, table.same_as(keys[1])));
    EXPECT_FALSE(table.index.erase(collision, table.same_as(keys[1])));
    EXPECT_EQ(table.index.find(collision, table.same_as(keys[0])), 0u);
    EXPECT_EQ(table.index.find(collision, table.same_as(keys[2])), 2u);
    EXPECT_EQ(table.index.find(collision, table.same_as(keys[1])), HashIndex::kAbsent);
  }
}

// Every key under one hash, as a list crafted against a known secret would be: through the
// table's growth and erasures, each key is still found at its own position and no other.
TEST(HashIndex, EveryKeyUnderOneHashIsStillFoundAcrossGrowthAndErasure) {
  NameTable table;
  table.hash = [](std::string_view) { return std::uint64_t{0x5eed}; };
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(table.insert("n" + std::to_string(i)));
  EXPECT_FALSE(table.insert("n1999"));
  for (int i = 0; i < 2000; i += 2) EXPECT_TRUE(table.erase("n" + std::to_string(i)));
  for (int i = 0; i < 2000; ++i) {
    const std::size_t expected = i % 2 == 0 ? HashIndex::kAbsent : std::size_t(i);
    EXPECT_EQ(table.find("n" + std::to_string(i)), expected) << i;
  }
  EXPECT_EQ(table.find("n2000"), HashIndex::kAbsent);
}

// Random inserts and erasures over few distinct hashes, checked against a reference map.
TEST(HashIndex, AgreesWithAReferenceMapUnderRandomChanges) {
  std::mt19937 random(12345);
  std::vector<std::string> keys;
  for (int i = 0; i < 400; ++i) keys.push_back("key" + std::to_string(i));
  auto hash = [](const std::string& key) { return std::uint64_t(key.size() * 31 + key.back()) % 37; };
  HashIndex index;
  std::unordered_map<std::string, std::size_t> reference;
  for (int step = 0; step < 50000; ++step) {
    const std::size_t key = random() % keys.size();
    auto same = [&](std::size_t position) { return position == key; };
    if (random() % 3 == 0) {
      EXPECT_EQ(index.erase(hash(keys[key]), same), reference.erase(keys[key]) == 1);
    } else {
      EXPECT_EQ(index.try_insert(hash(keys[key]), key, same).second, reference.emplace(keys[key], key).second);
    }
    ASSERT_EQ(index.size(), reference.size());
    if (step == 25000) index.reserve(10000);  // entries kept across a rehash to a larger table
  }
  for (std::size_t key = 0; key < keys.size(); ++key) {
    auto same = [&](std::size_t position) { return position == key; };
    EXPECT_EQ(index.find(hash(keys[key]), same), reference.contains(keys[key]) ? key : HashIndex::kAbsent);
  }
}

// Every key visited once, in order, with its own hash, whether there are fewer keys than the
// distance loaded ahead or many more; a visit that returns false is the last.
TEST(HashIndex, VisitAheadGivesEachKeyItsHashInOrder) {
  for (std::size_t count : {std::size_t{0}, std::size_t{5}, HashIndex::kLoadAhead, HashIndex::kLoadAhead + 1,
                            std::size_t{1000}}) {
    HashIndex index(count);
    const auto hash_of = [](std::size_t i) { return std::uint64_t(i * 7919 + 3); };
    std::vector<std::size_t> visited;
    const auto visit = [&](std::size_t i, std::uint64_t hash) {
      EXPECT_EQ(hash, hash_of(i));
      visited.push_back(i);
      return true;
    };
    EXPECT_EQ(index.visit_ahead(count, hash_of, visit), count);
    ASSERT_EQ(visited.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(visited[i], i);
    if (count == 0) continue;
    const std::size_t last = count * 2 / 3;
    visited.clear();
    EXPECT_EQ(index.visit_ahead(count, hash_of, [&](std::size_t i, std::uint64_t) {
      visited.push_back(i);
      return i != last;
    }), last);
    EXPECT_EQ(visited.size(), last + 1);
  }
}

// A few distinct hashes, so that lookups must tell colliding keys apart.
struct FewHashes {
  std::uint64_t operator()(const std::string& key) const { return key.size() % 3; }
};
using Table = hash_index::KeyedTable<std::string, int, FewHashes>;

TEST(KeyedTable, KeepsEntriesInPlaceAndAgreesWithAReferenceMap) {
  std::pmr::monotonic_buffer_resource arena;
  Table table{&arena};
  std::unordered_map<std::string, int> reference;
  std::vector<const Table::value_type*> places;
  for (int i = 0; i < 3000; ++i) {
    const std::string key = "k" + std::to_string(i % 2000);
    const auto [entry, added] = table.try_emplace(key, i);
    EXPECT_EQ(added, reference.emplace(key, i).second);
    if (added) places.push_back(&*entry);
    EXPECT_EQ(entry->second, reference.at(key));
  }
  ASSERT_EQ(table.size(), reference.size());
  for (const Table::value_type* place : places) {
    const auto found = table.find(place->first);
    ASSERT_NE(found, table.end());
    EXPECT_EQ(&*found, place);  // never moved by later inserts
    EXPECT_EQ(table.at(place->first), reference.at(place->first));
  }
  EXPECT_FALSE(table.contains("absent"));
  EXPECT_EQ(table.find("absent"), table.end());
  EXPECT_THROW(static_cast<void>(table.at("absent")), std::out_of_range);
}

TEST(KeyedTable, AssignsInPlaceAndComparesWhateverTheOrder) {
  Table table{{"a", 1}, {"bb", 2}};
  EXPECT_FALSE(table.insert_or_assign(std::string("a"), 5).second);
  EXPECT_TRUE(table.insert_or_assign(std::string("ccc"), 3).second);
  EXPECT_FALSE(table.emplace(std::string("bb"), 9).second);  // an existing entry is kept
  EXPECT_EQ(table, (Table{{"ccc", 3}, {"bb", 2}, {"a", 5}}));
  EXPECT_NE(table, (Table{{"ccc", 3}, {"bb", 2}, {"a", 1}}));
  EXPECT_NE(table, (Table{{"ccc", 3}, {"bb", 2}}));
  std::pmr::monotonic_buffer_resource arena;
  const Table moved(std::move(table), &arena);  // into another resource, entries and index together
  EXPECT_EQ(moved.at("a"), 5);
  EXPECT_EQ(moved.at("ccc"), 3);
}

TEST(MapIndex, FindsEveryEntryOfItsMapAfterTheMapMoves) {
  using Map = std::map<std::string, int, std::less<>>;
  Map map;
  for (int i = 0; i < 3000; ++i) map.emplace("k" + std::to_string(i * 7), i);
  hash_index::MapIndex<Map> index;
  index.reserve(map.size());
  for (const auto& entry : map) index.append(entry);
  // The index points into the nodes, which a move of the map keeps in place.
  const Map moved = std::move(map);
  ASSERT_EQ(index.size(), moved.size());
  for (const auto& entry : moved) EXPECT_EQ(index.find(entry.first), &entry) << entry.first;
  for (std::string_view absent : {"", "k", "k1", "k20999", "K0"}) EXPECT_EQ(index.find(absent), nullptr) << absent;
  EXPECT_EQ(hash_index::MapIndex<Map>().find("k0"), nullptr);
}

}  // namespace
