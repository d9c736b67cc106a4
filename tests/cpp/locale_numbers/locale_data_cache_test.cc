#include "locale_numbers/locale_data_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <expected>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using locale_numbers::LocaleDataCache;

std::size_t text_size(const std::string& text) { return sizeof(text) + locale_numbers::heap_bytes(text); }

// A cache of texts that counts its builds; the value of a key is the key and a tail of `tail` bytes.
class CountedCache {
 public:
  CountedCache(std::size_t budget, std::size_t tail = 0) : cache_("test texts", budget, text_size), tail_(tail) {}

  std::shared_ptr<const std::string> get(const std::string& key) {
    auto value = cache_.get(key, [&]() -> std::expected<std::string, int> {
      ++builds_;
      return value_of(key);
    });
    return value ? *value : nullptr;
  }

  std::string value_of(const std::string& key) const { return key + std::string(tail_, '.'); }
  bool holds(const std::string& key) { return cache_.find(key) != nullptr; }
  std::size_t builds() const { return builds_; }
  locale_numbers::CacheStatistics statistics() const { return cache_.statistics(); }

 private:
  LocaleDataCache<std::string> cache_;
  std::size_t tail_;
  std::atomic<std::size_t> builds_ = 0;
};

std::string one_off(std::size_t index) { return "one-off " + std::to_string(index); }

TEST(LocaleDataCache, AWorkingSetWithinTheBudgetIsBuiltAtMostTwice) {
  // 1,200 entries of some 300 bytes in 1 MiB: a key asked for once leaves with the window, and
  // once asked for again it stays; every round after the second finds them all.
  CountedCache cache(1 << 20, 64);
  for (int round = 0; round < 5; ++round) {
    for (int index = 0; index < 1200; ++index) {
      const std::string key = "key " + std::to_string(index);
      ASSERT_EQ(*cache.get(key), cache.value_of(key));
    }
  }
  EXPECT_LE(cache.builds(), 2u * 1200u);
  const std::size_t builds = cache.builds();
  for (int index = 0; index < 1200; ++index) cache.get("key " + std::to_string(index));
  EXPECT_EQ(cache.builds(), builds);
}

TEST(LocaleDataCache, HotKeysKeepTheirEntriesAmongOneOffKeys) {
  // Room for some 1,000 entries; 40 hot keys, each asked for again after 320 keys seen once.
  CountedCache cache(256 << 10);
  std::size_t next_one_off = 0;
  std::size_t hot_calls = 0;
  for (int round = 0; round < 25'000; ++round) {
    cache.get("hot " + std::to_string(round % 40));
    ++hot_calls;
    for (int i = 0; i < 8; ++i) cache.get(one_off(next_one_off++));
  }
  const std::size_t hot_builds = cache.builds() - next_one_off;
  // Each hot key is built once and, when it was used too seldom to leave the small queue before
  // its second call, once more; every later call finds it.
  EXPECT_LE(hot_builds, 2u * 40u);
  EXPECT_GT(hot_calls, 100u * hot_builds);
}

TEST(LocaleDataCache, AKeyUsedAgainOutlivesKeysSeenOnce) {
  CountedCache cache(64 << 10);
  cache.get("used");
  cache.get("used");
  for (std::size_t index = 0; index < 5'000; ++index) cache.get(one_off(index));
  EXPECT_TRUE(cache.holds("used"));
  EXPECT_FALSE(cache.holds(one_off(0)));
}

TEST(LocaleDataCache, AKeyBackSoonAfterItsEvictionIsKeptThroughTheNextFlood) {
  CountedCache cache(64 << 10);
  std::size_t next = 0;
  cache.get("returning");
  // It is the first entry to go, then a few more after it.
  const auto evicted = [&] { return cache.statistics().insertions - cache.statistics().entries; };
  while (evicted() == 0) cache.get(one_off(next++));
  for (int i = 0; i < 40; ++i) cache.get(one_off(next++));
  const std::size_t builds = cache.builds();
  cache.get("returning");  // evicted; asked for twice now, it passes the window into the main queue
  EXPECT_EQ(cache.builds(), builds + 1);
  for (int i = 0; i < 5'000; ++i) cache.get(one_off(next++));
  EXPECT_TRUE(cache.holds("returning"));
  EXPECT_EQ(cache.builds(), builds + 1 + 5'000);
}

// Keys asked for exactly twice, the second time a few calls after the first (a page and its
// request), one between every two hot calls: far more of them than the cache holds. Every hot key
// is used once in 2 x `hot` calls. The builds of hot keys.
std::size_t hot_builds_among_keys_used_twice(CountedCache& cache, int hot, int rounds, std::size_t& next) {
  std::vector<std::string> pending;
  const std::size_t builds = cache.builds();
  std::size_t tail_builds = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::size_t before = cache.builds();
    if (pending.size() > 3 || (round % 2 == 0 && !pending.empty())) {
      cache.get(pending.front());
      pending.erase(pending.begin());
    } else {
      pending.push_back(one_off(next++));
      cache.get(pending.back());
    }
    tail_builds += cache.builds() - before;
    cache.get("hot " + std::to_string(round % hot));
  }
  return cache.builds() - builds - tail_builds;
}

TEST(LocaleDataCache, HotKeysKeepTheirEntriesAmongKeysUsedTwice) {
  // Room for some 440 entries of some 750 bytes past the window, 400 of them hot: once the hot
  // keys hold the main queue, keys used twice pass through the window and leave it again.
  CountedCache cache(400 << 10, 250);
  std::size_t next = 0;
  EXPECT_LE(hot_builds_among_keys_used_twice(cache, 400, 30'000, next), 3u * 400u);
  // S3-FIFO, or a plain FIFO into the main queue, builds the hot keys again every few rounds.
  EXPECT_LE(hot_builds_among_keys_used_twice(cache, 400, 30'000, next), 400u / 10);
}

// `count` rounds over the `keys` keys of working set `set`.
void ask_in_rounds(CountedCache& cache, int set, int keys, int count) {
  for (int round = 0; round < count; ++round) {
    for (int index = 0; index < keys; ++index) cache.get("set " + std::to_string(set) + " " + std::to_string(index));
  }
}

TEST(LocaleDataCache, AWorkingSetThatMovesOnTakesTheOldOnesPlaceWithinRounds) {
  // Three working sets of 256 keys in turn, each asked for in rounds, in room for some 470: once
  // the first has gone unused, the third takes its place after two rounds of its own, however
  // often the first was asked for before.
  CountedCache cache(400 << 10, 250);
  const auto rounds = [&](int set, int count) { ask_in_rounds(cache, set, 256, count); };
  rounds(0, 40);
  rounds(1, 2);
  rounds(2, 2);
  const std::size_t builds = cache.builds();
  rounds(2, 3);
  EXPECT_LE(cache.builds() - builds, 256u / 8) << "the third set is still being built";
}

TEST(LocaleDataCache, HotKeysAskedForAtRandomKeepTheirEntriesAmongKeysUsedTwice) {
  // 300 hot keys in room for some 440, each hot call a key at random, so that a hot key's gap now
  // and then runs to several times its mean: a visitor's key used twice in a row does not take
  // its place then.
  CountedCache cache(400 << 10, 250);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> hot_key(0, 299);
  const auto hot_builds = [&](int calls, std::size_t& visitor) {
    std::size_t builds = 0;
    for (int call = 0; call < calls; ++call) {
      cache.get(one_off(visitor / 2));
      ++visitor;
      const std::size_t before = cache.builds();
      cache.get("hot " + std::to_string(hot_key(random)));
      builds += cache.builds() - before;
    }
    return builds;
  };
  std::size_t visitor = 0;
  hot_builds(20'000, visitor);
  // A stale entry given up to a key asked for twice in a burst builds some 7% of the hot calls
  // again.
  EXPECT_LE(hot_builds(60'000, visitor), 60'000u / 200);
}

TEST(LocaleDataCache, AWorkingSetUsedInTurnGoesStaleSoonAfterItsTurnPasses) {
  // 400 keys asked for in turn, each once in 400 calls, in room for some 440; then a set of 200
  // takes their place in its fourth round: keys asked for in so steady a rhythm have gone stale
  // once a round and a half has passed them by.
  CountedCache cache(400 << 10, 250);
  ask_in_rounds(cache, 0, 400, 7);
  ask_in_rounds(cache, 1, 200, 4);
  const std::size_t builds = cache.builds();
  ask_in_rounds(cache, 1, 200, 3);
  // Taking every entry for stale only after three of its gaps, however steady, keeps the old set
  // two rounds more.
  EXPECT_LE(cache.builds() - builds, 200u / 8) << "the new set is still being built";
}

TEST(LocaleDataCache, AWorkingSetStillHeldAndAskedForOnceAfterAPauseGivesWayWithinRounds) {
  // Two working sets of 200 keys, each asked for in rounds, in room for some 440, the second for
  // long; then each key of theirs once more, found, and a set of 400 takes their place in its
  // fourth round.
  CountedCache cache(400 << 10, 250);
  const auto rounds = [&](int set, int count) { ask_in_rounds(cache, set, set == 2 ? 400 : 200, count); };
  rounds(0, 7);
  rounds(1, 20);
  const std::size_t held = cache.builds();
  rounds(0, 1);
  rounds(1, 1);
  ASSERT_EQ(cache.builds(), held);
  rounds(2, 4);
  const std::size_t builds = cache.builds();
  rounds(2, 3);
  // An average of the gaps that takes the long pause before that one use as it came (a fast
  // average, or one that counts a gap of any length) takes it for the old sets' rhythm.
  EXPECT_LE(cache.builds() - builds, 400u / 8) << "the new set is still being built";
}

TEST(LocaleDataCache, AWorkingSetAskedForOnceAfterAPauseGivesWayWithinRounds) {
  // Three working sets of 256 keys, each asked for in rounds, in room for some 470; then each key
  // of theirs once more (a page of each kind still visited), and a new set takes their place in
  // its fourth round, however often the old ones were asked for before.
  CountedCache cache(400 << 10, 250);
  const auto rounds = [&](int set, int count) { ask_in_rounds(cache, set, 256, count); };
  for (int set = 0; set < 3; ++set) rounds(set, 7);
  for (int set = 0; set < 3; ++set) rounds(set, 1);
  rounds(3, 4);
  const std::size_t builds = cache.builds();
  rounds(3, 3);
  // Rebuilt by that use, the old entries have no gap of their own yet: taking for it what their
  // frequency implies over the sketch's whole period keeps them rounds longer.
  EXPECT_LE(cache.builds() - builds, 256u / 8) << "the new set is still being built";
}

TEST(LocaleDataCache, KeysSeenOnceLeaveNothingBehind) {
  // What the cache remembers of keys it let go stays within its fixed bookkeeping: a million keys
  // seen once leave the process as it was after the first hundred thousand. And they stay out of
  // the main queue: past the window only those the sketch takes for keys seen twice, a few in a
  // thousand, while its periods end; a sketch that never forgets takes them all.
  const auto resident_kib = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return 0L;
  };
  CountedCache cache(64 << 10);
  for (std::size_t index = 0; index < 20'000; ++index) cache.get(one_off(index));
  EXPECT_LE(cache.statistics().main_entries, 20'000u / 500);
  for (std::size_t index = 20'000; index < 100'000; ++index) cache.get(one_off(index));
  [[maybe_unused]] const long before = resident_kib();
  for (std::size_t index = 100'000; index < 1'000'000; ++index) cache.get(one_off(index));
  EXPECT_LE(cache.statistics().bytes, cache.statistics().budget);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer holds freed memory back: the resident size says nothing then
  EXPECT_LT(resident_kib() - before, 4 << 10) << "kilobytes grown";
#endif
}

TEST(LocaleDataCache, MemoryStaysWithinTheBudgetWhateverTheKeys) {
  constexpr std::size_t kBudget = 64 << 10;
  CountedCache cache(kBudget, 700);
  for (std::size_t index = 0; index < 20'000; ++index) {
    cache.get(one_off(index) + std::string(index % 300, 'k'));
    ASSERT_LE(cache.statistics().bytes, kBudget) << index;
  }
  const auto statistics = cache.statistics();
  EXPECT_EQ(statistics.budget, kBudget);
  EXPECT_GE(statistics.entries, 4u);  // keys seen once: the window holds a few
  // Each entry is charged its value, its key and the bookkeeping.
  EXPECT_GE(statistics.bytes, statistics.entries * (700 + locale_numbers::LocaleCacheCore::kEntryOverhead));
}

TEST(LocaleDataCache, AValueLargerThanTheSmallQueueIsGivenButNotKept) {
  CountedCache cache(10 << 10, 2000);
  EXPECT_EQ(*cache.get("large"), cache.value_of("large"));
  EXPECT_FALSE(cache.holds("large"));
  EXPECT_EQ(cache.statistics().entries, 0u);
}

TEST(LocaleDataCache, AFailedBuildKeepsNothing) {
  LocaleDataCache<std::string> cache("test texts", 64 << 10, text_size);
  const auto failed =
      cache.get("key", []() -> std::expected<std::string, std::string> { return std::unexpected("no data"); });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no data");
  EXPECT_EQ(cache.statistics().entries, 0u);
  const auto built = cache.get("key", []() -> std::expected<std::string, std::string> { return "data"; });
  ASSERT_TRUE(built);
  EXPECT_EQ(**built, "data");
}

TEST(LocaleDataCache, ThreadsShareEntriesAndKeepWhatTheyHoldAfterEviction) {
  // Eight threads fill and read one cache: hot keys they share and keys each sees once, enough
  // to evict. Every value equals a single thread's, and values a thread holds stay readable after
  // their entries go (the sanitized build checks the memory).
  CountedCache cache(32 << 10, 100);
  constexpr int kThreads = 8;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int thread = 0; thread < kThreads; ++thread) {
    threads.emplace_back([&, thread] {
      std::vector<std::shared_ptr<const std::string>> held;
      for (int call = 0; call < 4'000; ++call) {
        const std::string key = call % 3 == 0 ? "hot " + std::to_string(call % 16)
                                              : one_off(static_cast<std::size_t>(thread) * 1'000'000 + call);
        auto value = cache.get(key);
        if (*value != cache.value_of(key)) ++wrong;
        if (call % 500 == 0) held.push_back(std::move(value));
        if (call % 97 == 0) cache.statistics();
      }
      for (const auto& value : held) {
        if (value->empty() || value->back() != '.') ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(cache.statistics().bytes, std::size_t{32} << 10);
}

TEST(LocaleDataCache, EveryCacheIsListedUnderItsName) {
  LocaleDataCache<std::string> cache("a listed cache", 1 << 10, text_size);
  const auto listed = locale_numbers::locale_cache_statistics();
  const auto found =
      std::ranges::find(listed, std::string_view("a listed cache"), &locale_numbers::NamedCacheStatistics::name);
  ASSERT_NE(found, listed.end());
  EXPECT_EQ(found->statistics.budget, 1u << 10);
}

}  // namespace
