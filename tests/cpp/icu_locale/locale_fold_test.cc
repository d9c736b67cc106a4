// The fold of a format locale onto the bundle ICU reads for it, against ICU itself: the bundle each
// tree formatters read opens for the whole name, the pattern generator's hour cycle, the plural
// rules, and the names ICU is handed, over every language with data in scripts and regions of
// every kind (sampled; the sanitized tree takes fewer).
#include <gtest/gtest.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/region.h>
#include <unicode/udata.h>
#include <unicode/ures.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "icu_locale/data_fallback.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/hour_cycle.h"
#include "icu_locale/known_code_texts.h"
#include "icu_locale/locale_parts_read.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kFoldSampleStride = 600;
#else
constexpr std::uint64_t kFoldSampleStride = 60;
#endif

const std::string kPackage = U_ICUDATA_NAME U_TREE_SEPARATOR_STRING;
const std::string kTrees[] = {"", kPackage + "curr", kPackage + "unit", kPackage + "zone", kPackage + "rbnf"};

const char* tree_path(const std::string& tree) { return tree.empty() ? nullptr : tree.c_str(); }

// The bundle ICU opens in `tree` for `name`, by the name of its data; "root" where nothing below
// root has data (ICU then takes the process's default locale).
std::string opened_bundle(const std::string& tree, const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UResourceBundle* bundle = ures_open(tree_path(tree), name.c_str(), &status);
  std::string opened = U_FAILURE(status)                  ? "failed"
                       : status == U_USING_DEFAULT_WARNING ? "root"
                                                           : ures_getLocaleByType(bundle, ULOC_ACTUAL_LOCALE, &status);
  ures_close(bundle);
  return opened.empty() ? "root" : opened;
}

// Whether some tree has a bundle of exactly `name` (an alias of another counts).
bool names_a_bundle(const std::string& name) {
  for (const std::string& tree : kTrees) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_openDirect(tree_path(tree), name.c_str(), &status);
    ures_close(bundle);
    if (U_SUCCESS(status)) return true;
  }
  return false;
}

// The languages of every locale ICU lists and of its plural rules, one of CLDR's parent table
// without a bundle of its own ("ht"), and some without data.
std::set<std::string> languages() {
  std::set<std::string> found = {"ht", "qaa", "xx", "tlh"};
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  for (int32_t index = 0; index < count; ++index) found.insert(available[index].getLanguage());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> rules(icu::PluralRules::getAvailableLocales(status));
  while (const char* name = U_SUCCESS(status) ? rules->next(nullptr, status) : nullptr) {
    found.insert(icu::Locale(name).getLanguage());
  }
  found.erase("root");
  return found;
}

std::vector<std::string> regions() {
  std::vector<std::string> found = {"", "419", "150", "001", "AA", "QQ", "ZZ"};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> territories(icu::Region::getAvailable(URGN_TERRITORY, status));
  while (const char* region = U_SUCCESS(status) ? territories->next(nullptr, status) : nullptr) {
    found.emplace_back(region);
  }
  return found;
}

// The script likely subtags give `language`, and scripts no bundle has with most languages.
std::vector<std::string> scripts(const std::string& language) {
  icu::Locale likely(language.c_str());
  UErrorCode status = U_ZERO_ERROR;
  likely.addLikelySubtags(status);
  std::vector<std::string> found = {"", "Latn", "Cyrl", "Arab", "Hans", "Hant", "Deva", "Qaaa"};
  if (U_SUCCESS(status) && *likely.getScript() != '\0') found.emplace_back(likely.getScript());
  return found;
}

// Every base name of a language, a script and a region above (ICU's form, "de_Cyrl_AQ"), the
// language alone and with a variant always, the others one in `stride`.
std::vector<std::string> base_names(std::uint64_t stride) {
  std::vector<std::string> names;
  const std::vector<std::string> all_regions = regions();
  std::uint64_t state = 7;
  for (const std::string& language : languages()) {
    names.push_back(language);
    names.push_back(language + "__FONIPA");
    for (const std::string& script : scripts(language)) {
      for (const std::string& region : all_regions) {
        if (known_code_texts::next(state) % stride != 0) continue;
        std::string name = language;
        if (!script.empty()) name += "_" + script;
        if (!region.empty()) name += "_" + region;
        names.push_back(std::move(name));
      }
    }
  }
  return names;
}

std::string shown_differences(const std::vector<std::string>& differences) {
  const auto shown_end = differences.begin() + std::min<std::size_t>(differences.size(), 30);
  return fmt::format("{} differ; the first:\n{}", differences.size(), fmt::join(differences.begin(), shown_end, "\n"));
}

TEST(LocaleFold, TheNearestBundleIsTheOneIcuOpensInEveryTree) {
  std::vector<std::string> differences;
  std::size_t compared = 0;
  for (const std::string& name : base_names(kFoldSampleStride)) {
    const std::string bundle = icu_locale::nearest_bundle(name);
    if (!bundle.empty() && !names_a_bundle(bundle)) differences.push_back(name + ": " + bundle + " is no bundle");
    for (const std::string& tree : kTrees) {
      ++compared;
      const std::string whole = opened_bundle(tree, name);
      const std::string nearest = opened_bundle(tree, bundle);
      if (whole != nearest) {
        differences.push_back(fmt::format("{} in {}: ICU {}, nearest {} ({})", name, tree, whole, bundle, nearest));
      }
    }
  }
  EXPECT_GT(compared, 20'000u / (kFoldSampleStride / 60));
  EXPECT_TRUE(differences.empty()) << shown_differences(differences);
}

// The texts of those names as BCP 47 tags with keywords, and the known-code texts.
std::vector<std::string> texts(std::uint64_t stride) {
  std::vector<std::string> made = known_code_texts::texts(0);
  std::uint64_t state = 11;
  for (const std::string& name : base_names(stride)) {
    UErrorCode status = U_ZERO_ERROR;
    std::string tag = icu::Locale(name.c_str()).toLanguageTag<std::string>(status);
    if (U_FAILURE(status)) continue;
    if (known_code_texts::next(state) % 3 == 0) {
      tag += known_code_texts::kKeywords[known_code_texts::next(state) % std::size(known_code_texts::kKeywords)];
    }
    made.push_back(std::move(tag));
  }
  return made;
}

// The names ICU is handed: of a bundle or root, or a bundle's name with the region "AA" that no
// table names. The plural rules are asked for by a key of ICU's plural tables, or "root".
TEST(LocaleFold, IcuIsHandedOnlyNamesOfItsBundles) {
  std::vector<std::string> differences;
  std::size_t folded = 0;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> rules(icu::PluralRules::getAvailableLocales(status));
  std::set<std::string> plural_names;
  while (const char* name = U_SUCCESS(status) ? rules->next(nullptr, status) : nullptr) plural_names.insert(name);
  for (const std::string& text : texts(kFoldSampleStride * 4)) {
    const auto locale = icu_locale::parse_format_locale(text);
    if (!locale) continue;
    ++folded;
    const std::string base = locale->getBaseName();
    const bool marked = base.ends_with("_AA") && names_a_bundle(base.substr(0, base.size() - 3));
    if (!base.empty() && !names_a_bundle(base) && !marked) differences.push_back(text + ": " + base);
    const std::string plurals = icu_locale::name_read_for(*locale, icu_locale::LocaleData::plurals);
    if (plurals != "root" && !plural_names.contains(plurals)) differences.push_back(text + ": plural rules " + plurals);
  }
  EXPECT_GT(folded, 3'000u / (kFoldSampleStride / 60));
  EXPECT_TRUE(differences.empty()) << shown_differences(differences);
}

const char* cycle_name(UDateFormatHourCycle cycle) {
  constexpr const char* kNames[] = {"h11", "h12", "h23", "h24"};
  return kNames[cycle];
}

std::string generator_hour_cycle(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  if (U_FAILURE(status)) return "failed";
  const UDateFormatHourCycle cycle = generator->getDefaultHourCycle(status);
  return U_FAILURE(status) ? "failed" : cycle_name(cycle);
}

// Of the whole name, with keywords of every kind the generator reads; and of the folded locale,
// which must be the same, as ICU's generator sees it.
TEST(LocaleFold, TheHourCycleIsThePatternGeneratorsForTheWholeText) {
  std::vector<std::string> differences;
  std::size_t compared = 0;
  constexpr std::string_view kKeywords[] = {"", "@rg=uszzzz", "@rg=USZZZZ", "@rg=jp", "@rg=zzzzzz", "@hours=h11",
                                            "@hours=h24;rg=dezzzz", "@hours=h99"};
  std::uint64_t state = 13;
  const std::vector<std::string> names = base_names(kFoldSampleStride * 8);
  for (const std::string& name : names) {
    const std::string keywords(kKeywords[known_code_texts::next(state) % std::size(kKeywords)]);
    const icu::Locale whole((name + keywords).c_str());
    const std::string expected = generator_hour_cycle(whole);
    if (icu_locale::default_hour_cycle(whole) != expected) {
      differences.push_back(
          fmt::format("{}: ours {}, ICU {}", whole.getName(), icu_locale::default_hour_cycle(whole), expected));
    }
    ++compared;
  }
  for (const std::string& text : known_code_texts::texts(400)) {
    const auto folded = icu_locale::parse_format_locale(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale whole = icu::Locale::forLanguageTag(text, status);
    if (!folded || U_FAILURE(status)) continue;
    const std::string expected = generator_hour_cycle(whole);
    const std::string read =
        generator_hour_cycle(icu_locale::locale_read_for(*folded, icu_locale::LocaleData::dates));
    if (read != expected) {
      differences.push_back(fmt::format("{} as {}: {}, whole {}", text, folded->getName(), read, expected));
    }
    ++compared;
  }
  EXPECT_GT(compared, 400u);
  EXPECT_TRUE(differences.empty()) << shown_differences(differences);
}

// ICU picks plural rules by truncating the whole name, not along the bundles' fallback; a folded
// locale keeps the rules of its text.
TEST(LocaleFold, PluralRulesAreThoseOfTheWholeText) {
  std::vector<std::string> differences;
  for (const std::string& text : texts(kFoldSampleStride * 4)) {
    const auto folded = icu_locale::parse_format_locale(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale whole = icu::Locale::forLanguageTag(text, status);
    if (!folded || U_FAILURE(status)) continue;
    const std::unique_ptr<icu::PluralRules> expected(icu::PluralRules::forLocale(whole, status));
    const std::unique_ptr<icu::PluralRules> read(icu::PluralRules::forLocale(
        icu_locale::locale_read_for(*folded, icu_locale::LocaleData::plurals), status));
    const std::unique_ptr<icu::PluralRules> unfolded(
        icu::PluralRules::forLocale(icu_locale::locale_read_for(whole, icu_locale::LocaleData::plurals), status));
    ASSERT_TRUE(U_SUCCESS(status) && expected && read && unfolded) << text;
    if (!(*read == *expected) || !(*unfolded == *expected)) {
      differences.push_back(fmt::format("{} as {}: rules of {}", text, folded->getName(),
                                        icu_locale::name_read_for(*folded, icu_locale::LocaleData::plurals)));
    }
  }
  EXPECT_TRUE(differences.empty()) << shown_differences(differences);
}

TEST(LocaleFold, WhatTheRestOfTheTextSelectsGoesAsKeywords) {
  const std::pair<const char*, const char*> cases[] = {
      // No bundle below root: root, with German plural rules, the 24-hour clock, which root alone
      // would take from the United States, and no currency, which Antarctica has none of.
      {"de-Cyrl-AQ", "@currency=XXX;hours=h23;plurals=de"},
      {"sw-Hebr-TV", "@currency=AUD;hours=h23;plurals=sw"},
      // CLDR's parent table sends az_Arab to root; its dates take the Persian calendar from the
      // first region that prefers it, as every such text does, and its money Iran's rial.
      {"az-Arab-IR", "@currency=IRR;datesrg=afzzzz;hours=h23;plurals=az"},
      {"fr-JP", "fr_AA@currency=JPY"},          // a region French has no bundle for
      {"fr-BE-u-rg-jpzzzz", "fr_BE@currency=JPY"},  // the override's currency
      {"de-419", "de_AA"},                      // a number, which "rg" cannot hold, reads as "AA"
      {"ht", "fr_HT@currency=XXX;plurals=root"},  // CLDR's parent table leads to fr_HT
      {"ht-HT", "fr_HT@plurals=root"},
      {"pt-FR", "pt_PT@plurals=pt"},
      {"pt-FR-u-hc-h12", "pt_PT@hours=h12;plurals=pt"},
      {"en-US-u-hc-h23-x-private", "en_US@hours=h23"},
      {"ar-EG-u-nu-latn-ca-islamic", "ar_EG@calendar=islamic;numbers=latn"},
      {"fa-fonipa", "fa"},  // a variant without data
      {"ps-Arab", "ps"},    // the language's own script
      {"en-US-posix", "en_US_POSIX"},
      {"xx", "@hours=h23"},  // no region at all; root alone would take the United States'
      {"xx-TH", "@currency=THB;datesrg=thzzzz;hours=h23"},
      {"en-Cyrl", "@plurals=en"},  // its likely region is root's, the United States
      {"iw-FR", "iw_AA@currency=EUR"},  // an alias is opened as its target
      {"de-JP-u-rg-usca", "de_AA@currency=JPY"},  // "usca" is no region override; the generator reads "us"
  };
  for (const auto& [text, expected] : cases) {
    const auto folded = icu_locale::parse_format_locale(text);
    ASSERT_TRUE(folded) << text;
    EXPECT_STREQ(folded->getName(), expected) << text;
  }
}

}  // namespace

namespace {

// A language written with every region ICU knows that it has no bundle for: its dates differ by
// region only in the calendar the region prefers and its hour cycle, so they share a few names (ICU
// keeps data for each name a formatter is built for), and its money only in the currency the
// region uses, so it has a name for each currency.
TEST(LocaleFold, DatesOfALanguageInEveryRegionShareAFewNames) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> regions(icu::Region::getAvailable(URGN_TERRITORY, status));
  ASSERT_FALSE(U_FAILURE(status));
  std::set<std::string> dates;
  std::set<std::string> money;
  while (const char* region = regions->next(nullptr, status)) {
    const auto folded = icu_locale::parse_format_locale(std::string("fr-") + region);
    ASSERT_TRUE(folded) << region;
    if (std::string_view(folded->getBaseName()) != "fr_AA") continue;  // a bundle of its own
    dates.insert(icu_locale::name_read_for(*folded, icu_locale::LocaleData::dates));
    money.insert(icu_locale::name_read_for(*folded, icu_locale::LocaleData::money));
  }
  EXPECT_LE(dates.size(), 8u) << fmt::format("{}", fmt::join(dates, " "));
  EXPECT_GT(money.size(), 100u);
  EXPECT_LT(money.size(), 150u);
}

}  // namespace
