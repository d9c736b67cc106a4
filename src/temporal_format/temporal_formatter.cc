#include "temporal_format/temporal_formatter.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/simpleformatter.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>

#include <memory>
#include <string>
#include <utility>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_numbers/locale_data_cache.h"
#include "temporal_format/memory_size.h"

namespace temporal_format {
namespace {

using format_registry::TemporalLength;
using Built = std::expected<std::unique_ptr<icu::SimpleDateFormat>, std::string>;

icu::DateFormat::EStyle date_style(TemporalLength length) {
  switch (length) {
    case TemporalLength::short_:
      return icu::DateFormat::kShort;
    case TemporalLength::medium:
      return icu::DateFormat::kMedium;
    case TemporalLength::long_:
      return icu::DateFormat::kLong;
  }
  return icu::DateFormat::kShort;
}

// "j" is the locale's hour (or the "hc" keyword's), with a day period where that hour needs one;
// "z" and "zzzz" the short and long specific zone names, placed where the locale puts a zone.
icu::UnicodeString time_skeleton(TemporalLength length, format_registry::TimeZoneNameStyle zone) {
  icu::UnicodeString skeleton(length == TemporalLength::short_ ? u"jmm" : u"jmmss");
  switch (zone) {
    case format_registry::TimeZoneNameStyle::none: break;
    case format_registry::TimeZoneNameStyle::short_: skeleton += u"z"; break;
    case format_registry::TimeZoneNameStyle::long_: skeleton += u"zzzz"; break;
  }
  return skeleton;
}

std::string library_error(UErrorCode status) { return icu_locale::error_text(status); }

std::unique_ptr<icu::DateTimePatternGenerator> pattern_generator(const icu::Locale& locale, UErrorCode& status) {
  return std::unique_ptr<icu::DateTimePatternGenerator>(icu::DateTimePatternGenerator::createInstance(locale, status));
}

// The locale's best pattern for the fields of the date pattern `pattern` and the era, the year
// at full width; `pattern` itself when it shows an era already.
std::expected<icu::UnicodeString, std::string> with_era(const icu::Locale& locale, const icu::UnicodeString& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString skeleton = icu::DateTimePatternGenerator::staticGetSkeleton(pattern, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  if (skeleton.indexOf(u'G') >= 0) return pattern;
  icu::UnicodeString wanted(u'G');
  for (int32_t i = 0; i < skeleton.length(); ++i) {
    const char16_t unit = skeleton[i];
    if (unit != u'y' || wanted.indexOf(u'y') < 0) wanted += unit;
  }
  const auto generator = pattern_generator(locale, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  icu::UnicodeString best = generator->getBestPattern(wanted, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return best;
}

// ICU's own date formatter of the style: it carries the calendar's numbering overrides, which a
// formatter built from the bare pattern would lose (a changed pattern keeps them).
Built date_instance(const icu::Locale& locale, TemporalLength length) {
  std::unique_ptr<icu::DateFormat> made(icu::DateFormat::createDateInstance(date_style(length), locale));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made.get());
  if (simple == nullptr) return std::unexpected(library_error(U_UNSUPPORTED_ERROR));
  made.release();
  return std::unique_ptr<icu::SimpleDateFormat>(simple);
}

// The date pattern of the style, with the era where one is asked for.
std::expected<icu::UnicodeString, std::string> date_pattern(const icu::Locale& locale, TemporalLength length,
                                                            bool era) {
  const auto date = date_instance(locale, length);
  if (!date) return std::unexpected(date.error());
  icu::UnicodeString pattern;
  (*date)->toPattern(pattern);
  if (!era) return pattern;
  return with_era(locale, pattern);
}

std::expected<icu::UnicodeString, std::string> time_pattern(icu::DateTimePatternGenerator& generator,
                                                            TemporalFormatSpec spec) {
  UErrorCode status = U_ZERO_ERROR;
  const auto zone = spec.fields == TemporalFieldSet::date_and_time ? spec.zone : format_registry::TimeZoneNameStyle::none;
  icu::UnicodeString pattern = generator.getBestPattern(time_skeleton(spec.length, zone), status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return pattern;
}

Built from_pattern(const icu::UnicodeString& pattern, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  auto formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return formatter;
}

// The pattern of a time, or of a date-time: the time's and the date's joined by the locale's
// date-time pattern of the length.
std::expected<icu::UnicodeString, std::string> time_or_date_time_pattern(const icu::Locale& locale,
                                                                         TemporalFormatSpec spec) {
  UErrorCode status = U_ZERO_ERROR;
  const auto generator = pattern_generator(locale, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  const auto time = time_pattern(*generator, spec);
  if (!time) return std::unexpected(time.error());
  if (spec.fields == TemporalFieldSet::time_of_day) return *time;

  const auto date = date_pattern(locale, spec.length, spec.era);
  if (!date) return std::unexpected(date.error());
  const auto style = static_cast<UDateFormatStyle>(date_style(spec.length));
  const icu::UnicodeString& glue = generator->getDateTimeFormat(style, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  const icu::SimpleFormatter joiner(glue, 2, 2, status);
  icu::UnicodeString pattern;
  joiner.format(*time, *date, pattern, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return pattern;
}

// Dates before 1582 stay Gregorian (ISO dates are proleptic), and nothing shifts by a zone. The
// formatter's own calendar is changed in place: adopting a changed copy would make ICU reload
// the calendar's symbols, which costs more than building the rest.
std::expected<void, std::string> make_proleptic_utc(icu::SimpleDateFormat& formatter) {
  formatter.adoptTimeZone(icu::TimeZone::getGMT()->clone());
  auto* calendar = const_cast<icu::Calendar*>(formatter.getCalendar());
  if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar)) {
    UErrorCode status = U_ZERO_ERROR;
    gregorian->setGregorianChange(U_DATE_MIN, status);
    if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  }
  return {};
}

// A formatter that shows a zone writes it with a zone formatter of its own, which ICU would make
// for the whole locale and keep per locale name for minutes: it gets one made for what zone
// names read.
std::expected<void, std::string> adopt_zone_formatter(icu::SimpleDateFormat& formatter, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::TimeZoneFormat> zones(
      icu::TimeZoneFormat::createInstance(
          icu_locale::locale_read_for(locale, icu_locale::LocaleData::numbers), status));
  if (icu_locale::failed(status) || zones == nullptr) return std::unexpected(library_error(status));
  formatter.adoptTimeZoneFormat(zones.release());
  return {};
}

// The locale a formatter for the locale text's `written` reads its data for: a format locale
// carries the hour cycle of its text where its bundle's name would give another.
icu::Locale formatter_locale(const icu::Locale& written) {
  return icu_locale::locale_read_for(written, icu_locale::LocaleData::dates);
}

// What a formatter is built from where the pattern generator picks its pattern (a time, a
// date-time, a date with its era): dear to make, as a generator costs a third of a millisecond
// and more, and cheap to hold, so it is kept apart from the formatter, which is the other way
// round (see pattern_cache).
struct FormatterPattern {
  icu::Locale locale;  // what the formatter reads its data for
  icu::UnicodeString pattern;
};

bool from_generator(TemporalFormatSpec spec) { return spec.fields != TemporalFieldSet::date || spec.era; }

std::expected<FormatterPattern, std::string> build_pattern(const icu::Locale& written, TemporalFormatSpec spec) {
  icu::Locale locale = formatter_locale(written);
  auto pattern = spec.fields == TemporalFieldSet::date ? date_pattern(locale, spec.length, spec.era)
                                                       : time_or_date_time_pattern(locale, spec);
  if (!pattern) return std::unexpected(pattern.error());
  return FormatterPattern{std::move(locale), std::move(*pattern)};
}

std::size_t memory_size(const FormatterPattern& made) {
  return allocated(sizeof(made)) + memory_outside(made.locale) + memory_outside(made.pattern);
}

// Shared by every thread, like the formatters. An entry takes some 500 bytes: 6 MiB keeps about
// 12,000, every locale ICU has with fifteen field sets and lengths.
locale_numbers::LocaleDataCache<FormatterPattern>& pattern_cache() {
  static auto& cache =
      *new locale_numbers::LocaleDataCache<FormatterPattern>("date and time patterns", 6 << 20, memory_size);
  return cache;
}

// A miss of the formatter cache builds only the formatter: from the pattern kept under the same
// key, or for a date without an era from ICU's date style, which needs no generator.
Built build_formatter(const icu::Locale& written, TemporalFormatSpec spec, const std::string& key) {
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) return std::unexpected(room.error());
  std::shared_ptr<const FormatterPattern> made;
  if (from_generator(spec)) {
    auto found = pattern_cache().get(key, [&] { return build_pattern(written, spec); });
    if (!found) return std::unexpected(found.error());
    made = std::move(*found);
  }
  const icu::Locale locale = made ? made->locale : formatter_locale(written);
  Built built = spec.fields == TemporalFieldSet::date ? date_instance(locale, spec.length)
                                                      : from_pattern(made->pattern, locale);
  if (!built) return built;
  if (spec.fields == TemporalFieldSet::date && spec.era) (*built)->applyPattern(made->pattern);
  if (auto proleptic = make_proleptic_utc(**built); !proleptic) return std::unexpected(proleptic.error());
  if (spec.fields == TemporalFieldSet::date_and_time && spec.zone != format_registry::TimeZoneNameStyle::none) {
    if (auto named = adopt_zone_formatter(**built, locale); !named) return std::unexpected(named.error());
  }
  return built;
}

std::string cache_key(const icu::Locale& locale, TemporalFormatSpec spec) {
  std::string key = icu_locale::name_read_for(locale, icu_locale::LocaleData::dates);
  key += '\0';
  key += static_cast<char>('0' + static_cast<int>(spec.fields));
  key += static_cast<char>('0' + static_cast<int>(spec.length));
  if (spec.fields == TemporalFieldSet::date_and_time) key += static_cast<char>('0' + static_cast<int>(spec.zone));
  if (spec.era) key += 'G';
  return key;
}

// Shared by every thread: the cache locks itself, and the ICU objects it holds are only used
// through their const calls, which ICU makes safe from several threads at once. A formatter takes
// some 62 KiB, most of it its own copy of the calendar's names and its number formats: 36 MiB
// keeps about 590, a site's 300 (100 locales at three lengths) beside a rotation of another kind
// over 256 locales.
locale_numbers::LocaleDataCache<icu::SimpleDateFormat>& formatter_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<icu::SimpleDateFormat>(
      "date and time formatters", 36 << 20, formatter_memory_size);
  return cache;
}

// The formatter this thread used last, beside the shared cache: a page formats many values with
// one formatter, and the shared cache takes a lock and a map search on every call. It holds an
// entry of that cache, so it formats exactly as the cache would. Each thread has its own, so no
// lock guards it.
struct LastFormatter {
  std::string key;
  TemporalFormatter formatter;
};

LastFormatter& last_formatter() {
  thread_local LastFormatter last;
  return last;
}

}  // namespace

std::expected<TemporalFormatter, std::string> temporal_formatter(const icu::Locale& locale, TemporalFormatSpec spec) {
  const std::string key = cache_key(locale, spec);
  LastFormatter& last = last_formatter();
  if (last.formatter && last.key == key) return last.formatter;
  auto& cache = formatter_cache();
  TemporalFormatter formatter = cache.find(key);
  if (!formatter) {
    auto built = build_formatter(locale, spec, key);
    if (!built) return std::unexpected(built.error());
    formatter = cache.insert(key, std::shared_ptr<const icu::SimpleDateFormat>(std::move(*built)));
  }
  last = {key, formatter};
  return formatter;
}

std::expected<std::unique_ptr<icu::SimpleDateFormat>, std::string> build_temporal_formatter(const icu::Locale& locale,
                                                                                         TemporalFormatSpec spec) {
  return build_formatter(locale, spec, cache_key(locale, spec));
}

std::expected<std::string, std::string> format_moment(const icu::DateFormat& formatter, UDate moment) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  formatter.format(moment, text, nullptr, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return icu_locale::to_utf8(text);
}

std::expected<std::unique_ptr<icu::Calendar>, std::string> calendar_at(const icu::DateFormat& formatter, UDate moment) {
  return calendar_at(*formatter.getCalendar(), moment);
}

std::expected<std::unique_ptr<icu::Calendar>, std::string> calendar_at(const icu::Calendar& kept, UDate moment) {
  std::unique_ptr<icu::Calendar> calendar(kept.clone());
  if (calendar == nullptr) return std::unexpected(library_error(U_MEMORY_ALLOCATION_ERROR));
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(moment, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return calendar;
}

}  // namespace temporal_format
