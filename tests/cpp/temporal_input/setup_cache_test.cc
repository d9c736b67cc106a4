// What the input set-ups' cache holds: what a set-up derives (a few KiB), not the parser formatter
// it derives it from, which is built for the derivation alone and never enters the formatters'
// cache. The caches are the process's own, shared with the other tests, so the test counts what
// its own calls add, with locale texts no other test uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "icu_locale/format_locale.h"
#include "locale_numbers/locale_data_cache.h"
#include "temporal_input/temporal_input.h"

namespace {

using format_registry::TemporalInputMode;
using format_registry::TemporalLength;
using temporal_input::TemporalKind;

// A cache is listed once made, on its first use: one not made yet holds nothing.
locale_numbers::CacheStatistics cache_statistics(std::string_view name) {
  const auto listed = locale_numbers::locale_cache_statistics();
  const auto found = std::ranges::find(listed, name, &locale_numbers::NamedCacheStatistics::name);
  return found == listed.end() ? locale_numbers::CacheStatistics{} : found->statistics;
}

TEST(InputSetupCache, KeepsWhatASetUpDerivesAndLeavesTheFormattersAlone) {
  const auto formatters = cache_statistics("date and time formatters");
  const auto setups = cache_statistics("date and time input set-ups");
  std::size_t made = 0;
  // Calendars and digits no other test writes these languages in: a region override alone would
  // not do, as dates of one language in many regions share their set-ups.
  for (const char* text : {"pt-u-ca-coptic-nu-thai", "it-u-ca-ethiopic-nu-beng", "sv-u-ca-indian-nu-deva",
                           "th-u-ca-buddhist-nu-mymr", "fa-u-ca-persian-nu-tamldec"}) {
    const auto locale = icu_locale::parse_format_locale(text);
    ASSERT_TRUE(locale) << text;
    for (const TemporalKind kind : {TemporalKind::date, TemporalKind::time, TemporalKind::datetime}) {
      for (int call = 0; call < 2; ++call) {  // derived, then found
        const auto setup = temporal_input::prepare_temporal_input(*locale, kind, TemporalInputMode::strict_text,
                                                                  TemporalLength::long_, "p");
        ASSERT_TRUE(setup) << text << ": " << setup.error().message;
        ASSERT_NE((*setup)->calendar, nullptr);
      }
      ++made;
    }
  }
  const auto after = cache_statistics("date and time input set-ups");
  ASSERT_EQ(after.insertions, setups.insertions + made);
  // Month names and all, with the cache's own bookkeeping: a parser formatter would add 60 KiB.
  EXPECT_LT((after.bytes - setups.bytes) / made, std::size_t{4} << 10);
  EXPECT_EQ(cache_statistics("date and time formatters").insertions, formatters.insertions);
}

}  // namespace
