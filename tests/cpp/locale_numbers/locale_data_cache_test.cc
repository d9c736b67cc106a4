#include "locale_numbers/locale_data_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <expected>
#include <memory>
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

TEST(LocaleDataCache, AWorkingSetWithinTheBudgetIsBuiltOnce) {
  // 1,200 entries of some 300 bytes in 1 MiB: every round after the first finds them all.
  CountedCache cache(1 << 20, 64);
  for (int round = 0; round < 5; ++round) {
    for (int index = 0; index < 1200; ++index) {
      const std::string key = "key " + std::to_string(index);
      ASSERT_EQ(*cache.get(key), cache.value_of(key));
    }
  }
  EXPECT_EQ(cache.builds(), 1200u);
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
  const std::size_t main_before = cache.statistics().main_entries;
  cache.get("returning");  // evicted, and remembered: it enters the main queue
  EXPECT_EQ(cache.builds(), builds + 1);
  EXPECT_EQ(cache.statistics().main_entries, main_before + 1);
  for (int i = 0; i < 5'000; ++i) cache.get(one_off(next++));
  cache.get("returning");
  EXPECT_EQ(cache.builds(), builds + 1 + 5'000);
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
  EXPECT_GT(statistics.entries, 10u);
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
