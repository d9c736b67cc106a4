#pragma once
// How the methods of the i18n classes take their arguments: bind them to the parameters, take
// the receiver's shared borrow, then convert every argument in parameter order, keeping the
// converted values for the body. The first failure ends the call.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "bindings/arguments.h"
#include "bindings/record_object.h"

namespace bindings {

// How each parameter is converted.
enum class Conversion : std::uint8_t { text, optional_text, i32, u8, u32, i64, text_sequence };

struct MethodShape {
  Signature signature;
  std::span<const Conversion> conversions;  // one per parameter
};

// One converted argument: absent, a text, an integer or the texts of a sequence.
using ConvertedValue = std::variant<std::monostate, std::string_view, long long, TextList>;

// The arguments of one call, converted, held in place: a call of the locale-value methods runs
// often, and their arguments fit in fixed storage. Texts are views into the str objects it
// holds.
class ConvertedArguments {
 public:
  // format_datetime's twelve are the most any method takes.
  static constexpr std::size_t kMaxParameters = 12;

  // The bound object of parameter `index`; nullptr when it was omitted.
  PyObject* operator[](std::size_t index) const { return objects_[index].get(); }

  std::string_view text(std::size_t index) const { return std::get<std::string_view>(values_[index]); }
  // None and an omitted argument are both absent.
  std::optional<std::string_view> optional_text(std::size_t index) const;
  long long integer(std::size_t index) const { return std::get<long long>(values_[index]); }
  std::span<const std::string_view> texts(std::size_t index) const {
    return std::get<TextList>(values_[index]).texts;
  }
  // The bytes of every text argument, a measure of the work a call asks for.
  std::size_t text_bytes() const;

  // Binds the call against `shape`, runs `borrow` (the receiver's shared borrow), then converts
  // the arguments in parameter order; a failed conversion names its parameter.
  template <class Borrow>
  PyResult<void> bind_and_convert(const MethodShape& shape, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames,
                                  Borrow&& borrow) {
    if (auto bound = bind(shape, args, nargs, kwnames); !bound) return bound;
    if (auto borrowed = borrow(); !borrowed) return borrowed;
    return convert(shape);
  }

 private:
  PyResult<void> bind(const MethodShape& shape, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
  PyResult<void> convert(const MethodShape& shape);

  std::array<PyRef, kMaxParameters> objects_;
  std::array<ConvertedValue, kMaxParameters> values_;
};

// For methods without a receiver to borrow (constructors).
inline PyResult<void> no_receiver() { return {}; }

// Takes the shared borrow of a method's receiver into `receiver`, which holds it until the call
// returns.
template <class State>
using Borrow = PyResult<SharedBorrow<State>> (*)(PyObject*);

template <class State>
PyResult<void> borrow_receiver(std::optional<SharedBorrow<State>>& receiver, PyObject* self, Borrow<State> borrow) {
  auto borrowed = borrow(self);
  if (!borrowed) return std::unexpected(std::move(borrowed.error()));
  receiver.emplace(std::move(*borrowed));
  return {};
}

}  // namespace bindings
