// parse_number_input and parse_percent_input per call, the locale data built once beforehand
// (warm): the texts our writers write for a set of values in a few locales. Prints the
// nanoseconds per number call and per percent call on one line, then each input as
// "number<TAB>locale<TAB>text" or "percent<TAB>locale<TAB>text", for the peers to read the same
// texts.
#include <unicode/locid.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "locale_numbers/exact_decimal.h"
#include "locale_numbers/number_format.h"
#include "locale_numbers/percent_format.h"
#include "number_input/number_input.h"

namespace {

// Set-up gathers each locale's parser data and its written texts into one entry, so the timed
// loops do nothing but parse. The same entries then feed the number pass, the percent pass and the
// closing listing, which therefore shows exactly the texts that were timed. A locale that cannot
// be set up ends the program with exit code 1 before anything is timed.
struct LocaleInputs {
  std::string tag;
  locale_numbers::PercentParserData parser;
  std::vector<std::string> numbers;
  std::vector<std::string> percentages;
};

}  // namespace

int main() {
  const std::vector<std::string> tags = {"en", "de", "fr", "hi", "ru"};
  const std::vector<std::string> values = {"1234567.891", "-0.5", "42", "1234.56", "1000000", "-98765.4321"};
  std::vector<LocaleInputs> inputs;
  for (const std::string& tag : tags) {
    // ICU calls return at once when handed a failing status, so it starts as U_ZERO_ERROR for each
    // tag.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status)) return 1;
    auto data = locale_numbers::locale_number_data(locale);
    if (!data) return 1;
    auto format = locale_numbers::locale_percent_format(locale, **data);
    auto parser = locale_numbers::build_percent_parser(locale, "percent");
    if (!format || !parser) return 1;
    // The percent parser data also holds the number parser data, so one build per locale serves
    // both passes.
    LocaleInputs entry{tag, std::move(*parser), {}, {}};
    for (const std::string& text : values) {
      const auto value = locale_numbers::read_exact_decimal(text);
      entry.numbers.push_back(locale_numbers::write_localized_number(**data, *value));
      entry.percentages.push_back(locale_numbers::write_localized_percent(**format, *value));
    }
    inputs.push_back(std::move(entry));
  }
  constexpr int rounds = 200;
  // parse_one handles all of one locale's texts in a single call and returns false to stop the
  // timing run.
  const auto per_call = [&](auto&& parse_one) {
    const double seconds = bench::best_seconds([&] {
      for (int round = 0; round < rounds; ++round) {
        for (const LocaleInputs& entry : inputs) {
          if (!parse_one(entry)) return false;
        }
      }
      return true;
    });
    // Each entry holds one text per value in either list, so a run makes 200 * 5 * 6 = 6000
    // parses; a best run of 0.003 seconds gives 500 ns.
    return seconds * 1e9 / (rounds * inputs.size() * values.size());
  };
  const double number_ns = per_call([](const LocaleInputs& entry) {
    for (const std::string& text : entry.numbers) {
      const auto result =
          number_input::parse_number_input(entry.parser.numbers, format_registry::NumberNotation::decimal, text);
      // Only the state is checked, not the parsed value.
      if (result.state != number_input::ParseState::valid) {
        std::fprintf(stderr, "%s: %s did not read back\n", entry.tag.c_str(), text.c_str());
        return false;
      }
    }
    return true;
  });
  const double percent_ns = per_call([](const LocaleInputs& entry) {
    for (const std::string& text : entry.percentages) {
      const auto result = number_input::parse_percent_input(entry.parser, format_registry::PercentAffix::required, text);
      if (result.state != number_input::ParseState::valid) {
        std::fprintf(stderr, "%s: %s did not read back\n", entry.tag.c_str(), text.c_str());
        return false;
      }
    }
    return true;
  });
  std::printf("%.1f %.1f\n", number_ns, percent_ns);
  // Each locale gives six number lines and then six percent lines, 60 in all after the timing
  // line.
  for (const LocaleInputs& entry : inputs) {
    for (const std::string& text : entry.numbers) std::printf("number\t%s\t%s\n", entry.tag.c_str(), text.c_str());
    for (const std::string& text : entry.percentages) {
      std::printf("percent\t%s\t%s\n", entry.tag.c_str(), text.c_str());
    }
  }
  return 0;
}
