#pragma once
// CLDR patterns that carry a number as a placeholder, one per plural category, cut out of ICU's
// own formatting of a sample of each category: ICU has no public reader for unit and
// relative-time patterns, and it formats only doubles, so we keep the text around its number and
// put our exact number there.
#include <unicode/formattedvalue.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace value_format {

struct NumberPattern {
  std::string prefix;
  std::string suffix;
  bool shows_number = true;  // false for a pattern written without its placeholder
};

// A sample as ICU formatted it: the text, the UTF-16 span of its number (-1 when the pattern
// shows none) and the plural category ICU chose for it.
struct FormattedSample {
  icu::UnicodeString text;
  int32_t number_start = -1;
  int32_t number_limit = -1;
  std::string category;
};

// The UTF-16 span of the digits, separators and decimal point of the one number in `formatted`
// (its sign excluded); start -1 when there is none.
struct NumberSpan {
  int32_t start = -1;
  int32_t limit = -1;
};
std::expected<NumberSpan, std::string> number_span(const icu::FormattedValue& formatted);

// Category word ("one", "other", ...) to its pattern; "other" is always there.
using PluralPatterns = std::map<std::string, NumberPattern, std::less<>>;

// What `patterns` takes in memory: the map, its nodes and the text they own.
std::size_t memory_size(const PluralPatterns& patterns);

// Formats samples of each category of `rules` through `format` until one comes back in that
// category, and cuts its pattern. The error is ICU's text.
std::expected<PluralPatterns, std::string> probe_plural_patterns(
    const icu::PluralRules& rules, const std::function<std::expected<FormattedSample, std::string>(double)>& format);

// The pattern of `category` (that of "other" when the locale has none of its own) around
// `number`.
std::string apply_plural_pattern(const PluralPatterns& patterns, std::string_view category, std::string_view number);

}  // namespace value_format
