#pragma once
// What ICU writes for a locale as written, the oracle the differential tests compare with: ICU is
// handed the whole locale, except that a locale whose search finds no bundle below root, where ICU
// would take the process's default locale, is handed root with the keywords formatting reads, the
// region it takes preferences from as "rg" and, for times, its own hour cycle (ICU takes the hour
// cycle from the language and region, whatever bundle it finds).
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/ures.h>

#include <cctype>
#include <memory>
#include <string>

namespace value_format_test {

inline bool has_bundle_below_root(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, locale.getBaseName(), &status);
  ures_close(bundle);
  return status != U_USING_DEFAULT_WARNING;
}

inline std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The region of the locale's preferences as an "rg" value; "zz" where there is none or it is a
// number, which "rg" cannot hold.
inline std::string preference_region(const icu::Locale& locale) {
  std::string region = locale.getCountry();
  if (region.empty()) {
    icu::Locale likely(locale);
    UErrorCode status = U_ZERO_ERROR;
    likely.addLikelySubtags(status);
    if (U_SUCCESS(status)) region = likely.getCountry();
  }
  if (region.size() != 2) region = "zz";
  return lowercase(region) + "zzzz";
}

inline icu::Locale whole_locale_for_icu(const icu::Locale& locale) {
  if (has_bundle_below_root(locale)) return locale;
  icu::Locale root = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  for (const char* keyword : {"calendar", "hours", "numbers", "rg"}) {
    const std::string value = locale.getKeywordValue<std::string>(keyword, status);
    if (!value.empty()) root.setKeywordValue(keyword, value.c_str(), status);
    status = U_ZERO_ERROR;
  }
  const std::string written = lowercase(locale.getKeywordValue<std::string>("rg", status));
  if (!(written.size() == 6 && written.ends_with("zzzz"))) {
    status = U_ZERO_ERROR;
    root.setKeywordValue("rg", preference_region(locale).c_str(), status);
  }
  return root;
}

// The same for a time's pattern generator: where root stands in, the locale's own hour cycle.
inline icu::Locale whole_time_locale_for_icu(const icu::Locale& locale) {
  icu::Locale data = whole_locale_for_icu(locale);
  UErrorCode status = U_ZERO_ERROR;
  if (data == locale || !locale.getKeywordValue<std::string>("hours", status).empty()) return data;
  status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> own(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return data;
  const char* cycles[] = {"h11", "h12", "h23", "h24"};
  const UDateFormatHourCycle cycle = own->getDefaultHourCycle(status);
  if (U_SUCCESS(status)) data.setKeywordValue("hours", cycles[cycle], status);
  return data;
}

}  // namespace value_format_test
