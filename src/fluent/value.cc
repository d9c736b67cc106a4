#include "fluent/value.h"

#include <array>
#include <charconv>
#include <cmath>

#include "fluent/characters.h"

namespace fluent {

std::optional<NumberValue> number_from_literal(std::string_view written) {
  std::size_t pos = written.starts_with('-') ? 1 : 0;
  const std::size_t digits_start = pos;
  while (pos < written.size() && detail::is_digit(written[pos])) ++pos;
  if (pos == digits_start) return std::nullopt;
  if (pos < written.size() && written[pos] == '.') {
    const std::size_t fraction_start = ++pos;
    while (pos < written.size() && detail::is_digit(written[pos])) ++pos;
    if (pos == fraction_start) return std::nullopt;
  }
  if (pos != written.size()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), value);
  // Too many digits for a double: the value is infinite, the written text still shows it.
  if (error == std::errc::result_out_of_range) value = written.starts_with('-') ? -HUGE_VAL : HUGE_VAL;
  return NumberValue{value, std::string(written)};
}

std::optional<std::string> fluent_value_to_string(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* number = std::get_if<NumberValue>(&value); number && std::isfinite(number->value)) {
    // A finite double in fixed notation needs at most 309 integer digits and 767 fraction
    // digits; shortest round-trip output stays far below that.
    std::array<char, 1100> buffer;
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), number->value, std::chars_format::fixed);
    if (error != std::errc()) return std::nullopt;
    std::string text(buffer.data(), end);
    if (text == "-0") text = "0";
    return text;
  }
  return std::nullopt;
}

const Value* FunctionArguments::find_named(std::string_view name) const {
  for (const auto& [key, value] : named) {
    if (key == name) return &value;
  }
  return nullptr;
}

}  // namespace fluent
