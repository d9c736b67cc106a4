// Percentages: the locale's percent patterns around a number, and the ratio the number stands for.
#include "i18n_common/direction_marks.h"
#include "locale_numbers/exact_decimal.h"
#include "number_input/affixes.h"
#include "number_input/number_input.h"
#include "unicode/utf8.h"

namespace number_input {
namespace {

using Reason = NumberParseReason;

// The embedding, override and isolate controls, which would reorder what the person sees
// against what is read; the direction marks are removed instead.
bool contains_embedding_control(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const unicode::DecodedChar decoded = unicode::decode_at(text, offset);
    const char32_t c = decoded.code_point;
    if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) return true;
    offset += decoded.length;
  }
  return false;
}

// Looks for "%" and the Arabic percent sign, whatever the locale. It does not accept a text; it
// just helps choose the reason for refusing one.
bool contains_percent_sign(std::string_view text) {
  return text.find('%') != std::string_view::npos || text.find("\u066A") != std::string_view::npos;
}

}  // namespace

NumberParseResult check_percent_range(NumberParseResult result, bool negative) {
  if (result.state != ParseState::valid || !result.value) return result;
  std::string text = std::move(*result.value);
  // A minus typed inside a negative pattern is not doubled or cancelled: "-5" stays "-5".
  if (negative && !text.starts_with('-')) text.insert(text.begin(), '-');
  auto decimal = locale_numbers::read_exact_decimal(text);
  if (!decimal) return NumberParseResult::refused(Reason::number_out_of_range);
  // Read before the shift changes the decimal; a zero is let through even if the shift fails.
  const bool zero = decimal->is_zero();
  if (!decimal->shift(-2) && !zero) return NumberParseResult::refused(Reason::number_out_of_range);
  return NumberParseResult::valid(locale_numbers::write_decimal_text(*decimal));
}

NumberParseResult parse_percent_input(const locale_numbers::PercentParserData& data, format_registry::PercentAffix affix,
                                      std::string_view text) {
  // The text goes to the scanner as it is, with no direction marks removed and no pattern tried,
  // so its sign comes from the number alone.
  if (affix == format_registry::PercentAffix::omit) return check_percent_range(parse_localized_number(data.numbers, text), false);
  if (contains_embedding_control(text)) return NumberParseResult::refused(Reason::bidi_control);
  const std::string plain = i18n_common::strip_direction_marks(text);
  // `stripped` and each `inner` are views into `plain`, which must live until the number is read.
  const std::string_view stripped = plain;
  // The first pattern that fits decides, even if the number inside is then refused, so the order
  // of the patterns matters. With an empty prefix and the suffix "%", "12.5%" leaves "12.5" and
  // gives "0.125".
  for (const locale_numbers::PercentPattern& pattern : data.patterns) {
    if (auto inner = between_affixes(stripped, pattern.prefix, pattern.suffix)) {
      return check_percent_range(parse_localized_number(data.numbers, *inner), pattern.negative);
    }
  }
  // Without a percent sign the person may still type one, so the input is incomplete; a sign that
  // fits no pattern makes it invalid.
  return NumberParseResult::refused(contains_percent_sign(stripped) ? Reason::wrong_percent_affix
                                                                    : Reason::missing_percent_affix);
}

}  // namespace number_input
