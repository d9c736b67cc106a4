#pragma once
// Locale texts made of codes ICU knows whose combination has no bundle (a language in another
// script, a region of another language, a number for a region), or that reach their bundle through
// CLDR's parent table, with and without keywords formatters read: the texts a format locale folds
// onto another bundle's name, for the tests that compare their answers with ICU's for the whole
// text. Languages without data, unknown scripts and regions are among them.
#include <unicode/locid.h>
#include <unicode/region.h>
#include <unicode/strenum.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace known_code_texts {

// How many texts a test of answers takes: the address-sanitized tree runs several times slower.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kTextsCompared = 150;
#else
inline constexpr std::size_t kTextsCompared = 900;
#endif

// Texts where the fold takes each of its turns: a parent-table key ("ht", "pt-FR"), a script ICU
// has no bundle for ("de-Cyrl-AQ", "az-Arab-IR"), a region of another language ("fr-JP"), a number
// for a region ("de-419"), a legacy alias ("iw", "mo"), keywords that choose the region, hour
// cycle, calendar and digits, languages without data and codes no table knows.
inline constexpr std::string_view kChosen[] = {
    "de-Cyrl-AQ",        "sw-Hebr-TV",        "fr-JP",              "ht",                  "ht-HT",
    "ht-US",             "ht-Latn-CA",        "pt-FR",              "pt-FR-u-hc-h12",      "pt-Latn-FR",
    "de-419",            "de-150",            "de-001",             "es-419-u-rg-dezzzz",  "az-Arab-IR",
    "az-IR",             "az-Arab",           "en-Cyrl",            "en-Cyrl-US",          "zh-JP",
    "zh-Hant-JP",        "zh-Hans-TW",        "zh-US-u-ca-chinese", "sr-Latn-XK",          "sr-XK",
    "sr-Cyrl-DE",        "uz-Arab-UZ",        "uz-AF",              "pa-PK",               "pa-Arab-IN",
    "ja-US-u-ca-japanese", "he-DE-u-ca-hebrew", "ar-FR-u-ca-islamic", "th-AQ-u-ca-buddhist", "th-QQ",
    "fa-DE-u-nu-latn",   "ar-DE-u-nu-arab",   "hi-US-u-nu-deva",    "en-JP-u-hc-h23",      "fr-US-u-rg-gbzzzz",
    "de-JP-u-rg-usca",   "en-DE-u-rg-usca",   "iw-FR",              "mo-DE",               "sh-DE",
    "no-SE",             "nb-DK",             "in-JP",              "tl-US",               "yue-Hans-US",
    "ku-Arab-IQ",        "ks-Deva-PK",        "ff-Adlm-FR",         "mn-Mong-CN",          "ms-Arab-BN",
    "xx",                "xx-TH",             "tlh-JP",             "qaa-Cyrl-RU",         "und-SA",
    "de-Zyxw-CH",        "ja-Qaaa-JP",        "en-QM",              "de-QQ-u-hc-h11",      "en-US-x-priv",
    "de-CH-u-ca-islamic-nu-arab-hc-h12-rg-jpzzzz", "dsb-AQ",  "kl-AQ",                "sa-US",
};

// Four-letter scripts ICU knows (some no bundle has with the language) and one it does not.
inline constexpr std::string_view kScripts[] = {"Latn", "Cyrl", "Arab", "Hans", "Hant", "Deva",
                                                "Hebr", "Ethi", "Thai", "Grek", "Zyxw"};

// Keywords formatters read, each on one text in several.
inline constexpr std::string_view kKeywords[] = {
    "-u-hc-h12", "-u-hc-h23", "-u-rg-uszzzz", "-u-rg-jpzzzz", "-u-ca-buddhist", "-u-ca-islamic",
    "-u-ca-japanese", "-u-nu-latn", "-u-nu-arab", "-x-private",
};

// Another of the same sequence each call: the texts are the same on every run.
inline std::uint64_t next(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return state >> 33;
}

// `count` texts made of a language of a locale ICU lists, then, each often but not always, a
// script, a region (of ICU's territories, a number or an unknown code) and keywords; and the
// chosen texts first.
inline std::vector<std::string> texts(std::size_t count) {
  std::vector<std::string> made(std::begin(kChosen), std::end(kChosen));
  std::set<std::string> languages;
  int32_t locale_count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(locale_count);
  for (int32_t index = 0; index < locale_count; ++index) languages.insert(available[index].getLanguage());
  languages.insert({"ht", "qaa", "xx", "tlh"});
  std::vector<std::string> regions = {"419", "150", "001", "QQ", "XK"};
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::StringEnumeration> territories(icu::Region::getAvailable(URGN_TERRITORY, status));
  while (const char* region = U_SUCCESS(status) ? territories->next(nullptr, status) : nullptr) {
    regions.emplace_back(region);
  }
  const std::vector<std::string> language_list(languages.begin(), languages.end());
  std::uint64_t state = 2023;
  while (made.size() < count) {
    std::string text = language_list[next(state) % language_list.size()];
    if (next(state) % 3 == 0) text += "-" + std::string(kScripts[next(state) % std::size(kScripts)]);
    if (next(state) % 5 != 0) text += "-" + regions[next(state) % regions.size()];
    if (next(state) % 3 == 0) text += kKeywords[next(state) % std::size(kKeywords)];
    made.push_back(std::move(text));
  }
  return made;
}

}  // namespace known_code_texts
