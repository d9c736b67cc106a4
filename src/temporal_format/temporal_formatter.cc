#include "temporal_format/temporal_formatter.h"

#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/simpleformatter.h>
#include <unicode/timezone.h>
#include <unicode/tzfmt.h>

#include <string>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_numbers/locale_data_cache.h"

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
Built date_formatter(const icu::Locale& locale, TemporalLength length, bool era) {
  std::unique_ptr<icu::DateFormat> made(icu::DateFormat::createDateInstance(date_style(length), locale));
  auto* simple = dynamic_cast<icu::SimpleDateFormat*>(made.get());
  if (simple == nullptr) return std::unexpected(library_error(U_UNSUPPORTED_ERROR));
  made.release();
  std::unique_ptr<icu::SimpleDateFormat> formatter(simple);
  if (era) {
    icu::UnicodeString pattern;
    const auto shown = with_era(locale, formatter->toPattern(pattern));
    if (!shown) return std::unexpected(shown.error());
    formatter->applyPattern(*shown);
  }
  return formatter;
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

Built time_or_date_time_formatter(const icu::Locale& locale, TemporalFormatSpec spec) {
  UErrorCode status = U_ZERO_ERROR;
  const auto generator = pattern_generator(locale, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  const auto time = time_pattern(*generator, spec);
  if (!time) return std::unexpected(time.error());
  if (spec.fields == TemporalFieldSet::time_of_day) return from_pattern(*time, locale);

  const auto date = date_formatter(locale, spec.length, spec.era);
  if (!date) return std::unexpected(date.error());
  icu::UnicodeString date_pattern;
  (*date)->toPattern(date_pattern);
  const auto style = static_cast<UDateFormatStyle>(date_style(spec.length));
  const icu::UnicodeString& glue = generator->getDateTimeFormat(style, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  const icu::SimpleFormatter joiner(glue, 2, 2, status);
  icu::UnicodeString pattern;
  joiner.format(*time, date_pattern, pattern, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return from_pattern(pattern, locale);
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

Built build_formatter(const icu::Locale& written, TemporalFormatSpec spec) {
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) return std::unexpected(room.error());
  // A format locale carries the hour cycle of its text where its bundle's name would give another.
  const icu::Locale locale = icu_locale::locale_read_for(written, icu_locale::LocaleData::dates);
  Built built = spec.fields == TemporalFieldSet::date ? date_formatter(locale, spec.length, spec.era)
                                                      : time_or_date_time_formatter(locale, spec);
  if (!built) return built;
  if (auto made = make_proleptic_utc(**built); !made) return std::unexpected(made.error());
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

// A formatter holds its own copy of the calendar's names and symbols: measured 54 to 66 KiB over
// every locale ICU has, and 4 KiB more with a zone formatter.
std::size_t memory_size(const icu::SimpleDateFormat&) { return 72 << 10; }

// Shared by every thread: the cache locks itself, and the ICU objects it holds are only used
// through their const calls, which ICU makes safe from several threads at once. 16 MiB keeps
// 227 formatters: three each for 75 locales.
locale_numbers::LocaleDataCache<icu::SimpleDateFormat>& formatter_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<icu::SimpleDateFormat>(
      "date and time formatters", 16 << 20, memory_size);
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
    auto built = build_formatter(locale, spec);
    if (!built) return std::unexpected(built.error());
    formatter = cache.insert(key, std::shared_ptr<const icu::SimpleDateFormat>(std::move(*built)));
  }
  last = {key, formatter};
  return formatter;
}

std::expected<std::string, std::string> format_moment(const icu::DateFormat& formatter, UDate moment) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text;
  formatter.format(moment, text, nullptr, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return icu_locale::to_utf8(text);
}

std::expected<std::unique_ptr<icu::Calendar>, std::string> calendar_at(const icu::DateFormat& formatter, UDate moment) {
  std::unique_ptr<icu::Calendar> calendar(formatter.getCalendar()->clone());
  if (calendar == nullptr) return std::unexpected(library_error(U_MEMORY_ALLOCATION_ERROR));
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(moment, status);
  if (icu_locale::failed(status)) return std::unexpected(library_error(status));
  return calendar;
}

}  // namespace temporal_format
