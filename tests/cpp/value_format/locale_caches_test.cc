// The locale caches as a server meets them: hot calls among locale texts and currencies seen once.
// The caches are the process's own, shared with the other tests, so each test counts what its
// own calls add.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "locale_numbers/locale_data_cache.h"
#include "value_format_test_support.h"

namespace {

using value_format_test::registry;
using value_format_test::shown;

locale_numbers::CacheStatistics cache_statistics(std::string_view name) {
  const auto listed = locale_numbers::locale_cache_statistics();
  const auto found = std::ranges::find(listed, name, &locale_numbers::NamedCacheStatistics::name);
  EXPECT_NE(found, listed.end()) << name;
  return found == listed.end() ? locale_numbers::CacheStatistics{} : found->statistics;
}

// Eight letters and digits of `index`, for a private-use subtag.
std::string private_use(std::size_t index) {
  std::string text;
  for (int place = 0; place < 8; ++place, index /= 36) text += "0123456789abcdefghijklmnopqrstuvwxyz"[index % 36];
  return text;
}

// The three letters of `index` below 26^3.
std::string currency_code(std::size_t index) {
  return {static_cast<char>('A' + index / 676 % 26), static_cast<char>('A' + index / 26 % 26),
          static_cast<char>('A' + index % 26)};
}

std::string money(std::string_view locale, std::string_view code) {
  return shown(value_format::format_currency(registry(), {locale, "money"}, "1234.5", code));
}

TEST(LocaleCaches, OneOffLocaleTextsShareTheirLocalesData) {
  const std::string expected = money("de-CH", "EUR");
  const auto numbers = cache_statistics("number data").insertions;
  const auto formats = cache_statistics("currency formats").insertions;
  const auto texts = cache_statistics("format locales by text").insertions;
  for (std::size_t index = 0; index < 2'000; ++index) {
    const std::string text = (index % 2 ? "de-CH-u-zz-" : "de-CH-x-") + private_use(index);
    ASSERT_EQ(money(text, "EUR"), expected) << text;
  }
  EXPECT_EQ(cache_statistics("number data").insertions, numbers);
  EXPECT_EQ(cache_statistics("currency formats").insertions, formats);
  EXPECT_EQ(cache_statistics("format locales by text").insertions, texts + 2'000);
}

TEST(LocaleCaches, HotCallsKeepTheirEntriesAmongOneOffTextsAndCurrencies) {
  // More currency formats than their cache holds (every code in French, some in German) and more
  // locale texts than theirs, each seen once, four between two hot calls.
  const std::string hot_text = "fr-CA";
  const std::string expected = money(hot_text, "EUR");
  money("fr", "EUR");
  money("de", "EUR");
  const auto formats = cache_statistics("currency formats");
  const auto texts = cache_statistics("format locales by text");
  constexpr std::size_t kCodes = 26 * 26 * 26;
  std::size_t one_off_formats = 0;
  std::size_t one_off_texts = 0;
  for (std::size_t index = 0; index < kCodes + 4'000; ++index) {
    const std::string code = currency_code(index % kCodes);
    if (code == "EUR") continue;
    const std::string base = index < kCodes ? "fr" : "de";
    const std::string text = index % 2 ? base : base + "-x-" + private_use(index);
    ASSERT_FALSE(money(text, code).starts_with("I18N_")) << text << " " << code;
    ++one_off_formats;
    one_off_texts += text != base;
    if (index % 4 == 0) {
      ASSERT_EQ(money(hot_text, "EUR"), expected);
    }
  }
  // Nothing was built twice: the hot call found its entries every time (a one-off pair other
  // tests used before finds its entry too). Only the text "de", asked for once before the loop
  // and not again until its second half, is built once more when the window has let it go.
  const auto after = cache_statistics("currency formats");
  EXPECT_LE(after.insertions, formats.insertions + one_off_formats);
  EXPECT_LT(after.entries, formats.entries + one_off_formats);  // the budget was reached
  // Pairs seen once stay in the window (what it held before may move on): a pair counted twice for
  // one call would take the main queue.
  EXPECT_LE(after.main_entries, formats.entries + one_off_formats / 100);
  EXPECT_LE(cache_statistics("format locales by text").insertions, texts.insertions + one_off_texts + 1);
  for (const auto& [name, statistics] : locale_numbers::locale_cache_statistics()) {
    EXPECT_LE(statistics.bytes, statistics.budget) << name;
  }
}

}  // namespace
