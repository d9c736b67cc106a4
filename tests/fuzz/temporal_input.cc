// Date, time and date-time input as the six parse methods of CompiledCatalog read it, and
// format-then-parse round trips: what format_date, format_time and format_datetime write for a
// profile reads back as the same value through the profile's strict-text input.
//
// The first byte picks the locale (from a table, or with bit 7 the input's text up to the first
// line feed) and the second the operation; the rest is the typed text, its segments cut at NUL
// bytes, or the bytes a round trip's value is made of.
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <unicode/calendar.h>

#include "fuzz/compiled_formats.h"
#include "fuzz/fuzz_support.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/locale_parts_read.h"
#include "temporal_input/temporal_input.h"
#include "value_format/value_format.h"

namespace {

constexpr std::string_view kLocales[] = {
    "en", "en-GB", "en-US-u-hc-h23", "en-u-hc-h11", "de", "fr", "fr-CA", "es", "pt-BR", "it", "nl", "ru", "uk",
    "pl", "cs", "hu", "fi", "sv", "tr", "el", "ar", "ar-EG", "ar-SA", "ar-u-nu-arab", "fa", "he", "ur", "ps",
    "hi", "hi-u-nu-deva", "bn", "mr", "ta", "th", "th-u-ca-buddhist", "my", "km", "lo", "dz", "ja",
    "ja-u-ca-japanese", "zh", "zh-Hant", "ko", "vi", "id", "am", "am-u-ca-ethiopic", "ka", "hy", "kk", "mn",
    "eu", "ga", "ar-u-ca-islamic-civil", "fa-u-ca-persian", "ckb", "hi-u-ca-indian", "en-u-ca-coptic", "bg",
    "sr", "lt", "lv", "de-u-hc-h24", "ja-u-hc-h11", "en-GB-u-hc-h12",
};

const format_registry::FormatRegistrySpec& registry() {
  static const auto& formats = fuzz::compiled_formats(
      R"({"schema_version":1,"active_locales":["en"],"packages":[],"catalogs":[],"formats":{)"
      R"("date":{"short":{"length":"short","input":{"mode":"strict_text"}},)"
      R"("short50":{"length":"short","input":{"mode":"strict_text","two_digit_year_start":1950}},)"
      R"("medium":{"length":"medium","input":{"mode":"strict_text"}},)"
      R"("long":{"length":"long","input":{"mode":"strict_text"}},)"
      R"("boxes":{"length":"short","input":{"mode":"segments","two_digit_year_start":1950}},)"
      R"("named_boxes":{"length":"medium","input":{"mode":"segments"}}},)"
      R"("time":{"short":{"length":"short","input":{"mode":"strict_text"}},)"
      R"("medium":{"length":"medium","input":{"mode":"strict_text"}},)"
      R"("boxes":{"length":"short","input":{"mode":"segments"}},)"
      R"("second_boxes":{"length":"medium","input":{"mode":"segments"}}},)"
      R"("datetime":{"short":{"length":"short","time_zone_name":"none",)"
      R"("input":{"mode":"strict_text","two_digit_year_start":1950}},)"
      R"("medium":{"length":"medium","time_zone_name":"none","input":{"mode":"strict_text"}},)"
      R"("boxes":{"length":"medium","time_zone_name":"none","input":{"mode":"segments"}}}}})");
  return formats;
}

[[noreturn]] void fail(std::string_view property, std::string_view locale, std::string_view text,
                       std::string_view read) {
  fuzz::broken(fmt::format("{}: locale \"{}\", text \"{}\", read {}", property, locale, text, read));
}

// The input's NUL-separated segments, at least `count` of them (missing ones empty).
std::vector<std::string_view> segments(std::string_view text, std::size_t count) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < count) {
    const auto end = text.find('\0');
    if (end == std::string_view::npos) break;
    out.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  out.push_back(text);
  out.resize(count);
  return out;
}

// A segment given, or None when it is the single byte 0x01.
std::optional<std::string_view> optional_segment(std::string_view segment) {
  if (segment == "\x01") return std::nullopt;
  return segment;
}

std::uint32_t number_from(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = at; i < at + 3 && i < bytes.size(); ++i) {
    value = value * 256 + static_cast<unsigned char>(bytes[i]);
  }
  return value;
}

// A value from the input's bytes: a year in `first_year` to `first_year + years - 1`, any day of
// its month, any time of day.
temporal_format::IsoDateTime moment_from(std::string_view bytes, std::int32_t first_year, std::uint32_t years) {
  static constexpr std::uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  temporal_format::IsoDateTime value;
  value.year = first_year + static_cast<std::int32_t>(number_from(bytes, 0) % years);
  value.month = static_cast<std::uint8_t>(number_from(bytes, 3) % 12 + 1);
  const bool leap = value.year % 4 == 0 && (value.year % 100 != 0 || value.year % 400 == 0);
  const std::uint32_t days = kDays[value.month - 1] + (value.month == 2 && leap);
  value.day = static_cast<std::uint8_t>(number_from(bytes, 6) % days + 1);
  value.hour = static_cast<std::uint8_t>(number_from(bytes, 9) % 24);
  value.minute = static_cast<std::uint8_t>(number_from(bytes, 12) % 60);
  value.second = static_cast<std::uint8_t>(number_from(bytes, 15) % 60);
  return value;
}

std::string date_value(const temporal_format::IsoDateTime& v) {
  return fmt::format(R"({{"state":"valid","value":{{"year":{},"month":{},"day":{}}},"error":null}})", v.year, v.month,
                     v.day);
}

std::string time_value(const temporal_format::IsoDateTime& v, bool seconds) {
  return fmt::format(R"({{"state":"valid","value":{{"hour":{},"minute":{},"second":{},"nanosecond":0}},"error":null}})",
                     v.hour, v.minute, seconds ? v.second : 0);
}

std::string datetime_value(const temporal_format::IsoDateTime& v, bool seconds) {
  return fmt::format(R"({{"state":"valid","value":{{"year":{},"month":{},"day":{},"hour":{},"minute":{},"second":{},)"
                     R"("nanosecond":0}},"error":null}})",
                     v.year, v.month, v.day, v.hour, v.minute, seconds ? v.second : 0);
}

// A two-digit year is expanded within a century of the locale's own calendar: read back as the
// year formatted only where that calendar is the Gregorian one.
bool gregorian(std::string_view locale) {
  auto parsed = icu_locale::parse_format_locale(locale);
  if (!parsed) return false;
  // The calendar of the locale dates are built for, which a format locale carries apart.
  const icu::Locale dates = icu_locale::locale_read_for(*parsed, icu_locale::LocaleData::dates);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(dates, status));
  return U_SUCCESS(status) && std::string_view(calendar->getType()) == "gregorian";
}

// Formats a value and reads the text back; a locale or profile the parser refuses is no answer.
// From 1700 to 9399 every calendar the input accepts writes the year with four or five digits,
// and never above 9999, the highest year of a calendar that input reads.
void round_trip(std::string_view locale, std::string_view bytes, std::uint8_t which) {
  const auto& formats = registry();
  using value_format::ValueCall;
  std::expected<std::string, i18n_common::I18nDiagnostic> text, read;
  std::string expected;
  switch (which % 5) {
    case 0: {
      const auto v = moment_from(bytes, 1700, 7700);
      text = value_format::format_date(formats, ValueCall{locale, "medium"}, v);
      if (text) read = temporal_input::parse_date_json(formats, locale, "medium", *text);
      expected = date_value(v);
      break;
    }
    case 1: {
      if (!gregorian(locale)) return;
      const auto v = moment_from(bytes, 1950, 100);
      text = value_format::format_date(formats, ValueCall{locale, "short50"}, v);
      if (text) read = temporal_input::parse_date_json(formats, locale, "short50", *text);
      expected = date_value(v);
      break;
    }
    case 2: {
      const auto v = moment_from(bytes, 1970, 1);
      text = value_format::format_time(formats, ValueCall{locale, "medium"}, v);
      if (text) read = temporal_input::parse_time_json(formats, locale, "medium", *text);
      expected = time_value(v, true);
      break;
    }
    case 3: {
      const auto v = moment_from(bytes, 1970, 1);
      text = value_format::format_time(formats, ValueCall{locale, "short"}, v);
      if (text) read = temporal_input::parse_time_json(formats, locale, "short", *text);
      expected = time_value(v, false);
      break;
    }
    case 4: {
      if (!gregorian(locale)) return;
      const auto v = moment_from(bytes, 1950, 100);
      text = value_format::format_datetime(formats, ValueCall{locale, "short"}, v, {});
      if (text) read = temporal_input::parse_datetime_json(formats, locale, "short", *text);
      expected = datetime_value(v, false);
      break;
    }
  }
  if (!text || !read) return;
  if (*read != expected) fail("a formatted value reads back as itself", locale, *text, *read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const auto text = fuzz::python_text(data + 2, size - 2);
  if (!text) return -1;
  std::string_view rest = *text;
  const std::string_view locale = fuzz::pick_locale(data[0], kLocales, rest);
  const auto& formats = registry();
  static constexpr std::string_view kDateProfiles[] = {"short", "short50", "medium", "long"};
  static constexpr std::string_view kTimeProfiles[] = {"short", "medium"};
  static constexpr std::string_view kDateTimeProfiles[] = {"short", "medium"};
  const std::uint8_t op = data[1];
  switch (op % 7) {
    case 0: (void)temporal_input::parse_date_json(formats, locale, kDateProfiles[op / 7 % 4], rest); break;
    case 1: (void)temporal_input::parse_time_json(formats, locale, kTimeProfiles[op / 7 % 2], rest); break;
    case 2: (void)temporal_input::parse_datetime_json(formats, locale, kDateTimeProfiles[op / 7 % 2], rest); break;
    case 3: {
      const auto s = segments(rest, 3);
      (void)temporal_input::parse_date_segments_json(formats, locale, op / 7 % 2 ? "boxes" : "named_boxes",
                                                     {s[0], s[1], s[2]});
      break;
    }
    case 4: {
      const auto s = segments(rest, 4);
      (void)temporal_input::parse_time_segments_json(formats, locale, op / 7 % 2 ? "boxes" : "second_boxes",
                                                     {s[0], s[1], optional_segment(s[2]), optional_segment(s[3])});
      break;
    }
    case 5: {
      const auto s = segments(rest, 7);
      (void)temporal_input::parse_datetime_segments_json(
          formats, locale, "boxes", {s[0], s[1], s[2]}, {s[3], s[4], optional_segment(s[5]), optional_segment(s[6])});
      break;
    }
    case 6: round_trip(locale, rest, op / 7); break;
  }
  return 0;
}
