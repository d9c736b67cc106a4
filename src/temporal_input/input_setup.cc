#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "format_registry/format_profile_lookup.h"
#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/number_parser_data.h"
#include "temporal_input/temporal_input.h"
#include "unicode/debug_escape.h"

namespace temporal_input {
namespace {

using format_registry::TemporalInputMode;
using format_registry::TemporalLength;

// The sample every layout is read from: no two of its fields share a value.
constexpr temporal_format::IsoDateTime layout_sample{1987, 11, 23, 13, 47, 59, 0};

constexpr std::array<TemporalField, 3> date_fields = {TemporalField::year, TemporalField::month, TemporalField::day};
constexpr std::array<TemporalField, 5> datetime_fields = {TemporalField::year, TemporalField::month, TemporalField::day,
                                                          TemporalField::hour, TemporalField::minute};

// The fields a kind needs in `mode`: segment input of times and date-times takes what the
// layout shows.
std::expected<void, I18nDiagnostic> check_required_fields(const TemporalInputLayout& layout, TemporalKind kind,
                                                          TemporalInputMode mode, std::string_view profile_name) {
  switch (kind) {
    case TemporalKind::date:
      return check_required_temporal_fields(layout.fields, date_fields, profile_name);
    case TemporalKind::datetime:
      if (mode == TemporalInputMode::segments) return {};
      return check_required_temporal_fields(layout.fields, datetime_fields, profile_name);
    case TemporalKind::time:
      if (mode == TemporalInputMode::segments ||
          (layout.has(TemporalField::hour) && layout.has(TemporalField::minute))) {
        return {};
      }
      return std::unexpected(i18n_common::make_diagnostic(
          "I18N_TIME_INPUT_UNSUPPORTED",
          fmt::format("time profile {} did not resolve hour and minute fields", unicode::debug_quoted(profile_name))));
  }
  return {};
}

std::expected<temporal_format::TemporalFormatter, I18nDiagnostic> build_parser(const icu::Locale& locale,
                                                                               TemporalKind kind, TemporalLength length,
                                                                               std::string_view profile_name) {
  switch (kind) {
    case TemporalKind::date:
      return build_date_parser(locale, length, profile_name);
    case TemporalKind::time:
      return build_time_parser(locale, length, profile_name);
    case TemporalKind::datetime:
      break;
  }
  return build_datetime_parser(locale, length, profile_name);
}

// A numeric month keeps its names only when some month is written otherwise than in the locale's
// digits, as Dzongkha writes December's abbreviation "12" among "༡" to "༡༡".
std::expected<void, I18nDiagnostic> add_names(TemporalInputLayout& layout, const icu::DateFormat& parser,
                                              TemporalKind kind, const LocaleDigits& digits) {
  if (kind != TemporalKind::time) {
    auto names = kind == TemporalKind::date ? collect_date_sample_parts(parser) : collect_datetime_sample_parts(parser);
    if (!names) return std::unexpected(std::move(names.error()));
    const auto numeric = [&](const MonthNameEntry& entry) { return all_locale_digits(entry.name, digits); };
    if (!layout.month_is_numeric || !std::ranges::all_of(*names, numeric)) layout.month_names = std::move(*names);
  }
  if (kind != TemporalKind::date && layout.has(TemporalField::day_period)) {
    auto periods = kind == TemporalKind::time ? inspect_time_parts(parser) : inspect_datetime_parts(parser);
    if (!periods) return std::unexpected(std::move(periods.error()));
    layout.day_periods = std::move(*periods);
  }
  return {};
}

// The kind labels of a set-up's failures, by TemporalKind.
constexpr std::string_view kParserLabels[] = {"date parser", "time parser", "datetime parser"};

std::expected<TemporalInputSetup, I18nDiagnostic> derive_setup(const icu::Locale& locale, TemporalKind kind,
                                                               TemporalInputMode mode, TemporalLength length,
                                                               std::string_view profile_name) {
  auto numbers = locale_numbers::load_number_parser_data(locale, profile_name);
  if (!numbers) return std::unexpected(std::move(numbers.error()));
  auto parser = build_parser(locale, kind, length, profile_name);
  if (!parser) return std::unexpected(std::move(parser.error()));
  if (kind != TemporalKind::time) {
    if (auto allowed = check_date_input_calendar(**parser, profile_name); !allowed) {
      return std::unexpected(std::move(allowed.error()));
    }
  }
  const auto sample = format_to_parts(**parser, temporal_format::iso_moment(layout_sample));
  if (!sample) return std::unexpected(sample.error());
  auto layout = inspect_temporal_profile(*sample, numbers->digits, profile_name);
  if (!layout) return std::unexpected(std::move(layout.error()));
  if (auto required = check_required_fields(*layout, kind, mode, profile_name); !required) {
    return std::unexpected(std::move(required.error()));
  }
  if (auto named = add_names(*layout, **parser, kind, numbers->digits); !named) {
    return std::unexpected(std::move(named.error()));
  }
  std::unique_ptr<const icu::Calendar> calendar((*parser)->getCalendar()->clone());
  if (calendar == nullptr) {
    return std::unexpected(format_registry::profile_construction_error(
        kParserLabels[static_cast<int>(kind)], profile_name, icu_locale::error_text(U_MEMORY_ALLOCATION_ERROR)));
  }
  return TemporalInputSetup{std::move(numbers->digits), std::move(calendar), std::move(*layout)};
}

// The profile name only colours messages, and the required fields are checked again on every
// hit, so one entry serves every profile and mode of a locale, kind and length.
std::string cache_key(std::string_view locale, TemporalKind kind, TemporalLength length) {
  std::string key(locale);
  key += '\0';
  key += static_cast<char>('0' + static_cast<int>(kind));
  key += static_cast<char>('0' + static_cast<int>(length));
  return key;
}

// The allocator's block for `bytes`, with its header and rounding; nothing for none.
std::size_t block(std::size_t bytes) { return bytes == 0 ? 0 : bytes + 16; }

// The digits, the layout with its names and the calendar: 1.5 to 3 KiB.
std::size_t memory_size(const TemporalInputSetup& setup) {
  using locale_numbers::heap_bytes;
  const TemporalInputLayout& layout = setup.layout;
  std::size_t size = sizeof(setup) + temporal_format::calendar_memory_size(*setup.calendar) +
                     block(layout.fields.capacity() * sizeof(TemporalField)) +
                     block(layout.separators.capacity() * sizeof(std::string)) +
                     block(layout.month_names.capacity() * sizeof(MonthNameEntry)) +
                     block(layout.day_periods.capacity() * sizeof(DayPeriodEntry));
  for (const std::string& digit : setup.digits) size += block(heap_bytes(digit));
  for (const std::string& separator : layout.separators) size += block(heap_bytes(separator));
  for (const MonthNameEntry& month : layout.month_names) {
    size += block(heap_bytes(month.name)) + block(month.months.capacity());
  }
  for (const DayPeriodEntry& period : layout.day_periods) size += block(heap_bytes(period.name));
  return size;
}

// Shared by every thread: the cache locks itself, and the calendars it holds are only cloned,
// which ICU makes safe from several threads at once. 8 MiB keeps some 3,000 set-ups: every
// locale ICU has for four kinds or lengths.
locale_numbers::LocaleDataCache<TemporalInputSetup>& setup_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<TemporalInputSetup>(
      "date and time input set-ups", 8 << 20, memory_size);
  return cache;
}

std::expected<std::shared_ptr<const TemporalInputSetup>, I18nDiagnostic> checked_hit(
    std::shared_ptr<const TemporalInputSetup> found, TemporalKind kind, TemporalInputMode mode,
    std::string_view profile_name) {
  if (auto required = check_required_fields(found->layout, kind, mode, profile_name); !required) {
    return std::unexpected(std::move(required.error()));
  }
  return found;
}

}  // namespace

std::expected<std::shared_ptr<const TemporalInputSetup>, I18nDiagnostic> prepare_temporal_input(
    const icu::Locale& locale, TemporalKind kind, TemporalInputMode mode, TemporalLength length,
    std::string_view profile_name) {
  const std::string key = cache_key(icu_locale::name_read_for(locale, icu_locale::LocaleData::dates), kind, length);
  if (auto found = setup_cache().find(key)) return checked_hit(std::move(found), kind, mode, profile_name);
  // Deriving a set-up builds the locale's parser and formats samples with it.
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) {
    return std::unexpected(
        format_registry::profile_construction_error(kParserLabels[static_cast<int>(kind)], profile_name, room.error()));
  }
  auto setup = derive_setup(locale, kind, mode, length, profile_name);
  if (!setup) return std::unexpected(std::move(setup.error()));
  return setup_cache().insert(key, std::make_shared<const TemporalInputSetup>(std::move(*setup)));
}

}  // namespace temporal_input
