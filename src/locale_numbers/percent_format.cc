/*
 * Builds a locale's percent notation from ICU's percent formatter, caches it, and uses it both to
 * write percentages and to derive the patterns that read them back. A format comes from the shared
 * cache or is built there from the locale's number data. The writer and the parser builder put the
 * same sign affixes around a number written by our own code, then localize the percent sign. The
 * parser builder cuts that text apart again, leaving one prefix and suffix per sign.
 */
#include "locale_numbers/percent_format.h"

#include <fmt/format.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include "format_registry/format_profile_lookup.h"
#include "i18n_common/direction_marks.h"
#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_numbers/locale_data_cache.h"
#include "locale_numbers/number_format.h"
#include "unicode/debug_escape.h"

namespace locale_numbers {

using format_registry::exact_decimal_value_error;
using format_registry::profile_construction_error;
using i18n_common::make_diagnostic;
using i18n_common::strip_direction_marks;

namespace {

constexpr std::string_view arabic_percent_sign = "\u066A";
// Seven integer digits and a fraction, so with groups of three the rendering holds two grouping
// separators and a decimal one, as in 1,234,567.89.
constexpr std::string_view percent_probe_number = "1234567.89";

std::expected<PercentFormat, std::string> build_percent_format(const icu::Locale& locale, const LocaleNumberData& numbers) {
  // The room check comes before ICU is touched, so a thread short of stack gets an error text and
  // no load is started.
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) return std::unexpected(room.error());
  // ICU's percent unit adds the sign without scaling: 5 is written as 5%, not 500%.
  return notation_written_by(
      numbers, icu::number::NumberFormatter::withLocale(locale).unit(icu::MeasureUnit::getPercent()));
}

// Shared by every thread: the cache locks itself, and its entries are never changed. An entry
// takes about 1,100 bytes: 4 MiB keeps some 3,800, every locale ICU has with several numbering
// systems.
LocaleDataCache<PercentFormat>& percent_format_cache() {
  // Allocated once and never deleted, so no destructor runs at exit while another thread may still
  // be reading an entry.
  static auto& cache = *new LocaleDataCache<PercentFormat>("percent formats", 4 << 20, memory_size);
  return cache;
}

}  // namespace

std::expected<std::shared_ptr<const PercentFormat>, std::string> locale_percent_format(const icu::Locale& locale,
                                                                                       const LocaleNumberData& numbers) {
  using icu_locale::LocaleData;
  // The key and the locale the builder loads both come from the `numbers` kind of data; changing
  // one without the other would file a format under the wrong name. The builder holds its
  // arguments by reference and must not outlive this call.
  return percent_format_cache().get(icu_locale::name_read_for(locale, LocaleData::numbers), [&] {
    return build_percent_format(icu_locale::locale_read_for(locale, LocaleData::numbers), numbers);
  });
}

std::string localize_percent_sign(std::string_view text, std::string_view numbering_system) {
  std::string out;
  if (numbering_system != "arab" && numbering_system != "arabext") return std::string(text);
  // Going byte by byte is sound in UTF-8, where '%' never occurs inside a multibyte character.
  // Each replacement grows the text by one byte, since U+066A takes two.
  for (const char c : text) {
    if (c == '%') {
      out += arabic_percent_sign;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string write_localized_percent(const PercentFormat& format, const ExactDecimal& value) {
  return localize_percent_sign(write_in_notation(format, value), format.notation.numbers.numbering_system);
}

std::expected<PercentPattern, I18nDiagnostic> extract_percent_pattern(std::string_view probe_text,
                                                                      std::string_view number_text, bool negative,
                                                                      std::string_view profile_name) {
  // With the number "1,234,567.89" in "-1,234,567.89%", the match is at 1, so the prefix is "-"
  // and the suffix "%". `negative` is the caller's word and is not checked against the text.
  const std::size_t found = probe_text.find(number_text);
  if (found == std::string_view::npos) {
    return std::unexpected(
        make_diagnostic("I18N_PERCENT_PARSE_DATA", fmt::format("percent profile {} did not preserve its localized number",
                                                               unicode::debug_quoted(profile_name))));
  }
  return PercentPattern{negative, strip_direction_marks(probe_text.substr(0, found)),
                        strip_direction_marks(probe_text.substr(found + number_text.size()))};
}

std::expected<PercentParserData, I18nDiagnostic> build_percent_parser(const icu::Locale& locale,
                                                                      std::string_view profile_name) {
  const auto data = locale_number_data(locale);
  if (!data) return std::unexpected(number_data_diagnostic(data.error(), "number parser", profile_name));
  const auto format = locale_percent_format(locale, **data);
  if (!format) return std::unexpected(profile_construction_error("percent parser", profile_name, format.error()));
  const auto probe = read_exact_decimal(percent_probe_number);
  if (!probe) return std::unexpected(exact_decimal_value_error(percent_probe_number, error_text(probe.error())));
  std::string number_text;
  append_unsigned_number((*format)->notation, *probe, number_text);

  // The numbers are copied from the percent notation, not from `data`, because the percent pattern
  // may have its own separators and group sizes.
  PercentParserData parser{(*format)->notation.numbers, {}};
  // The order fills `patterns` slot by slot and so decides which is tried first; both arrays must
  // keep the same length, as one index walks them.
  const std::pair<DecimalSign, bool> probes[] = {
      {DecimalSign::negative, true}, {DecimalSign::positive, false}, {DecimalSign::none, false}};
  for (std::size_t index = 0; index < parser.patterns.size(); ++index) {
    const SignAffixes& sign = (*format)->affixes_of(probes[index].first);
    const std::string probe_text =
        localize_percent_sign(sign.prefix + number_text + sign.suffix, parser.numbers.numbering_system);
    auto pattern = extract_percent_pattern(probe_text, number_text, probes[index].second, profile_name);
    if (!pattern) return std::unexpected(pattern.error());
    parser.patterns[index] = std::move(*pattern);
  }
  return parser;
}

}  // namespace locale_numbers
