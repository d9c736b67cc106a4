// Date input in locale texts of known codes without a bundle of their own
// (icu_locale/known_code_texts.h): the medium date ICU writes for the whole text reads back.
#include <gtest/gtest.h>
#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "icu_locale/known_code_texts.h"
#include "temporal_input/temporal_input.h"
#include "value_format/whole_locale_oracle.h"

namespace {

constexpr std::size_t kTexts = known_code_texts::kTextsCompared;

constexpr UDate kJulyFourth = 1688428800000.0;  // 2023-07-04 00:00 UTC

TEST(KnownCodeInput, DatesIcuWritesForTheWholeTextReadBack) {
  format_registry::FormatRegistrySpec registry;
  registry.date["medium"] = {format_registry::TemporalLength::medium,
                             format_registry::DateInputProfile{format_registry::TemporalInputMode::strict_text, {}}};
  const std::string expected = R"({"state":"valid","value":{"year":2023,"month":7,"day":4},"error":null})";
  std::vector<std::string> differences;
  std::size_t read = 0;
  for (const std::string& text : known_code_texts::texts(kTexts)) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale whole = value_format_test::whole_locale_for_icu(icu::Locale::forLanguageTag(text, status));
    if (U_FAILURE(status)) continue;
    std::unique_ptr<icu::DateFormat> icu_format(icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, whole));
    ASSERT_TRUE(icu_format) << text;
    icu_format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    icu::UnicodeString written;
    icu_format->format(kJulyFourth, written);
    const auto parsed = temporal_input::parse_date_json(registry, text, "medium", icu_locale::to_utf8(written));
    // Calendars whose years need an era or leap months are refused as input profiles.
    if (!parsed && parsed.error().code == "I18N_DATE_INPUT_CALENDAR") continue;
    ++read;
    if (!parsed || *parsed != expected) {
      const std::string got = parsed ? *parsed : std::string(parsed.error().code);
      differences.push_back(text + " " + icu_locale::to_utf8(written) + ": " + got);
    }
  }
  EXPECT_GT(read, kTexts / 2);
  EXPECT_EQ(differences, std::vector<std::string>{});
}

}  // namespace
