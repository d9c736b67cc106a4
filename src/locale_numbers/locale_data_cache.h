#pragma once
// A bounded cache of data derived from a locale, keyed by the locale's full ICU name or by the
// locale text it was parsed from. Building the data is a pure function of the locale, so a
// cached entry equals a fresh one byte for byte; only successes are kept. When full, the oldest
// entry goes. One cache serves every thread: its mutex guards the map and the order, and an entry
// is never changed once made, so a value found stays valid for its holder even after eviction.
// Each cache is made once and never destroyed (`static auto& cache = *new LocaleDataCache<...>`):
// threads may still be reading it while the process exits.
#include <cstddef>
#include <deque>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace locale_numbers {

template <class Value>
class LocaleDataCache {
 public:
  static constexpr std::size_t capacity = 256;

  // The cached value of `key`, or the one `build` makes (an expected of Value), kept on success.
  template <class Build>
  auto get(const std::string& key, Build&& build)
      -> std::expected<std::shared_ptr<const Value>, typename decltype(build())::error_type> {
    if (auto found = find(key)) return found;
    auto built = build();
    if (!built) return std::unexpected(std::move(built.error()));
    auto value = std::make_shared<const Value>(std::move(*built));
    insert(key, value);
    return value;
  }

  // The value cached under `key`, or null.
  std::shared_ptr<const Value> find(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    return found == entries_.end() ? nullptr : found->second;
  }

  void insert(const std::string& key, std::shared_ptr<const Value> value) {
    std::lock_guard lock(mutex_);
    if (!entries_.emplace(key, std::move(value)).second) return;
    order_.push_back(key);
    if (order_.size() > capacity) {
      entries_.erase(order_.front());
      order_.pop_front();
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Value>, std::less<>> entries_;
  std::deque<std::string> order_;
};

}  // namespace locale_numbers
