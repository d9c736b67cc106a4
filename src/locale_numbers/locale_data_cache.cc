#include "locale_numbers/locale_data_cache.h"

#include <algorithm>
#include <mutex>

namespace locale_numbers {
namespace {

// The CLOCK's second chance: an entry used since the hand last passed is passed over once.
constexpr std::uint8_t kMostUses = 1;
// A key asked for once lately is a one-off: it never leaves the window.
constexpr std::uint8_t kLeastAdmittedRequests = 2;
constexpr std::size_t kFirstSketchEntries = 64;
// The entries a candidate for the main queue meets before it gives up.
constexpr std::size_t kVictimsMet = 4;
// An entry's rhythm: a slow average of the gaps between its requests and of how far they stray
// from it (as TCP times its retransmissions), each gap counted as at most four usual gaps, so
// that one use after a long pause (a working set's entry asked for once after the site moved on)
// moves it a little.
constexpr std::uint32_t kGapAveragedOver = 8;
constexpr std::uint32_t kSpreadAveragedOver = 4;
constexpr std::uint32_t kLongestGapCounted = 4;
// An entry has gone stale once unused for longer than its usual gap and four spreads, and at least
// one and a half usual gaps: keys asked for in turn go stale half a round after their turn passed
// them by, and keys asked for at random, whose gaps stray about three quarters of their mean from
// it, once in fifty gaps.
constexpr std::uint32_t kSpreadsTolerated = 4;

struct Rhythm {
  std::uint64_t gap;
  std::uint64_t spread;
};

Rhythm next_rhythm(Rhythm rhythm, std::uint32_t since) {
  if (rhythm.gap == 0) return {since, since / 2};
  const std::uint64_t counted = std::min<std::uint64_t>(since, kLongestGapCounted * rhythm.gap);
  const std::uint64_t error = counted > rhythm.gap ? counted - rhythm.gap : rhythm.gap - counted;
  return {rhythm.gap - rhythm.gap / kGapAveragedOver + counted / kGapAveragedOver,
          rhythm.spread - rhythm.spread / kSpreadAveragedOver + error / kSpreadAveragedOver};
}

std::uint64_t stale_after(Rhythm rhythm) {
  return rhythm.gap + std::max(rhythm.gap / 2, kSpreadsTolerated * rhythm.spread);
}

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
    : name_(name),
      budget_(budget),
      window_budget_(budget / 10),
      sketch_(std::make_unique<FrequencySketch>(kFirstSketchEntries)),
      bytes_(sketch_->bytes()) {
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
  const std::uint64_t hash = keyed_hash::hash_text(key);
  const auto now = static_cast<std::uint32_t>(clock_.fetch_add(1, std::memory_order_relaxed) + 1);
  std::shared_lock lock(mutex_);
  sketch_->count(hash);
  const auto found = table_.find(key);
  if (found == table_.end()) return nullptr;
  Entry& entry = found->second;
  // Readers race on these counters: a lost update costs nothing, and a use count once full is
  // not written again.
  const std::uint8_t uses = entry.uses.load(std::memory_order_relaxed);
  if (uses < kMostUses) entry.uses.store(uses + 1, std::memory_order_relaxed);
  const std::uint32_t since = now - entry.last_use.exchange(now, std::memory_order_relaxed);
  const Rhythm next = next_rhythm(
      {entry.gap.load(std::memory_order_relaxed), entry.spread.load(std::memory_order_relaxed)}, since);
  entry.gap.store(static_cast<std::uint32_t>(next.gap), std::memory_order_relaxed);
  entry.spread.store(static_cast<std::uint32_t>(next.spread), std::memory_order_relaxed);
  return entry.value;
}

std::shared_ptr<const void> LocaleCacheCore::insert(std::string_view key, std::shared_ptr<const void> value,
                                                    std::size_t value_bytes) {
  const std::size_t charge = value_bytes + key.size() + kEntryOverhead;
  if (charge > window_budget_) return value;
  const std::uint64_t hash = keyed_hash::hash_text(key);
  std::unique_lock lock(mutex_);
  const auto [place, added] = table_.try_emplace(std::string(key));
  if (!added) return place->second.value;
  const Slot slot = &*place;
  Entry& entry = slot->second;
  const auto now = static_cast<std::uint32_t>(clock_.load(std::memory_order_relaxed));
  entry.value = std::move(value);
  entry.charge = charge;
  entry.hash = hash;
  entry.last_use.store(now, std::memory_order_relaxed);
  window_.push_back(slot);
  window_bytes_ += charge;
  bytes_ += charge;
  ++insertions_;
  fit_sketch_to_entries();
  auto kept = entry.value;  // the entry may have to leave the window at once when the main queue is full
  while (window_bytes_ > window_budget_) admit_oldest_of_window(now);
  // A larger sketch takes its bytes from the main queue.
  while (bytes_ > budget_ && !main_.empty()) {
    const Slot victim = next_victim();
    main_.pop_front();
    forget(victim);
  }
  return kept;
}

CacheStatistics LocaleCacheCore::statistics() const {
  std::shared_lock lock(mutex_);
  return {window_.size() + main_.size(), bytes_, budget_, main_.size(), insertions_};
}

// The sketch is sized for as many entries as the budget holds at their average charge so far: one
// too small would count unrelated keys together and end its periods before a working set comes
// round again. A larger one takes over the estimates of the keys held; those of keys let go start
// again.
void LocaleCacheCore::fit_sketch_to_entries() {
  const std::size_t average = std::max((bytes_ - sketch_->bytes()) / table_.size(), kEntryOverhead);
  const std::size_t entries = budget_ / average;
  if (entries <= sketch_->entries()) return;
  auto larger = std::make_unique<FrequencySketch>(entries);
  for (const auto& [key, entry] : table_) larger->carry_over(entry.hash, sketch_->estimate(entry.hash));
  bytes_ += larger->bytes();
  bytes_ -= sketch_->bytes();
  sketch_ = std::move(larger);
}

void LocaleCacheCore::admit_oldest_of_window(std::uint32_t now) {
  const Slot slot = window_.front();
  window_.pop_front();
  Entry& entry = slot->second;
  window_bytes_ -= entry.charge;
  if (!outranks_what_it_would_push_out(entry, now)) {
    forget(slot);
    return;
  }
  main_.push_back(slot);
}

// The main queue holds what the window's share and the sketch leave of the budget; the candidate,
// out of the window, is counted in it already. It meets the CLOCK's next entries unused since
// their last turn, a few of them: one that outranks it goes to the back of the queue, so that the
// next candidate meets the next entry and a stale one is found behind a few that are not.
bool LocaleCacheCore::outranks_what_it_would_push_out(const Entry& candidate, std::uint32_t now) {
  const std::uint8_t frequency = sketch_->estimate(candidate.hash);
  if (frequency < kLeastAdmittedRequests) return false;
  // Not found again while in the window: its earlier requests came before it was built, over a
  // longer span than the window's (a working set's next round), not in one burst (a page and its
  // request).
  const bool returning = candidate.gap.load(std::memory_order_relaxed) == 0;
  std::size_t met = 0;
  while (bytes_ - window_bytes_ + window_budget_ > budget_) {
    if (main_.empty() || met == kVictimsMet) return false;
    const Slot victim = next_victim();
    main_.pop_front();
    ++met;
    if (frequency <= standing(victim->second, now, returning)) {
      main_.push_back(victim);
      continue;
    }
    forget(victim);
  }
  return true;
}

// The CLOCK's next entry unused since its last turn, left at the front; the hand takes the use of
// each entry it passes over, so the loop ends within two rounds.
LocaleCacheCore::Slot LocaleCacheCore::next_victim() {
  while (true) {
    const Slot slot = main_.front();
    Entry& entry = slot->second;
    const std::uint8_t uses = entry.uses.load(std::memory_order_relaxed);
    if (uses == 0) return slot;
    entry.uses.store(uses - 1, std::memory_order_relaxed);
    main_.pop_front();
    main_.push_back(slot);
  }
}

// How often an entry was asked for lately, against a candidate that is `returning` or not. Once
// it has gone stale (unused for longer than its rhythm allows; before its second request here,
// taking for its gap what its frequency implies over the sketch's period, at most a round of the
// main queue, and half that for its spread) it counts for nothing against a returning key, and as
// a key asked for twice against one asked for twice in a burst: a hot key whose gap ran long by
// chance keeps its place against the keys a visitor uses twice.
std::uint8_t LocaleCacheCore::standing(const Entry& entry, std::uint32_t now, bool returning) const {
  const std::uint8_t frequency = sketch_->estimate(entry.hash);
  Rhythm rhythm{entry.gap.load(std::memory_order_relaxed), entry.spread.load(std::memory_order_relaxed)};
  if (rhythm.gap == 0) {
    const std::uint64_t gap =
        std::min<std::uint64_t>(sketch_->period() / std::max<std::uint8_t>(frequency, 1), main_.size());
    rhythm = {gap, gap / 2};
  }
  const std::uint32_t idle = now - entry.last_use.load(std::memory_order_relaxed);
  if (idle <= stale_after(rhythm)) return frequency;
  return returning ? 0 : std::min(frequency, kLeastAdmittedRequests);
}

void LocaleCacheCore::forget(Slot slot) {
  bytes_ -= slot->second.charge;
  table_.erase(table_.find(slot->first));
}

}  // namespace locale_numbers
