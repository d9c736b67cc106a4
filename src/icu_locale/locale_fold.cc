#include "icu_locale/locale_fold.h"

#include <unicode/region.h>
#include <unicode/ucal.h>
#include <unicode/ucurr.h>
#include <unicode/uenum.h>
#include <unicode/ures.h>

#include <cctype>
#include <map>
#include <string>
#include <string_view>

#include "icu_locale/data_fallback.h"
#include "icu_locale/hour_cycle.h"
#include "icu_locale/icu_setup.h"

namespace icu_locale {
namespace {

std::string ascii_case(std::string text, int (*convert)(int)) {
  for (char& c : text) c = static_cast<char>(convert(static_cast<unsigned char>(c)));
  return text;
}

// A region as an "rg" value.
std::string region_override(const std::string& region) { return ascii_case(region, std::tolower) + "zzzz"; }

// The currency ICU's number symbols take as the locale's own (its "currency" keyword, else the one
// its region uses), whose money separators they keep for every currency; empty where none.
std::string locale_currency(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  char16_t code[4] = {};
  const int32_t length = ucurr_forLocale(locale.getName(), code, 4, &status);
  if (failed(status) || length != 3) return {};
  return to_utf8(icu::UnicodeString(code, length));
}

// The base name ICU is handed for `locale`: its nearest bundle, with the region "AA" (which no
// table names) where the locale has a region and its bundle none. ICU's date formatter takes its
// time styles, which the pattern generator starts from, from the generator rather than the bundle
// where the locale's region is not its bundle's, and only the region subtag tells it so: "fr-JP"
// is handed "fr_AA". These names are as few as ICU's bundles.
std::string folded_base(const icu::Locale& locale) {
  const std::string found = nearest_bundle(locale.getBaseName());
  if (found.empty() || *locale.getCountry() == '\0') return found;
  const icu::Locale bundle = icu::Locale::createFromName(found.c_str());
  if (*bundle.getCountry() != '\0' || *bundle.getVariant() != '\0') return found;
  std::string marked = found + "_AA";
  return nearest_bundle(marked) == found ? marked : found;
}

// The calendar ICU's formatters take for `locale`: its "calendar" keyword (a format locale keeps
// only one ICU knows), else the first its region prefers.
std::string preferred_calendar(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::string calendar = locale.getKeywordValue<std::string>("calendar", status);
  if (!calendar.empty()) return calendar;
  status = U_ZERO_ERROR;
  UEnumeration* preferred = ucal_getKeywordValuesForLocale("calendar", locale.getName(), true, &status);
  const char* first = failed(status) ? nullptr : uenum_next(preferred, nullptr, &status);
  if (first != nullptr && !failed(status)) calendar = first;
  uenum_close(preferred);
  return calendar;
}

// For each calendar some region prefers first, the first such region in ICU's supplemental data:
// made once and never destroyed.
const std::map<std::string, std::string, std::less<>>& region_preferring() {
  static const auto& regions = *new std::map<std::string, std::string, std::less<>>([] {
    std::map<std::string, std::string, std::less<>> found;
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* preferences = ures_openDirect(nullptr, "supplementalData", &status);
    preferences = ures_getByKey(preferences, "calendarPreferenceData", preferences, &status);
    for (int32_t index = 0; !failed(status) && index < ures_getSize(preferences); ++index) {
      UResourceBundle* region = ures_getByIndex(preferences, index, nullptr, &status);
      int32_t length = 0;
      const UChar* first = failed(status) ? nullptr : ures_getStringByIndex(region, 0, &length, &status);
      if (first != nullptr && !failed(status)) {
        found.try_emplace(to_utf8(icu::UnicodeString(first, length)), ures_getKey(region));
      }
      ures_close(region);
    }
    ures_close(preferences);
    return found;
  }());
  return regions;
}

// The "rg" value that gives a date formatter of `folded` (which carries no region override) the
// calendar `locale` prefers, empty where `folded` prefers it already: a region that prefers that
// calendar first, the same for every such text.
std::string date_region(const icu::Locale& locale, const icu::Locale& folded) {
  const std::string calendar = preferred_calendar(locale);
  if (calendar == preferred_calendar(folded)) return {};
  const auto& regions = region_preferring();
  const auto found = regions.find(calendar);
  return found == regions.end() ? std::string() : region_override(found->second);
}

}  // namespace

icu::Locale fold_onto_bundle(const icu::Locale& locale) {
  const std::string_view name = locale.getName();
  const std::string bundle = folded_base(locale);
  const std::size_t keywords = name.find('@');
  icu::Locale folded = icu::Locale::createFromName(
      (bundle + std::string(keywords == std::string_view::npos ? std::string_view() : name.substr(keywords))).c_str());
  UErrorCode status = U_ZERO_ERROR;
  // Of the region, dates read the calendar it prefers and the hour cycle, and nothing their
  // patterns show (no pattern of a date, time or date-time ICU writes for us has a field of weeks).
  // They get a region only where its calendar is not the bundle's, one for all regions that prefer
  // that calendar, so that the texts of one language in many regions share a formatter, and ICU,
  // which keeps data for each name it builds formatters for, a name. (A "calendar" keyword would
  // not do: ICU's pattern generator reads the patterns of a calendar named so, and of the bundle's
  // default calendar otherwise.)
  folded.setKeywordValue("rg", nullptr, status);  // a text's own override: what it selects follows
  icu::Locale dates(folded);
  const std::string dates_region = date_region(locale, dates);
  if (!dates_region.empty()) dates.setKeywordValue("rg", dates_region.c_str(), status);
  if (const std::string_view cycle = default_hour_cycle(locale); default_hour_cycle(dates) != cycle) {
    folded.setKeywordValue("hours", std::string(cycle).c_str(), status);
  }
  if (!dates_region.empty()) folded.setKeywordValue(kDateRegionKeyword, dates_region.c_str(), status);
  // Of the region, money reads the currency it uses, which goes as the "currency" keyword ("XXX",
  // ISO's code for no currency, where the region uses none).
  if (const std::string currency = locale_currency(locale); locale_currency(folded) != currency) {
    folded.setKeywordValue("currency", currency.empty() ? "XXX" : currency.c_str(), status);
  }
  const std::string rules = plural_rules_name(locale.getBaseName());
  if (plural_rules_name(bundle) != rules) folded.setKeywordValue(kPluralRulesKeyword, rules.c_str(), status);
  return folded;
}

}  // namespace icu_locale
