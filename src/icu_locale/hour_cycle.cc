/*
 * Works out a locale's default hour cycle from its keywords and ICU's supplemental time data. The
 * first lookup copies the whole time table into a sorted vector, which later calls only search.
 * The answers are views of the string literals in kHourCycles, so they stay valid for the caller
 * without being copied.
 */
#include "icu_locale/hour_cycle.h"

#include <unicode/region.h>
#include <unicode/ures.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "icu_locale/icu_setup.h"

namespace icu_locale {
namespace {

constexpr std::array<std::string_view, 4> kHourCycles = {"h11", "h12", "h23", "h24"};

// The hour cycle ICU gives an hour format of the time data: that of its letter ("K", "h", "H",
// "k"), "h23" for one with a day period ("hb", "hB", ...), none for a text it does not read.
std::string_view cycle_of_format(const UChar* format, int32_t length) {
  if (format == nullptr || length < 1 || length > 2) return {};
  if (length == 2) return kHourCycles[2];
  switch (format[0]) {
    case u'K': return kHourCycles[0];
    case u'h': return kHourCycles[1];
    case u'H': return kHourCycles[2];
    case u'k': return kHourCycles[3];
    default: return {};
  }
}

// CLDR's time data: each language and region ("en_001") or region ("AE", "001") with the hour
// cycle of its preferred format, else of its first allowed one, else "h23". Sorted, made once
// and never destroyed.
using TimeData = std::vector<std::pair<std::string, std::string_view>>;

// Never returns an empty view, so an empty answer from listed_cycle can only mean that the key is
// not in the table.
std::string_view preferred_cycle(UResourceBundle* entry) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  const UChar* preferred = ures_getStringByKey(entry, "preferred", &length, &status);
  if (const std::string_view cycle = failed(status) ? std::string_view() : cycle_of_format(preferred, length);
      !cycle.empty()) {
    return cycle;
  }
  // Cleared because ICU functions do nothing when handed a failure, such as the one a missing
  // "preferred" leaves.
  status = U_ZERO_ERROR;
  UResourceBundle* allowed = ures_getByKey(entry, "allowed", nullptr, &status);
  // The allowed formats may be stored as one string or as an array, of which the first counts.
  const UChar* first = failed(status)                         ? nullptr
                       : ures_getType(allowed) == URES_STRING ? ures_getString(allowed, &length, &status)
                                                              : ures_getStringByIndex(allowed, 0, &length, &status);
  const std::string_view cycle = failed(status) ? std::string_view() : cycle_of_format(first, length);
  ures_close(allowed);
  return cycle.empty() ? kHourCycles[2] : cycle;
}

const TimeData& time_data() {
  static const auto& made = *new TimeData([] {
    TimeData built;
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* supplemental = ures_openDirect(nullptr, "supplementalData", &status);
    UResourceBundle* table = ures_getByKey(supplemental, "timeData", nullptr, &status);
    while (!failed(status) && ures_hasNext(table)) {
      UResourceBundle* entry = ures_getNextResource(table, nullptr, &status);
      // The key belongs to the entry's bundle, so it is copied into the vector's string before the
      // entry is closed.
      if (!failed(status)) built.emplace_back(ures_getKey(entry), preferred_cycle(entry));
      ures_close(entry);
    }
    ures_close(table);
    ures_close(supplemental);
    // listed_cycle bisects by key and needs this order.
    std::ranges::sort(built);
    return built;
  }());
  return made;
}

std::string_view listed_cycle(const std::string& key) {
  const TimeData& data = time_data();
  const auto found = std::ranges::lower_bound(data, key, {}, &TimeData::value_type::first);
  // lower_bound stops at the first key not below the one sought, so an absent key lands on a
  // neighbour or the end and must be told apart.
  return found != data.end() && found->first == key ? found->second : std::string_view();
}

std::string_view cycle_for(const std::string& language, const std::string& region) {
  const std::string_view paired = listed_cycle(language + "_" + region);
  return paired.empty() ? listed_cycle(region) : paired;
}

}  // namespace

std::string_view default_hour_cycle(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string hours = locale.getKeywordValue<std::string>("hours", status);
  // An empty or unknown value falls through to the region. The view returned is the array's, not
  // one of the local string.
  if (const auto named = std::ranges::find(kHourCycles, hours); named != kHourCycles.end()) return *named;
  std::string language = locale.getLanguage();
  std::string region = locale.getCountry();
  status = U_ZERO_ERROR;
  const std::string override_region = locale.getKeywordValue<std::string>("rg", status);
  if (!override_region.empty()) region = override_region.substr(0, 2);
  // Both parts are replaced together: "de" becomes language "de" and region "DE", while a locale
  // with no language loses the region its override gave.
  if (language.empty() || region.empty()) {
    icu::Locale likely(locale);
    status = U_ZERO_ERROR;
    likely.addLikelySubtags(status);
    if (!failed(status)) {
      language = likely.getLanguage();
      region = likely.getCountry();
    }
  }
  if (language.empty()) language = "und";
  if (region.empty()) region = "001";
  std::string_view cycle = cycle_for(language, region);
  if (cycle.empty()) {
    status = U_ZERO_ERROR;
    // The table may list the region only under its canonical code. ICU owns the Region object, so
    // it is not deleted here.
    const icu::Region* canonical = icu::Region::getInstance(region.c_str(), status);
    if (!failed(status) && canonical != nullptr) cycle = cycle_for(language, canonical->getRegionCode());
  }
  return cycle.empty() ? kHourCycles[2] : cycle;
}

}  // namespace icu_locale
