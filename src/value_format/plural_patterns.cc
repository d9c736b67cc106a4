/*
 * Learns how a locale words each plural category around a number, then reuses those wordings for
 * other numbers. probe_plural_patterns formats sample values through a callback and cuts each
 * matching result into the text before and after its number; number_span finds where that number
 * lies in an ICU result. apply_plural_pattern later puts an already written number between the two
 * pieces. The category "other" ties them together: probing fails without it, and applying falls
 * back to it.
 */
#include "value_format/plural_patterns.h"

#include <unicode/unum.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "locale_numbers/locale_data_cache.h"

namespace value_format {
namespace {

constexpr int32_t kSamplesTried = 16;
// Tried after the rules' own samples: locales whose rules list no sample (root's "other").
constexpr double kFallbackSamples[] = {0, 1, 2, 3, 5, 11, 21, 100, 1000000, 0.5, 1.5};

// A negative start marks a sample that shows no number, whose whole text is kept as the prefix.
// Otherwise "5 apples" with the number at 0 to 1 gives an empty prefix and the suffix " apples".
NumberPattern cut_pattern(const FormattedSample& sample) {
  if (sample.number_start < 0) return {icu_locale::to_utf8(sample.text), {}, false};
  return {icu_locale::to_utf8(sample.text.tempSubString(0, sample.number_start)),
          icu_locale::to_utf8(sample.text.tempSubString(sample.number_limit)), true};
}

}  // namespace

std::size_t memory_size(const PluralPatterns& patterns) {
  // A node of the map is its value and the tree's colour, parent and two children.
  constexpr std::size_t kNode = sizeof(PluralPatterns::value_type) + 4 * sizeof(void*);
  std::size_t size = sizeof(patterns);
  for (const auto& [category, pattern] : patterns) {
    // The node size already covers the string objects themselves, so only their separate heap
    // storage is added.
    size += kNode + locale_numbers::heap_bytes(category) + locale_numbers::heap_bytes(pattern.prefix) +
            locale_numbers::heap_bytes(pattern.suffix);
  }
  return size;
}

std::expected<NumberSpan, std::string> number_span(const icu::FormattedValue& formatted) {
  UErrorCode status = U_ZERO_ERROR;
  NumberSpan span;
  icu::ConstrainedFieldPosition position;
  position.constrainCategory(UFIELD_CATEGORY_NUMBER);
  while (formatted.nextPosition(position, status)) {
    const int32_t field = position.getField();
    // Signs and other number fields are passed over, so they stay in the text around the number.
    if (field != UNUM_INTEGER_FIELD && field != UNUM_FRACTION_FIELD && field != UNUM_DECIMAL_SEPARATOR_FIELD &&
        field != UNUM_GROUPING_SEPARATOR_FIELD) {
      continue;
    }
    // Fields may nest or follow one another, so the span grows to cover them all: in "1,234.5" the
    // integer part, separators and fraction together give 0 to 7.
    span.start = span.start < 0 ? position.getStart() : std::min(span.start, position.getStart());
    span.limit = std::max(span.limit, position.getLimit());
  }
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  return span;
}

std::expected<PluralPatterns, std::string> probe_plural_patterns(
    const icu::PluralRules& rules, const std::function<std::expected<FormattedSample, std::string>(double)>& format) {
  UErrorCode status = U_ZERO_ERROR;
  // ICU's sample reader is not const; the shared rules stay untouched.
  std::unique_ptr<icu::PluralRules> sampler(rules.clone());
  if (sampler == nullptr) return std::unexpected(icu_locale::error_text(U_MEMORY_ALLOCATION_ERROR));
  std::unique_ptr<icu::StringEnumeration> keywords(rules.getKeywords(status));
  if (icu_locale::failed(status) || keywords == nullptr) return std::unexpected(icu_locale::error_text(status));
  PluralPatterns patterns;
  while (const icu::UnicodeString* keyword = keywords->snext(status)) {
    double samples[kSamplesTried];
    const int32_t count = sampler->getSamples(*keyword, samples, kSamplesTried, status);
    if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
    const std::string category = icu_locale::to_utf8(*keyword);
    std::vector<double> tried(samples, samples + count);
    tried.insert(tried.end(), std::begin(kFallbackSamples), std::end(kFallbackSamples));
    // The first value whose formatted form lands in the wanted category wins. A value can miss: in
    // English, 1 written as "1.0" is "other", not "one". A category that no value reaches gets no
    // entry.
    for (const double value : tried) {
      auto sample = format(value);
      if (!sample) return std::unexpected(sample.error());
      if (sample->category != category) continue;  // the sample's digits as formatted fell elsewhere
      patterns.emplace(category, cut_pattern(*sample));
      break;
    }
  }
  if (icu_locale::failed(status)) return std::unexpected(icu_locale::error_text(status));
  // Guarantees the entry that apply_plural_pattern falls back to.
  if (!patterns.contains("other")) return std::unexpected(std::string("U_MISSING_RESOURCE_ERROR"));
  return patterns;
}

// The patterns must contain "other", because the result of the second lookup is used directly.
std::string apply_plural_pattern(const PluralPatterns& patterns, std::string_view category, std::string_view number) {
  auto found = patterns.find(category);
  if (found == patterns.end()) found = patterns.find("other");
  const NumberPattern& pattern = found->second;
  // A wording without digits is already complete, so the number is dropped.
  if (!pattern.shows_number) return pattern.prefix;
  std::string text = pattern.prefix;
  text += number;
  text += pattern.suffix;
  return text;
}

}  // namespace value_format
