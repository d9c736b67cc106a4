#include "icu_locale/data_locale.h"

#include <unicode/ures.h>

#include <cctype>
#include <string>

#include "icu_locale/icu_setup.h"

namespace icu_locale {
namespace {

// The keywords ICU reads where it builds what we format and parse with: calendar, hour cycle,
// numbering system and the region of supplemental preferences. Only these go with root's data:
// the others (private use, collation, unknown keys) would lengthen the name with nothing ICU
// reads, and ICU fails to build on a name longer than it keeps. These values are bounded (the
// calendar's by ICU's keyword capacity, the others to 8 characters), so root's name always fits.
constexpr const char* kFormattingKeywords[] = {"calendar", "hours", "numbers", "rg"};

// ICU tells a lookup that found nothing below root, whatever the default locale it then took.
bool has_data_of_its_own(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(nullptr, locale.getBaseName(), &status);
  ures_close(bundle);
  return status != U_USING_DEFAULT_WARNING;
}

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An "rg" value ICU reads: a two-letter region and "zzzz".
bool is_region_override(const std::string& value) {
  return value.size() == 6 && lowercase(value.substr(2)) == "zzzz";
}

// The region ICU takes `locale`'s calendar and week preferences from, as an "rg" value: its region
// subtag, else the one its likely subtags give. "zz", a region no data names, where there is none
// or where it is a number ("419", which "rg" cannot hold): ICU then takes the world's preferences,
// as it does for the locale itself.
std::string region_override(const icu::Locale& locale) {
  std::string region = locale.getCountry();
  if (region.empty()) {
    icu::Locale likely(locale);
    UErrorCode status = U_ZERO_ERROR;
    likely.addLikelySubtags(status);
    if (!failed(status)) region = likely.getCountry();
  }
  if (region.size() != 2) region = "zz";
  return lowercase(region) + "zzzz";
}

}  // namespace

icu::Locale data_locale(const icu::Locale& locale) {
  if (has_data_of_its_own(locale)) return locale;
  icu::Locale root = icu::Locale::getRoot();
  UErrorCode status = U_ZERO_ERROR;
  for (const char* keyword : kFormattingKeywords) {
    const std::string value = locale.getKeywordValue<std::string>(keyword, status);
    if (!value.empty()) root.setKeywordValue(keyword, value.c_str(), status);
    status = U_ZERO_ERROR;
  }
  if (!is_region_override(locale.getKeywordValue<std::string>("rg", status))) {
    status = U_ZERO_ERROR;
    root.setKeywordValue("rg", region_override(locale).c_str(), status);
  }
  return root;
}

}  // namespace icu_locale
