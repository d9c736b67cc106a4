#pragma once
#include <unicode/locid.h>

#include <string_view>

namespace icu_locale {

// The hour cycle ("h11", "h12", "h23" or "h24") ICU 72's date pattern generator takes for `locale`
// as its default hour (the one of a "j" skeleton), found as the generator finds it and without
// building one: the "hours" keyword; else the preferred hour of CLDR's time data for the language
// and region, then the region alone, then the region's canonical code, where the region is the first
// two characters of an "rg" keyword as written (lowercase ones match no entry), else the region
// subtag, else the likely subtags of the whole locale (which replace its language too), else "001";
// "h23" where no entry matches.
std::string_view default_hour_cycle(const icu::Locale& locale);

}  // namespace icu_locale
