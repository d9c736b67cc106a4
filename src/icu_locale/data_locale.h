#pragma once
#include <unicode/locid.h>

namespace icu_locale {

// The locale whose data ICU is to read for `locale` (symbols, patterns, names). ICU looks a locale
// up along its parents, and where none below root has data of its own ("xx", "zz-ZZ", "tlh",
// "en-Cyrl") it takes the process's default locale before root: the host's choice, which it may
// change at any moment. Such a locale is given root's data instead, by our own choice: the result
// is root with the keywords of `locale` that formatting reads (calendar, hour cycle, numbering
// system) and, as an "rg" keyword, the region ICU would take the locale's calendar and week from.
// Every other locale is returned as it is. Plural rules are not locale data and are asked for
// with `locale` itself.
icu::Locale data_locale(const icu::Locale& locale);

}  // namespace icu_locale
