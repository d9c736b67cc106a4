#include "icu_locale/locale_fold.h"

#include <unicode/region.h>

#include <cctype>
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

// The region ICU's supplemental preferences read for `locale`: a region override ("xxzzzz", in
// any case), else the region subtag, else the region of its likely subtags; uppercase, empty where
// there is none. A number ("419"; no table names one but "001", the world's, which every table
// falls back to) and a code ICU does not know are "AA", which stands for all such, so that their
// texts share one name. (Its currency alone takes no likely region: a locale without a region
// subtag that folds onto a bundle with one, "ht" onto "fr_HT", gets that bundle's currency in
// ICU's symbols, which our formatters never write: they are always given the currency.)
std::string supplemental_region(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string override_value = ascii_case(locale.getKeywordValue<std::string>("rg", status), std::toupper);
  if (override_value.size() == 6 && override_value.ends_with("ZZZZ")) return override_value.substr(0, 2);
  if (const std::string region = locale.getCountry(); !region.empty()) {
    status = U_ZERO_ERROR;
    icu::Region::getInstance(region.c_str(), status);
    return region.size() == 2 && !failed(status) ? region : std::string("AA");
  }
  icu::Locale likely(locale);
  status = U_ZERO_ERROR;
  likely.addLikelySubtags(status);
  return failed(status) ? std::string() : std::string(likely.getCountry());
}

// A region as an "rg" value; "aa", which no table of ICU's names, for none.
std::string region_override(const std::string& region) {
  return (region.empty() ? std::string("aa") : ascii_case(region, std::tolower)) + "zzzz";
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

}  // namespace

icu::Locale fold_onto_bundle(const icu::Locale& locale) {
  const std::string_view name = locale.getName();
  const std::string bundle = folded_base(locale);
  const std::size_t keywords = name.find('@');
  icu::Locale folded = icu::Locale::createFromName(
      (bundle + std::string(keywords == std::string_view::npos ? std::string_view() : name.substr(keywords))).c_str());
  UErrorCode status = U_ZERO_ERROR;
  if (const std::string region = supplemental_region(locale); supplemental_region(folded) != region) {
    folded.setKeywordValue("rg", region_override(region).c_str(), status);
  }
  if (const std::string_view cycle = default_hour_cycle(locale); default_hour_cycle(folded) != cycle) {
    folded.setKeywordValue("hours", std::string(cycle).c_str(), status);
  }
  const std::string rules = plural_rules_name(locale.getBaseName());
  if (plural_rules_name(bundle) != rules) folded.setKeywordValue(kPluralRulesKeyword, rules.c_str(), status);
  return folded;
}

}  // namespace icu_locale
