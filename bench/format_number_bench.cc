// format_number_value per call: warm (the locale's number data cached) over a set of values in
// a few locales, and the first call of each of many locales (data built from ICU). Prints the
// warm nanoseconds per call, then the first-call microseconds: median and maximum.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "locale_numbers/number_format.h"
#include <unicode/locid.h>

int main() {
  format_registry::ProfileMap<format_registry::NumberProfile> profiles;
  profiles.emplace("plain", format_registry::NumberProfile{});
  const std::vector<std::string> locales = {"en", "de", "fr", "hi", "ar"};
  const std::vector<std::string> values = {"1234567.891", "-0.5", "42", "+1234.50", "1000000"};
  for (const auto& locale : locales) {
    if (!locale_numbers::format_number_value(profiles, locale, "plain", "1")) return 1;
  }
  const double seconds = bench::best_seconds([&] {
    for (int round = 0; round < 200; ++round) {
      for (const auto& locale : locales) {
        for (const auto& value : values) {
          if (!locale_numbers::format_number_value(profiles, locale, "plain", value)) return false;
        }
      }
    }
    return true;
  });
  std::printf("%.1f\n", seconds * 1e9 / (200.0 * locales.size() * values.size()));

  // First calls: every locale ICU lists that no earlier call touched.
  int32_t count = 0;
  const icu::Locale* available = icu::Locale::getAvailableLocales(count);
  std::vector<double> first;
  for (int32_t index = 0; index < count; ++index) {
    std::string tag;
    UErrorCode status = U_ZERO_ERROR;
    icu::StringByteSink<std::string> sink(&tag);
    available[index].toLanguageTag(sink, status);
    if (U_FAILURE(status) || std::find(locales.begin(), locales.end(), tag) != locales.end()) continue;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = locale_numbers::format_number_value(profiles, tag, "plain", "1234567.891").has_value();
    const double micros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (ok) first.push_back(micros);
  }
  std::sort(first.begin(), first.end());
  std::printf("%.1f %.1f %zu\n", first[first.size() / 2], first.back(), first.size());
  return 0;
}
