#pragma once
// What of a locale each kind of ICU data reads. A formatter reads the locale's language, script,
// region and variants (the bundles that serve it, the region's preferences) and a few keywords;
// nothing reads a private-use subtag, another extension, a -u- attribute or most -u- keys.
// Caches key each kind of data by what it reads and build it from a locale of just that, so that
// locale texts which differ elsewhere share one entry, and so that ICU's own caches, some keyed
// by a locale's full name and never emptied (list patterns; zone names for minutes), see one name
// per locale whatever a request writes around it.
#include <unicode/locid.h>

#include <cstdint>
#include <string>

namespace icu_locale {

enum class LocaleData : std::uint8_t {
  plurals,   // plural rules: the name of the rules the locale's text selects (data_fallback.h)
  language,  // list patterns, zone names: the bundles alone
  numbers,   // number, percent, unit, relative-time and offset notation: and the numbering system
  money,     // currency notation: and what picks the locale's own currency, whose money separators
             // stay in ICU's symbols for other currencies (currency keyword, region override)
  dates,     // calendars, patterns and hour cycles: calendar, hour cycle, numbering system (what
             // they read of the region, the fold makes a calendar and an hour cycle)
};

// The name of `locale` with only what `data` reads, the key of that data: its base name and the
// keywords `data` reads, as ICU writes them ("sr_Latn_RS@numbers=latn"). For plural rules, the
// name of the rules: the one a folded locale carries (locale_fold.h), else that of its base name.
std::string name_read_for(const icu::Locale& locale, LocaleData data);

// The locale of that name, which the data is built from: of a format locale (one that
// `keep_what_formatters_read` gave), the locale ICU is handed for that data.
icu::Locale locale_read_for(const icu::Locale& locale, LocaleData data);

// `locale` with only what our formatters' output depends on, folded onto the bundle ICU reads for
// it (`fold_onto_bundle`, locale_fold.h): of its keywords those some kind of data reads, each with
// the value ICU acts on (none when ICU ignores it). Its language, script, region and variants go
// into the bundle's name as ICU's fallback takes them, so a variant without data goes (ICU's date
// pattern generator alone reads some otherwise), and so do codes no table of ICU's knows: ICU is
// given names of its bundles, whatever the text.
icu::Locale keep_what_formatters_read(const icu::Locale& locale);

}  // namespace icu_locale
