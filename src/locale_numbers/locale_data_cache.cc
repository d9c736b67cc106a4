#include "locale_numbers/locale_data_cache.h"

#include <algorithm>
#include <mutex>

namespace locale_numbers {
namespace {

constexpr std::uint8_t kMostUses = 3;

// The caches that exist: the process's are made once and never destroyed, as is this list.
struct CacheList {
  std::mutex mutex;
  std::vector<const LocaleCacheCore*> caches;
};

CacheList& cache_list() {
  static auto& list = *new CacheList;
  return list;
}

}  // namespace

std::vector<NamedCacheStatistics> locale_cache_statistics() {
  CacheList& list = cache_list();
  std::lock_guard lock(list.mutex);
  std::vector<NamedCacheStatistics> out;
  for (const LocaleCacheCore* cache : list.caches) out.push_back({cache->name(), cache->statistics()});
  return out;
}

LocaleCacheCore::LocaleCacheCore(std::string_view name, std::size_t budget)
    : name_(name), budget_(budget), small_budget_(budget / 10) {
  CacheList& list = cache_list();
  std::lock_guard lock(list.mutex);
  list.caches.push_back(this);
}

LocaleCacheCore::~LocaleCacheCore() {
  CacheList& list = cache_list();
  std::lock_guard lock(list.mutex);
  std::erase(list.caches, this);
}

std::shared_ptr<const void> LocaleCacheCore::find(std::string_view key) {
  std::shared_lock lock(mutex_);
  const auto found = table_.find(key);
  if (found == table_.end()) return nullptr;
  Entry& entry = found->second;
  // Readers race on the counter: a lost increment costs nothing, and once it is full no reader
  // writes to the entry again.
  const std::uint8_t uses = entry.uses.load(std::memory_order_relaxed);
  if (uses < kMostUses) entry.uses.store(uses + 1, std::memory_order_relaxed);
  return entry.value;
}

std::shared_ptr<const void> LocaleCacheCore::insert(std::string_view key, std::shared_ptr<const void> value,
                                                    std::size_t value_bytes) {
  const std::size_t charge = value_bytes + key.size() + kEntryOverhead;
  if (charge > small_budget_) return value;
  const std::uint64_t hash = keyed_hash::hash_text(key);
  std::unique_lock lock(mutex_);
  const auto [place, added] = table_.try_emplace(std::string(key));
  if (!added) return place->second.value;
  const Slot slot = &*place;
  Entry& entry = slot->second;
  entry.value = std::move(value);
  entry.charge = charge;
  entry.hash = hash;
  // Bytes are made free before the entry counts, so that it is not its own first victim.
  while (bytes_ + charge > budget_) evict_one();
  if (ghosts_.contains(hash)) {
    main_.push_back(slot);
  } else {
    small_.push_back(slot);
    small_bytes_ += charge;
  }
  bytes_ += charge;
  ++insertions_;
  return entry.value;
}

CacheStatistics LocaleCacheCore::statistics() const {
  std::shared_lock lock(mutex_);
  return {small_.size() + main_.size(), bytes_, budget_, main_.size(), insertions_};
}

void LocaleCacheCore::evict_one() {
  if ((small_bytes_ >= small_budget_ || main_.empty()) && evict_from_small()) return;
  evict_from_main();
}

bool LocaleCacheCore::evict_from_small() {
  while (!small_.empty()) {
    const Slot slot = small_.front();
    small_.pop_front();
    Entry& entry = slot->second;
    small_bytes_ -= entry.charge;
    if (entry.uses.load(std::memory_order_relaxed) > 0) {
      entry.uses.store(0, std::memory_order_relaxed);
      main_.push_back(slot);
      continue;
    }
    remember(entry.hash);
    forget(slot);
    return true;
  }
  return false;
}

void LocaleCacheCore::evict_from_main() {
  // Each turn takes a use from the entry it passes over, so the loop ends within four rounds.
  while (!main_.empty()) {
    const Slot slot = main_.front();
    main_.pop_front();
    Entry& entry = slot->second;
    const std::uint8_t uses = entry.uses.load(std::memory_order_relaxed);
    if (uses > 0) {
      entry.uses.store(uses - 1, std::memory_order_relaxed);
      main_.push_back(slot);
      continue;
    }
    forget(slot);
    return;
  }
}

void LocaleCacheCore::forget(Slot slot) {
  bytes_ -= slot->second.charge;
  table_.erase(table_.find(slot->first));
}

void LocaleCacheCore::remember(std::uint64_t hash) {
  if (!ghosts_.insert(hash).second) return;
  ghost_order_.push_back(hash);
  // As many as the cache holds entries: a key back within one turn of the cache is known.
  const std::size_t kept = std::max<std::size_t>(small_.size() + main_.size(), 16);
  while (ghost_order_.size() > kept) {
    ghosts_.erase(ghost_order_.front());
    ghost_order_.pop_front();
  }
}

}  // namespace locale_numbers
