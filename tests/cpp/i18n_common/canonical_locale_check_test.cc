/*
 * Checks that check_canonical_locale accepts a locale only in its canonical spelling, and
 * otherwise tells text that is no valid locale from a locale spelled another way. Fixed cases pin
 * the codes and messages; a sweep over ICU's own locale list then holds the result against
 * icu_locale::canonicalize.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <string>
#include <tuple>

#include "i18n_common/canonical_locale_check.h"
#include "icu_locale/canonical_locale.h"

namespace {

TEST(CanonicalLocaleCheck, CanonicalTextsPassOthersAreNamed) {
  for (const char* locale : {"en-US", "he", "und", "sr-Latn", "en-u-ca-gregory-nu-latn", "und-RU"}) {
    EXPECT_TRUE(i18n_common::check_canonical_locale(locale, "active_locales")) << locale;
  }
  // Canonical form is more than letter case: old codes are replaced (iw by he) and extension
  // keywords are sorted, ca before nu. An underscore makes the text invalid, not merely
  // noncanonical.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"en-us", "I18N_LOCALE_NONCANONICAL", "active_locales must use canonical locale \"en-US\", got \"en-us\""},
      {"iw", "I18N_LOCALE_NONCANONICAL", "active_locales must use canonical locale \"he\", got \"iw\""},
      {"sh", "I18N_LOCALE_NONCANONICAL", "active_locales must use canonical locale \"sr-Latn\", got \"sh\""},
      {"en-u-nu-latn-ca-gregory", "I18N_LOCALE_NONCANONICAL",
       "active_locales must use canonical locale \"en-u-ca-gregory-nu-latn\", got \"en-u-nu-latn-ca-gregory\""},
      {"en_US", "I18N_LOCALE_INVALID",
       "active_locales contains invalid locale \"en_US\": The given language subtag is invalid"},
      {"", "I18N_LOCALE_INVALID", "active_locales contains invalid locale \"\": The given language subtag is invalid"},
      {"en-u", "I18N_LOCALE_INVALID", "active_locales contains invalid locale \"en-u\": Invalid extension"},
  };
  for (const auto& [locale, code, message] : cases) {
    auto checked = i18n_common::check_canonical_locale(locale, "active_locales");
    ASSERT_FALSE(checked) << locale;
    EXPECT_EQ(checked.error().code, code);
    EXPECT_EQ(checked.error().message, message);
  }
  // The second argument goes into the message as it stands, so it can be a phrase and not just a
  // field name.
  auto placed = i18n_common::check_canonical_locale("EN", "catalog \"a.ftl\" locale");
  EXPECT_EQ(placed.error().message, "catalog \"a.ftl\" locale must use canonical locale \"en\", got \"EN\"");
}

TEST(CanonicalLocaleCheck, AcceptsExactlyTheFixedPointsOfCanonicalization) {
  int32_t count = 0;
  const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
  for (int32_t i = 0; i < count; ++i) {
    // Reset for each locale, because ICU calls do nothing once the status holds a failure.
    UErrorCode status = U_ZERO_ERROR;
    const std::string tag = locales[i].toLanguageTag<std::string>(status);
    for (const std::string& text : {tag, std::string(locales[i].getName())}) {
      auto canonical = icu_locale::canonicalize(text);
      const bool accepted = i18n_common::check_canonical_locale(text, "locale").has_value();
      EXPECT_EQ(accepted, canonical && canonical->tag == text) << text;
      // Canonicalizing must settle in one step: its own output has to be accepted.
      if (canonical) EXPECT_TRUE(i18n_common::check_canonical_locale(canonical->tag, "locale")) << text;
    }
  }
}

}  // namespace
