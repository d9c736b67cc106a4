#pragma once
// A cache of data derived from a locale, keyed by the locale's ICU name or by the locale text it
// was parsed from, that holds a server's working set and keeps it through keys seen once or a few
// times. Building the data is a pure function of the key, so a cached entry equals a fresh one
// byte for byte; only successes are kept, and a failed build (a refusal for want of stack among
// them) leaves the cache as it was. A hit never builds.
//
// Bounded by memory, not by a count: each entry is charged its value's size, its key and the
// cache's own bookkeeping, and the entries together stay within the cache's budget whatever the
// keys. Admission is frequency-aware, after W-TinyLFU (Einziger et al., as in Caffeine): a sketch
// sized for the entries held counts how often each key was asked for lately (frequency_sketch.h).
// A new key enters a window, a FIFO queue of a tenth of the budget, where a key asked for again
// soon (a page and its request) finds it; when the window is full its oldest entry moves on to the
// main queue only if it was asked for at least twice lately, and, where the main queue is full,
// more often than the entry it would push out. So keys seen once never reach the main queue, and
// keys seen a few times do not push out a hot entry used once in hundreds of calls. The main queue
// is a CLOCK that passes over an entry used since its last turn. The entry it would push out goes
// stale once unused for longer than its rhythm of use allows (its usual gap between uses and how
// far its gaps stray from it, slow averages): it then gives its place to a key that comes back
// round after leaving the window, so that a working set that moves on (a site whose pages change)
// gives its place to the new one within a few rounds, not after the sketch forgets; against a key
// asked for twice in one burst it counts as asked for twice, so that a hot key whose gap ran long
// by chance is not pushed out by a visitor. A hit changes nothing but counters (the sketch's, the
// entry's use count, last use and rhythm), so hits share a reader lock and do not wait
// for each other; filling and evicting take the lock alone.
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
#include <utility>
#include <vector>

#include "keyed_hash/keyed_hash.h"
#include "locale_numbers/frequency_sketch.h"

namespace locale_numbers {

// What a cache holds, for tests and benchmarks.
struct CacheStatistics {
  std::size_t entries = 0;
  std::size_t bytes = 0;   // charged, bookkeeping included
  std::size_t budget = 0;
  std::size_t main_entries = 0;  // entries admitted past the window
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
  // a queue, the shared pointer's control block.
  static constexpr std::size_t kEntryOverhead = 192;

  // Listed by locale_cache_statistics() under `name` (a literal) while it exists.
  LocaleCacheCore(std::string_view name, std::size_t budget);
  ~LocaleCacheCore();
  LocaleCacheCore(const LocaleCacheCore&) = delete;
  LocaleCacheCore& operator=(const LocaleCacheCore&) = delete;

  // The value under `key`, or null; counts a request of `key` either way.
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
    std::atomic<std::uint8_t> uses{0};       // whether used since it came in or last had its turn
    std::atomic<std::uint32_t> last_use{0};  // the request clock's low bits at its last request
    std::atomic<std::uint32_t> gap{0};       // its usual gap between requests; 0 before a second
    std::atomic<std::uint32_t> spread{0};    // how far its gaps usually stray from the usual one
  };
  using Table = std::unordered_map<std::string, Entry, keyed_hash::TextHash, std::equal_to<>>;
  using Slot = Table::value_type*;  // stays valid when the table rehashes, unlike an iterator

  void fit_sketch_to_entries();
  void admit_oldest_of_window(std::uint32_t now);
  bool outranks_what_it_would_push_out(const Entry& candidate, std::uint32_t now);
  Slot next_victim();
  std::uint8_t standing(const Entry& entry, std::uint32_t now, bool returning) const;
  void forget(Slot slot);

  const std::string_view name_;
  const std::size_t budget_;
  const std::size_t window_budget_;
  std::atomic<std::uint64_t> clock_{0};  // requests so far
  mutable std::shared_mutex mutex_;
  std::unique_ptr<FrequencySketch> sketch_;  // replaced, larger, as the entries outgrow it
  Table table_;
  std::deque<Slot> window_;  // oldest first
  std::deque<Slot> main_;    // the CLOCK's hand at the front
  std::size_t bytes_ = 0;  // the sketch and every entry
  std::size_t window_bytes_ = 0;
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
