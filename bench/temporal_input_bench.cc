// The temporal input set-up per (locale, profile kind, length): the first call, which derives
// the layout from ICU (a locale our caches have not seen: a private-use subtag makes each one
// new, while ICU's own data stays loaded), and the cached call. Prints one line per case:
// the case, the median and maximum first-call microseconds, the cached nanoseconds per call.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "icu_locale/format_locale.h"
#include "temporal_input/temporal_input.h"

namespace {

using nelvo_i18n::TemporalInputMode;
using nelvo_i18n::TemporalLength;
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
    std::printf("%s %.1f %.1f %.1f\n", item.name, first[first.size() / 2], first.back(), seconds * 1e9 / calls);
  }
  return 0;
}
