// What the formatter cache charges a formatter against what the allocator hands out for one,
// built and used, over locales of every kind of calendar and the field sets of each length.
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "icu_locale/format_locale.h"
#include "temporal_format/temporal_formatter.h"

namespace {

using format_registry::TemporalLength;
using format_registry::TimeZoneNameStyle;
using temporal_format::TemporalFieldSet;
using temporal_format::TemporalFormatSpec;

// The blocks the allocator has handed out and not had back, over all its arenas.
std::size_t bytes_in_use() { return mallinfo2().uordblks; }

// A formatter of `spec`, built for the caller alone and used as a page uses it (each fast
// number format ICU keeps compiles after a few calls).
std::unique_ptr<icu::SimpleDateFormat> built_and_used(const icu::Locale& locale, TemporalFormatSpec spec) {
  auto made = temporal_format::build_temporal_formatter(locale, spec);
  EXPECT_TRUE(made) << locale.getName() << ": " << made.error();
  if (!made) return nullptr;
  for (int day = 0; day < 8; ++day) {
    EXPECT_TRUE(temporal_format::format_moment(**made, temporal_format::iso_moment({2024, 3, 1}) + day * 90'061'000.0));
  }
  return std::move(*made);
}

// What building and using a formatter leaves allocated. It is built on a thread of its own: a
// thread keeps the blocks it frees in a cache of its own, which the allocator counts as in use,
// and gives them back when it ends. A first build, thrown away, loads ICU's data for it.
std::size_t measured_bytes(const icu::Locale& locale, TemporalFormatSpec spec,
                           std::unique_ptr<icu::SimpleDateFormat>& kept) {
  kept.reset();
  std::thread([&] { built_and_used(locale, spec); }).join();
  const std::size_t before = bytes_in_use();
  std::thread([&] { kept = built_and_used(locale, spec); }).join();
  return static_cast<std::size_t>(static_cast<long>(bytes_in_use()) - static_cast<long>(before));
}

TEST(FormatterMemory, ChargesWhatAFormatterHolds) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's allocator is not the one whose count is read";
#endif
  const std::vector<const char*> locales = {
      "en",  "de",       "ja",      "ar-EG",           "th-TH",           "fa-IR",          "zh-Hant-TW", "hi",
      "ru",  "ko",       "sr-Latn", "ja-u-ca-japanese", "zh-u-ca-chinese", "he-u-ca-hebrew", "am-u-ca-ethiopic",
      "bn",  "en-u-hc-h23", "en-u-nu-roman", "zh-u-nu-hanidec"};
  const std::vector<TemporalFormatSpec> specs = {
      {TemporalFieldSet::date, TemporalLength::short_},
      {TemporalFieldSet::date, TemporalLength::long_, TimeZoneNameStyle::none, true},
      {TemporalFieldSet::time_of_day, TemporalLength::medium},
      {TemporalFieldSet::date_and_time, TemporalLength::medium},
      {TemporalFieldSet::date_and_time, TemporalLength::long_, TimeZoneNameStyle::long_},
  };
  // The charge is within this share of the allocator's count, above or below.
  constexpr double kMargin = 0.10;
  std::unique_ptr<icu::SimpleDateFormat> kept;
  measured_bytes(*icu_locale::parse_format_locale("en"), specs[0], kept);  // the thread's arena made once
  for (const char* text : locales) {
    const auto locale = icu_locale::parse_format_locale(text);
    ASSERT_TRUE(locale) << text;
    for (const TemporalFormatSpec& spec : specs) {
      const double measured = static_cast<double>(measured_bytes(*locale, spec, kept));
      ASSERT_TRUE(kept) << text;
      const double charged = static_cast<double>(temporal_format::formatter_memory_size(*kept));
      kept.reset();
      EXPECT_NEAR(charged, measured, measured * kMargin)
          << text << " fields " << static_cast<int>(spec.fields) << " length " << static_cast<int>(spec.length)
          << " zone " << static_cast<int>(spec.zone) << " era " << spec.era;
    }
  }
}

}  // namespace
