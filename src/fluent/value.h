#pragma once
// The values a pattern's expressions resolve to, as message functions receive and return them.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace fluent {

// A number from a literal: its numeric value and its text as written ("1.50" keeps both digits).
struct NumberValue {
  double value = 0;
  std::string written;
  friend bool operator==(const NumberValue&, const NumberValue&) = default;
};

// What a piece that could not be resolved stands for; shown as "{...}".
struct ErrorValue {
  friend bool operator==(const ErrorValue&, const ErrorValue&) = default;
};

using Value = std::variant<std::string, NumberValue, ErrorValue>;

// The number a literal writes ("-3.14", "007"), infinite when too large for a double; nothing
// for a text of another shape.
std::optional<NumberValue> number_from_literal(std::string_view written);

// The text of a value: a text unchanged; a number as the shortest decimal digits that read back
// as the same double, never in exponent form (1.50 gives "1.5"); nothing for the error value
// and an infinite number.
std::optional<std::string> fluent_value_to_string(const Value& value);

// The arguments of a function call, resolved: positional in order, named in written order.
struct FunctionArguments {
  std::vector<Value> positional;
  std::vector<std::pair<std::string, Value>> named;

  // The value of the first named argument called exactly `name`.
  const Value* find_named(std::string_view name) const;
};

}  // namespace fluent
