#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "value_format/value_format.h"

namespace value_format_test {

// A registry with one profile of each option the formatters read.
inline format_registry::FormatRegistrySpec test_registry() {
  using namespace format_registry;
  FormatRegistrySpec registry;
  registry.number["plain"] = {};
  registry.percent["share"] = {};
  registry.currency["money"] = {};
  registry.date["short"] = {TemporalLength::short_, std::nullopt};
  registry.date["medium"] = {TemporalLength::medium, std::nullopt};
  registry.date["long"] = {TemporalLength::long_, std::nullopt};
  registry.time["short"] = {TemporalLength::short_, std::nullopt};
  registry.time["medium"] = {TemporalLength::medium, std::nullopt};
  registry.time["long"] = {TemporalLength::long_, std::nullopt};
  registry.datetime["plain"] = {TemporalLength::medium, TimeZoneNameStyle::none, std::nullopt};
  registry.datetime["zone"] = {TemporalLength::short_, TimeZoneNameStyle::short_, std::nullopt};
  registry.datetime["zone-long"] = {TemporalLength::long_, TimeZoneNameStyle::long_, std::nullopt};
  registry.relative_time["days"] = {};
  for (const auto kind : {ListKind::and_, ListKind::or_}) {
    for (const auto length : {ListLength::wide, ListLength::short_, ListLength::narrow}) {
      registry.list[std::string(enum_text(kind)) + "-" + std::string(enum_text(length))] = {kind, length};
    }
  }
  registry.unit["long"] = {UnitWidth::long_};
  registry.unit["short"] = {UnitWidth::short_};
  registry.unit["narrow"] = {UnitWidth::narrow};
  return registry;
}

inline const format_registry::FormatRegistrySpec& registry() {
  static const format_registry::FormatRegistrySpec value = test_registry();
  return value;
}

// The address-sanitized tree runs several times slower: the tests that go through every locale
// ICU lists take one in seven there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int32_t kLocaleStride = 7;
#else
inline constexpr int32_t kLocaleStride = 1;
#endif

// How many texts of known codes without a bundle of their own (icu_locale/known_code_texts.h) the
// differential tests add to ICU's locales; the sanitized tree takes the chosen ones and a few more.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::size_t kKnownCodeTexts = 120;
#else
inline constexpr std::size_t kKnownCodeTexts = 900;
#endif

// Locales written with what no formatter reads (private use, other extensions, attributes and
// keys, values ICU ignores, variants without data), and with a language, script or region that
// has no bundle of its own, whose data and preferences ICU reads elsewhere.
inline constexpr std::string_view kWrittenAroundLocales[] = {
    "en-x-abcdefgh",  "de-CH-a-foo-u-zz-bar-x-priv", "ar-EG-u-attr-nu-latn",  "th-u-ca-xyzw-hc-h99-fw-mon",
    "fr-abcdefg",     "en-US-posix-abcde",           "en-QQ",                 "de-JP",
    "th-QQ",          "ja-FR",                       "qqq",                   "qqq-FR",
    "qqq-Cyrl",       "az-Arab",                     "en-Qqqq-GB",            "en-Latn-GB",
    "sr-Latn-QQ",     "sr-QQ",                       "uz-CN",                 "sh-Latn",
    "pt-CV-u-cu-eur", "pt-CV-u-rg-ptzzzz",           "pt-u-rg-cvzzzz-cu-cve", "en-GB-u-rg-us",
    "de-JP-u-rg-usca", "iw",                         "no",                    "und-QQ",
    "jbo",            "jbo-FR",                      "de-419",                "de-999",
    "zh-TW",          "zh-Hant-QQ",                  "fa-u-nu-latn-x-a",      "mr-IN-u-rg-uszzzz-ms-ussystem",
};

// The text of a result, or the code and message of its diagnostic.
inline std::string shown(const value_format::FormatResult& result) {
  if (result) return *result;
  return std::string(result.error().code) + ": " + result.error().message;
}

}  // namespace value_format_test
