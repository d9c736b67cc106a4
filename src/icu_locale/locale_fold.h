#pragma once
// A locale folded onto the bundle ICU reads for it. ICU keeps a record of every bundle name it is
// asked for, found or not, for as long as the process runs, and formatters hand it names made of
// the locale they are given; so a format locale names only a bundle ICU has (or root), and what the
// rest of its text selects, which ICU reads apart from the bundles, goes with it as keywords. ICU
// then answers for it as for the whole text, and no answer depends on the process's default locale,
// which ICU would take where no bundle below root has data.
#include <unicode/locid.h>

namespace icu_locale {

// The keyword of a folded locale that names the plural rules its text selects, where its bundle's
// name would select others. Only `name_read_for` reads it (locale_parts_read.h): ICU never sees it.
inline constexpr char kPluralRulesKeyword[] = "plurals";
// The keyword of a folded locale that carries the region override its dates are handed instead of
// its own (locale_fold.cc). Only `name_read_for` reads it.
inline constexpr char kDateRegionKeyword[] = "datesrg";

// `locale` as ICU is to be handed it: the nearest bundle ICU opens for it (`nearest_bundle`,
// data_fallback.h; root where none below root has data), with the region "AA" where `locale` has a
// region and the bundle none, with the keywords of `locale`, and where that name would select
// otherwise than `locale`:
// - "rg", the region ICU takes calendars, weeks and currencies from for `locale` (its override,
//   else its region, else its likely region), "aa" standing for a region no table names (a number
//   such as "419", which "rg" cannot hold, or none);
// - "hours", the default hour cycle ICU's date pattern generator takes for `locale` (hour_cycle.h);
// - `kPluralRulesKeyword`, the plural rules `locale` selects (`plural_rules_name`).
// `de-Cyrl-AQ` is root with "rg=aqzzzz", German plural rules and "hours=h23", `fr-JP` is "fr_AA"
// with "rg=jpzzzz", `ht` is "fr_HT" with root's plural rules.
icu::Locale fold_onto_bundle(const icu::Locale& locale);

}  // namespace icu_locale
