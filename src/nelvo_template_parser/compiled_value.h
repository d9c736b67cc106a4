#pragma once
// The value tree the template compiler builds and a language backend prints: literals,
// tuples, lists and calls of the runtime node classes. Printing is the backend's business;
// these records only say what each value is.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nelvo_template_parser {

struct CompiledValue;
using CompiledValues = std::vector<CompiledValue>;

struct CompiledRaw {  // printed as it is: an identifier the generated code relies on
  std::string text;
  bool operator==(const CompiledRaw&) const = default;
};
struct CompiledEscaped {  // template content, printed as an escaped string literal
  std::string text;
  bool operator==(const CompiledEscaped&) const = default;
};
struct CompiledPlain {  // a name or fixed word that needs no escaping
  std::string text;
  bool operator==(const CompiledPlain&) const = default;
};
struct CompiledUInt {
  std::uint64_t number = 0;
  bool operator==(const CompiledUInt&) const = default;
};
struct CompiledBool {
  bool flag = false;
  bool operator==(const CompiledBool&) const = default;
};
struct CompiledTuple {
  CompiledValues items;
  bool operator==(const CompiledTuple&) const;
};
struct CompiledList {
  CompiledValues items;
  bool operator==(const CompiledList&) const;
};
struct CompiledCall {
  std::string name;
  CompiledValues arguments;
  bool operator==(const CompiledCall&) const;
};

struct CompiledValue {
  std::variant<CompiledRaw, CompiledEscaped, CompiledPlain, CompiledUInt, CompiledBool, CompiledTuple, CompiledList,
               CompiledCall>
      payload;
  bool operator==(const CompiledValue&) const = default;
};

inline bool CompiledTuple::operator==(const CompiledTuple& other) const { return items == other.items; }
inline bool CompiledList::operator==(const CompiledList& other) const { return items == other.items; }
inline bool CompiledCall::operator==(const CompiledCall& other) const {
  return name == other.name && arguments == other.arguments;
}

// Moves its arguments into a new list (a braced list would copy them, subtrees and all).
template <class... Values>
CompiledValues compiled_values(Values&&... values) {
  CompiledValues list;
  list.reserve(sizeof...(values));
  (list.push_back(std::forward<Values>(values)), ...);
  return list;
}

inline CompiledValue raw_value(std::string text) { return {CompiledRaw{std::move(text)}}; }
inline CompiledValue escaped_value(std::string text) { return {CompiledEscaped{std::move(text)}}; }
inline CompiledValue plain_value(std::string text) { return {CompiledPlain{std::move(text)}}; }
inline CompiledValue uint_value(std::uint64_t number) { return {CompiledUInt{number}}; }
inline CompiledValue bool_value(bool flag) { return {CompiledBool{flag}}; }
inline CompiledValue tuple_value(CompiledValues items) { return {CompiledTuple{std::move(items)}}; }
inline CompiledValue list_value(CompiledValues items) { return {CompiledList{std::move(items)}}; }
inline CompiledValue call_value(std::string name, CompiledValues arguments) {
  return {CompiledCall{std::move(name), std::move(arguments)}};
}

}  // namespace nelvo_template_parser
