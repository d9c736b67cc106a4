// The temporal input set-up per (locale, profile kind, length): the first call, which derives
// the layout from ICU (a locale our caches have not seen: a private-use subtag makes each one
// new, while ICU's own data stays loaded), and the cached call. Prints one line per case:
// "layout", the case, the median and maximum first-call microseconds, the cached nanoseconds
// per call. Then reading typed text with a cached layout: "read", the case, the nanoseconds of
// scan_strict_date_text plus validation, and of the whole parse_*_json call (profile, locale,
// set-up, scan, validation, JSON).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "icu_locale/format_locale.h"
#include "temporal_input/temporal_input.h"

namespace {

using format_registry::TemporalInputMode;
using format_registry::TemporalLength;
using temporal_input::TemporalKind;

struct Case {
  const char* name;
  const char* locale;
  TemporalKind kind;
  TemporalLength length;
};

bool prepare(const icu::Locale& locale, const Case& item) {
  const auto made =
      temporal_input::prepare_temporal_input(locale, item.kind, TemporalInputMode::strict_text, item.length, "p");
  if (!made) std::fprintf(stderr, "%s: %s\n", item.name, made.error().message.c_str());
  return made.has_value();
}

struct ReadCase {
  const char* name;
  const char* locale;
  TemporalKind kind;
  TemporalLength length;
  const char* input;
};

bool read_typed_text() {
  format_registry::FormatRegistrySpec registry;
  for (const TemporalLength length : {TemporalLength::short_, TemporalLength::medium}) {
    const std::string name(format_registry::enum_text(length));
    registry.date[name] = {length, format_registry::DateInputProfile{TemporalInputMode::strict_text, {}}};
    registry.time[name] = {length, format_registry::TimeInputProfile{TemporalInputMode::strict_text}};
  }
  const std::vector<ReadCase> cases = {
      {"en-date-short", "en", TemporalKind::date, TemporalLength::short_, "11/23/1987"},
      {"en-date-medium", "en", TemporalKind::date, TemporalLength::medium, "Nov 23, 1987"},
      {"de-date-medium", "de", TemporalKind::date, TemporalLength::medium, "23.11.1987"},
      {"en-time-short", "en", TemporalKind::time, TemporalLength::short_, "1:47 PM"},
  };
  constexpr int calls = 20000;
  for (const ReadCase& item : cases) {
    const auto locale = icu_locale::parse_format_locale(item.locale);
    const auto setup =
        temporal_input::prepare_temporal_input(*locale, item.kind, TemporalInputMode::strict_text, item.length, "p");
    if (!setup) return false;
    const bool is_date = item.kind == TemporalKind::date;
    const double read = bench::best_seconds([&] {
      for (int call = 0; call < calls; ++call) {
        const auto fields = temporal_input::scan_strict_date_text((*setup)->layout, item.input, (*setup)->digits);
        if (!fields) return false;
        const auto& layout = (*setup)->layout;
        const bool valid = is_date
                               ? temporal_input::validate_date_fields(*fields, {}, *(*setup)->calendar).value.has_value()
                               : temporal_input::validate_time_fields(*fields, layout.hour_numbering).value.has_value();
        if (!valid) return false;
      }
      return true;
    });
    const std::string profile(format_registry::enum_text(item.length));
    const double whole = bench::best_seconds([&] {
      for (int call = 0; call < calls; ++call) {
        const auto json = is_date ? temporal_input::parse_date_json(registry, item.locale, profile, item.input)
                                  : temporal_input::parse_time_json(registry, item.locale, profile, item.input);
        if (!json) return false;
      }
      return true;
    });
    std::printf("read %s %.1f %.1f\n", item.name, read * 1e9 / calls, whole * 1e9 / calls);
  }
  return true;
}

}  // namespace

int main() {
  const std::vector<Case> cases = {
      {"en-date-short", "en", TemporalKind::date, TemporalLength::short_},
      {"en-date-medium", "en", TemporalKind::date, TemporalLength::medium},
      {"en-time-short", "en", TemporalKind::time, TemporalLength::short_},
      {"en-datetime-long", "en", TemporalKind::datetime, TemporalLength::long_},
      {"de-date-long", "de", TemporalKind::date, TemporalLength::long_},
      {"ar-date-short", "ar", TemporalKind::date, TemporalLength::short_},
      {"th-TH-date-long", "th-TH", TemporalKind::date, TemporalLength::long_},
      {"fa-IR-date-medium", "fa-IR", TemporalKind::date, TemporalLength::medium},
  };
  int fresh = 0;
  for (const Case& item : cases) {
    std::vector<double> first;
    for (int round = 0; round < 21; ++round) {
      const auto locale = icu_locale::parse_format_locale(std::string(item.locale) + "-x-b" + std::to_string(++fresh));
      if (!locale) return 1;
      const auto start = std::chrono::steady_clock::now();
      if (!prepare(*locale, item)) return 1;
      first.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    first.erase(first.begin());  // the very first also loads ICU's data for the locale
    std::sort(first.begin(), first.end());

    const auto locale = icu_locale::parse_format_locale(item.locale);
    if (!locale || !prepare(*locale, item)) return 1;
    constexpr int calls = 10000;
    const double seconds = bench::best_seconds([&] {
      for (int call = 0; call < calls; ++call) {
        if (!prepare(*locale, item)) return false;
      }
      return true;
    });
    std::printf("layout %s %.1f %.1f %.1f\n", item.name, first[first.size() / 2], first.back(), seconds * 1e9 / calls);
  }
  return read_typed_text() ? 0 : 1;
}
