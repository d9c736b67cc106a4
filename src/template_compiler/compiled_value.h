#pragma once
// The value tree the template compiler builds and a language backend prints: literals,
// tuples, lists and calls of the runtime node classes. Printing is the backend's business;
// these records only say what each value is.
//
// Trees nest as deep as the template does. A value can be moved but not copied, and releasing
// one recurses only a bounded number of levels: anything deeper is released from an explicit
// list, so no depth of tree can exhaust the C++ call stack.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace template_compiler {

struct CompiledValue;
using CompiledValues = std::vector<CompiledValue>;

struct CompiledRaw {  // printed as it is: an identifier the generated code relies on
  std::string text;
};
struct CompiledEscaped {  // template content, printed as an escaped string literal
  std::string text;
};
struct CompiledPlain {  // a name or fixed word that needs no escaping
  std::string text;
};
struct CompiledUInt {
  std::uint64_t number = 0;
};
struct CompiledBool {
  bool flag = false;
};
struct CompiledTuple {
  CompiledValues items;
};
struct CompiledList {
  CompiledValues items;
};
struct CompiledCall {
  std::string name;
  CompiledValues arguments;
};

struct CompiledValue {
  using Payload = std::variant<CompiledRaw, CompiledEscaped, CompiledPlain, CompiledUInt, CompiledBool, CompiledTuple,
                               CompiledList, CompiledCall>;
  Payload payload;

  template <class Alternative>
  requires(!std::same_as<std::remove_cvref_t<Alternative>, CompiledValue>) CompiledValue(Alternative alternative)
      : payload(std::move(alternative)) {}
  CompiledValue(CompiledValue&& other) noexcept = default;
  CompiledValue& operator=(CompiledValue&& other) noexcept;
  CompiledValue(const CompiledValue&) = delete;
  CompiledValue& operator=(const CompiledValue&) = delete;
  ~CompiledValue();
};

// Moves its arguments into a new list (a braced list would have to copy them).
template <class... Values>
CompiledValues compiled_values(Values&&... values) {
  CompiledValues list;
  list.reserve(sizeof...(values));
  (list.push_back(std::forward<Values>(values)), ...);
  return list;
}

inline CompiledValue raw_value(std::string text) { return CompiledRaw{std::move(text)}; }
inline CompiledValue escaped_value(std::string text) { return CompiledEscaped{std::move(text)}; }
inline CompiledValue plain_value(std::string text) { return CompiledPlain{std::move(text)}; }
inline CompiledValue uint_value(std::uint64_t number) { return CompiledUInt{number}; }
inline CompiledValue bool_value(bool flag) { return CompiledBool{flag}; }
inline CompiledValue tuple_value(CompiledValues items) { return CompiledTuple{std::move(items)}; }
inline CompiledValue list_value(CompiledValues items) { return CompiledList{std::move(items)}; }
inline CompiledValue call_value(std::string name, CompiledValues arguments) {
  return CompiledCall{std::move(name), std::move(arguments)};
}

}  // namespace template_compiler
