#pragma once
// A cache of data derived from a locale, keyed by the locale's ICU name or by the locale text it
// was parsed from, that holds a server's working set and keeps it through a flood of keys seen
// once. Building the data is a pure function of the key, so a cached entry equals a fresh one
// byte for byte; only successes are kept, and a failed build (a refusal for want of stack among
// them) leaves the cache as it was. A hit never builds.
//
// Bounded by memory, not by a count: each entry is charged its value's size, its key and the
// cache's own bookkeeping, and the entries together stay within the cache's budget whatever the
// keys. Eviction is S3-FIFO (Yang et al., SOSP 2023): a new key enters a small FIFO queue of a
// tenth of the budget, and only a key used again while there moves on to the main queue, so keys
// seen once (one-off locale texts from requests) leave from the small queue without touching the
// working set; the main queue is a CLOCK that gives each entry used since its last turn another.
// A key evicted from the small queue is remembered (its hash only) while as many keys as the
// cache holds are evicted after it, and enters the main queue directly when it comes back. A hit changes
// nothing but a two-bit use counter, so hits share a reader lock and do not wait for each other;
// filling and evicting take the lock alone.
//
// One cache serves every thread. An entry is never changed once made, and values are shared
// pointers, so a value found stays valid for its holder after eviction. Each cache is made once
// and never destroyed (`static auto& cache = *new LocaleDataCache<...>(...)`): threads may still
// be reading it while the process exits.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "keyed_hash/keyed_hash.h"

namespace locale_numbers {

// What a cache holds, for tests and benchmarks.
struct CacheStatistics {
  std::size_t entries = 0;
  std::size_t bytes = 0;   // charged, bookkeeping included
  std::size_t budget = 0;
  std::size_t main_entries = 0;  // entries that were used again after they came in
  std::uint64_t insertions = 0;  // values kept since the cache was made
};

// Every locale cache of the process under its name, with what it holds.
struct NamedCacheStatistics {
  std::string_view name;
  CacheStatistics statistics;
};
std::vector<NamedCacheStatistics> locale_cache_statistics();

// Bytes of `text` outside the string object itself.
inline std::size_t heap_bytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

// The untyped cache behind LocaleDataCache.
class LocaleCacheCore {
 public:
  // What an entry costs beside its value and its key: the table's node and bucket, its place in
  // a queue and among the remembered hashes, the shared pointer's control block.
  static constexpr std::size_t kEntryOverhead = 192;

  // Listed by locale_cache_statistics() under `name` (a literal) while it exists.
  LocaleCacheCore(std::string_view name, std::size_t budget);
  ~LocaleCacheCore();
  LocaleCacheCore(const LocaleCacheCore&) = delete;
  LocaleCacheCore& operator=(const LocaleCacheCore&) = delete;

  // The value under `key`, or null; a hit counts a use of its entry.
  std::shared_ptr<const void> find(std::string_view key);

  // Keeps `value` (of `value_bytes`) under `key` unless an entry is there already, evicting
  // what the budget needs; the value the cache now holds under `key` (`value` when it is too
  // large to keep).
  std::shared_ptr<const void> insert(std::string_view key, std::shared_ptr<const void> value,
                                     std::size_t value_bytes);

  std::string_view name() const { return name_; }
  CacheStatistics statistics() const;

 private:
  struct Entry {
    std::shared_ptr<const void> value;
    std::size_t charge = 0;
    std::uint64_t hash = 0;
    std::atomic<std::uint8_t> uses{0};  // since it came in or last had its turn; at most 3
  };
  using Table = std::unordered_map<std::string, Entry, keyed_hash::TextHash, std::equal_to<>>;
  using Slot = Table::value_type*;  // stays valid when the table rehashes, unlike an iterator

  void evict_one();
  bool evict_from_small();
  void evict_from_main();
  void forget(Slot slot);
  void remember(std::uint64_t hash);

  const std::string_view name_;
  const std::size_t budget_;
  const std::size_t small_budget_;
  mutable std::shared_mutex mutex_;
  Table table_;
  std::deque<Slot> small_;  // oldest first
  std::deque<Slot> main_;
  std::size_t bytes_ = 0;
  std::size_t small_bytes_ = 0;
  std::deque<std::uint64_t> ghost_order_;  // hashes of keys evicted from the small queue, oldest first
  std::unordered_set<std::uint64_t> ghosts_;  // the same; keyed hashes, so no input chooses their places
  std::uint64_t insertions_ = 0;
};

template <class Value>
class LocaleDataCache {
 public:
  // What one value takes in memory beside the control block: its object and what it owns.
  using SizeOf = std::size_t (*)(const Value&);

  LocaleDataCache(std::string_view name, std::size_t budget, SizeOf size_of) : core_(name, budget), size_of_(size_of) {}

  // The cached value of `key`, or the one `build` makes (an expected of Value), kept on success.
  template <class Build>
  auto get(std::string_view key, Build&& build)
      -> std::expected<std::shared_ptr<const Value>, typename decltype(build())::error_type> {
    if (auto found = find(key)) return found;
    auto built = build();
    if (!built) return std::unexpected(std::move(built.error()));
    return insert(key, std::make_shared<const Value>(std::move(*built)));
  }

  // The value cached under `key`, or null.
  std::shared_ptr<const Value> find(std::string_view key) { return typed(core_.find(key)); }

  // Keeps `value` under `key` unless another thread kept one first; the value to use.
  std::shared_ptr<const Value> insert(std::string_view key, std::shared_ptr<const Value> value) {
    const std::size_t bytes = size_of_(*value);
    return typed(core_.insert(key, std::move(value), bytes));
  }

  CacheStatistics statistics() const { return core_.statistics(); }

 private:
  static std::shared_ptr<const Value> typed(std::shared_ptr<const void> value) {
    const auto* pointer = static_cast<const Value*>(value.get());
    return std::shared_ptr<const Value>(std::move(value), pointer);
  }

  LocaleCacheCore core_;
  const SizeOf size_of_;
};

}  // namespace locale_numbers
