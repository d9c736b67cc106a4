#pragma once
#include <unicode/locid.h>

#include <expected>
#include <string>
#include <string_view>

namespace icu_locale {

// Parses a locale identifier as written: the strict syntax check, then ICU. No alias or
// likely-subtag rule is applied. The error is the reason text of the refusal.
std::expected<icu::Locale, std::string> parse_locale(std::string_view text);

// Whether reading `text` (parse_locale, canonicalize, a formatter's locale) reaches ICU, which
// loads its alias, keyword and numbering-system tables the first time they are used: a text that
// the syntax or length checks refuse never does, as those come first and use no data.
bool reaches_icu(std::string_view text);

// A locale after ICU's CLDR alias canonicalisation (language, script, region and variant
// aliases) and its canonical BCP 47 string: subtags joined by "-", language in lower case,
// script in title case, region in upper case, extension keywords in ICU's order.
struct CanonicalLocale {
  icu::Locale locale;
  std::string tag;
};

// Parses and canonicalises `text`; the error is the reason text of the refusal.
std::expected<CanonicalLocale, std::string> canonicalize(std::string_view text);

// The locale the Python functions work on: "locale must not be empty" for the empty text, else
// "invalid Unicode locale identifier {}: {}" (the text debug-quoted, then the reason).
std::expected<CanonicalLocale, std::string> parse_canonical_locale(std::string_view text);

}  // namespace icu_locale
