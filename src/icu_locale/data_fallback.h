#pragma once
// How ICU 72 finds the data of a locale name, reproduced from its own tables so that a name can be
// mapped to the data it reads without handing the name to ICU: ICU keeps a record of every bundle
// name it looks for, found or not, for as long as the process runs.
#include <string>
#include <string_view>

namespace icu_locale {

// The first name along ICU's fallback from `base_name` (a base name in ICU's form, "de_Cyrl_AQ")
// that names a bundle of a tree our formatters read (locale data, currencies, units, zones,
// spell-out rules), legacy aliases included; "" (root) where none below root does, where ICU would
// take the process's default locale. The fallback is ICU's: a variant is dropped, then the parent
// table of CLDR (read from ICU's supplemental data: "ht" -> "fr_HT", "pt_FR" -> "pt_PT"), then the
// script rule (a script that is the language's default for the region goes, another keeps the
// language and script, the default script of a language alone goes, any other ends the search).
// Opening that name gives in every such tree the bundles opening `base_name` gives.
std::string nearest_bundle(std::string_view base_name);

// The name under which ICU's plural tables list the cardinal rules of `base_name`: its longest
// truncation at a "_" that they list, "root" where none is. ICU picks plural rules by that
// truncation, not along the bundles' fallback: "de_Cyrl_AQ" takes German rules where its bundles
// are the root's, and "pt_FR" Portuguese ones where its bundles are "pt_PT"'s.
std::string plural_rules_name(std::string_view base_name);

}  // namespace icu_locale
