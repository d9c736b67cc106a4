/*
 * Checks how a named format profile is found in the map of one kind, and the exact codes and
 * messages of the registry's errors. The first test fills two kinds and looks names up in them,
 * the second uses an empty map so that each lookup fails, and the third calls the error builders
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "format_registry/format_profile_lookup.h"

namespace {

using format_registry::FormatRegistrySpec;

// The same name is stored under two kinds with different settings, so a lookup that mixed up the
// kinds would return the wrong profile.
TEST(FormatProfileLookup, ExactNamesOfOneKindOnly) {
  FormatRegistrySpec registry;
  registry.number.emplace("money", format_registry::NumberProfile{{format_registry::NumberNotation::decimal_or_scientific}});
  registry.percent.emplace("money", format_registry::PercentProfile{{format_registry::PercentAffix::omit}});
  auto number = format_registry::lookup_format_profile("number", registry.number, "money");
  ASSERT_TRUE(number);
  EXPECT_EQ((*number)->input.notation, format_registry::NumberNotation::decimal_or_scientific);
  EXPECT_EQ(*number, &registry.number.at("money"));  // the stored record, not a copy
  auto percent = format_registry::lookup_format_profile("percent", registry.percent, "money");
  ASSERT_TRUE(percent);
  EXPECT_EQ((*percent)->input.affix, format_registry::PercentAffix::omit);
  // Near misses must fail: there is no case folding, trimming or prefix matching.
  for (const char* name : {"Money", "money ", "", "mone"}) {
    auto missing = format_registry::lookup_format_profile("number", registry.number, name);
    ASSERT_FALSE(missing) << name;
    EXPECT_EQ(missing.error().code, "I18N_FORMAT_PROFILE_UNKNOWN");
  }
  // The date map was never filled, so the "money" entries of the other kinds must not be found
  // through it.
  auto empty = format_registry::lookup_format_profile("date", registry.date, "money");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "unknown date format profile \"money\"");
}

TEST(FormatProfileLookup, MessagesQuoteNamesWithDebugEscapes) {
  // The explicit length 3 keeps the zero byte in the name. The literal after \x01 is split because
  // "b" would otherwise be read as another hex digit. A combining accent (U+0301) is escaped,
  // while the precomposed letter is written as it is.
  const std::pair<std::string, const char*> cases[] = {
      {"a\"b", "unknown number format profile \"a\\\"b\""},
      {"a\tb", "unknown number format profile \"a\\tb\""},
      {std::string("a\0b", 3), "unknown number format profile \"a\\0b\""},
      {"a\x01" "b", "unknown number format profile \"a\\u{1}b\""},
      {"e\xCC\x81", "unknown number format profile \"e\\u{301}\""},
      {"\xC3\xA9", "unknown number format profile \"\xC3\xA9\""},
  };
  const format_registry::ProfileMap<format_registry::NumberProfile> none;
  for (const auto& [name, message] : cases) {
    EXPECT_EQ(format_registry::lookup_format_profile("number", none, name).error().message, message);
  }
}

TEST(FormatDiagnostics, CodesAndMessages) {
  // The profile name is escaped and quoted, while the reason is appended unchanged.
  auto data = format_registry::profile_construction_error("date parser", "d\"", "U_MISSING_RESOURCE_ERROR");
  EXPECT_EQ(data.code, "I18N_FORMAT_DATA");
  EXPECT_EQ(data.message, "could not construct date parser profile \"d\\\"\": U_MISSING_RESOURCE_ERROR");
  auto locale = format_registry::format_locale_error("en_US", "The given language subtag is invalid");
  EXPECT_EQ(locale.code, "I18N_FORMAT_LOCALE");
  EXPECT_EQ(locale.message, "invalid format locale \"en_US\": The given language subtag is invalid");
  auto value = format_registry::exact_decimal_value_error("1.", "missing fraction digits");
  EXPECT_EQ(value.code, "I18N_FORMAT_NUMBER_VALUE");
  EXPECT_EQ(value.message, "invalid exact decimal \"1.\": missing fraction digits");
  // This message carries only the reason, not the rejected offset. The literal is split before 18
  // so that its digits do not join the hex escape.
  auto offset = format_registry::utc_offset_error("The time zone offset was invalid. Must be within \xC2\xB1" "18:00:00.");
  EXPECT_EQ(offset.code, "I18N_TIME_ZONE_OFFSET");
  EXPECT_EQ(offset.message, "invalid UTC offset: The time zone offset was invalid. Must be within \xC2\xB1" "18:00:00.");
}

}  // namespace
