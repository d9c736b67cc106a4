// Number and percent input as CompiledCatalog.parse_number_json and parse_percent_json read it,
// and format-then-parse round trips: a number written by format_number (a percentage by
// format_percent) reads back as the same value in every locale.
//
// The first byte picks the locale (from a table, or with bit 7 the input's text up to the first
// line feed) and the second the operation; the rest is the typed text, or the digits of the
// value of a round trip.
#include <cstdlib>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "fuzz/compiled_formats.h"
#include "fuzz/fuzz_support.h"
#include "locale_numbers/number_format.h"
#include "number_input/number_input.h"
#include "value_format/value_format.h"

namespace {

constexpr std::string_view kLocales[] = {
    "en", "en-IN", "de", "de-CH", "fr", "fr-CH", "es", "it", "pt-BR", "ru", "uk", "pl", "sv", "fi", "nb", "tr",
    "ar", "ar-EG", "ar-u-nu-arab", "ar-MA", "fa", "fa-AF", "he", "ur", "ur-IN", "ps", "ckb", "hi-u-nu-deva",
    "mr", "ne", "bn", "th-u-nu-thai", "my", "km", "lo", "dz", "ja", "zh", "ko", "am", "sw", "en-u-nu-fullwide",
    "en-u-nu-roman", "de-AT", "rm", "sr-Latn", "ks", "en-150", "es-MX",
};

const format_registry::FormatRegistrySpec& registry() {
  static const auto& formats = fuzz::compiled_formats(
      R"({"schema_version":1,"active_locales":["en"],"packages":[],"catalogs":[],"formats":{)"
      R"("number":{"plain":{},"sci":{"input":{"notation":"decimal_or_scientific"}}},)"
      R"("percent":{"pct":{"input":{"affix":"required"}},"bare":{"input":{"affix":"omit"}}}}})");
  return formats;
}

[[noreturn]] void fail(std::string_view property, std::string_view locale, std::string_view value,
                       std::string_view read) {
  fuzz::broken(fmt::format("{}: locale \"{}\", value \"{}\", read {}", property, locale, value, read));
}

// A decimal made of the input's ASCII digits: a sign from the first byte, at most 15 integer
// digits without leading zeros, then at most 6 fraction digits.
std::string decimal_from(std::string_view bytes) {
  std::string digits;
  for (char c : bytes) {
    if (c >= '0' && c <= '9' && digits.size() < 21) digits += c;
  }
  const bool negative = !bytes.empty() && (bytes[0] & 1);
  const std::size_t fraction = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) / 2 % 7;
  const std::size_t split = digits.size() > fraction ? digits.size() - fraction : 0;
  std::string integer = digits.substr(0, split);
  const auto first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? "0" : integer.substr(first);
  std::string out = (negative ? "-" : "") + integer;
  if (split < digits.size()) out += "." + digits.substr(split);
  return out;
}

// The same number without leading integer zeros, trailing fraction zeros or the sign of zero.
std::string normalised(std::string_view value) {
  std::string sign;
  if (!value.empty() && value[0] == '-') {
    sign = "-";
    value.remove_prefix(1);
  }
  std::string text(value);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  const auto first = text.find_first_not_of('0');
  text = first == std::string::npos ? "0" : (text[first] == '.' ? "0" : "") + text.substr(first);
  return text == "0" ? text : sign + text;
}

// The value of a valid result JSON, or nothing.
std::optional<std::string> valid_value(std::string_view json) {
  constexpr std::string_view kValid = R"({"state":"valid","value":")";
  if (!json.starts_with(kValid)) return std::nullopt;
  json.remove_prefix(kValid.size());
  return std::string(json.substr(0, json.find('"')));
}

// The ratio times 100, written exactly.
std::string hundredfold(std::string_view ratio) {
  std::string sign;
  if (!ratio.empty() && ratio[0] == '-') {
    sign = "-";
    ratio.remove_prefix(1);
  }
  std::string integer(ratio.substr(0, ratio.find('.')));
  std::string fraction(ratio.find('.') == std::string_view::npos ? "" : ratio.substr(ratio.find('.') + 1));
  fraction.resize(std::max<std::size_t>(fraction.size(), 2), '0');
  integer += fraction.substr(0, 2);
  fraction.erase(0, 2);
  return normalised(sign + integer + (fraction.empty() ? "" : "." + fraction));
}

void round_trip(std::string_view locale, std::string_view bytes, bool percent) {
  const auto& formats = registry();
  const auto value = decimal_from(bytes);
  if (!percent) {
    auto text = locale_numbers::format_number_value(formats.number, locale, "plain", value);
    if (!text) return;
    auto read = number_input::parse_number_json(formats, locale, "plain", *text);
    if (!read) fail("a formatted number's locale parses", locale, value, *text);
    const auto back = valid_value(*read);
    if (!back || normalised(*back) != normalised(value)) {
      fail("a formatted number reads back as its value", locale, value, *read);
    }
    return;
  }
  auto text = value_format::format_percent(formats, {locale, "pct"}, value);
  if (!text) return;
  auto read = number_input::parse_percent_json(formats, locale, "pct", *text);
  if (!read) fail("a formatted percentage's locale parses", locale, value, *text);
  const auto back = valid_value(*read);
  if (!back || hundredfold(*back) != hundredfold(value)) {
    fail("a formatted percentage reads back as its value", locale, value, *read);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return -1;
  const auto text = fuzz::python_text(data + 2, size - 2);
  if (!text) return -1;
  std::string_view rest = *text;
  const std::string_view locale = fuzz::pick_locale(data[0], kLocales, rest);
  const auto& formats = registry();
  switch (data[1] % 6) {
    case 0: (void)number_input::parse_number_json(formats, locale, "plain", rest); break;
    case 1: (void)number_input::parse_number_json(formats, locale, "sci", rest); break;
    case 2: (void)number_input::parse_percent_json(formats, locale, "pct", rest); break;
    case 3: (void)number_input::parse_percent_json(formats, locale, "bare", rest); break;
    case 4: round_trip(locale, rest, false); break;
    case 5: round_trip(locale, rest, true); break;
  }
  return 0;
}
