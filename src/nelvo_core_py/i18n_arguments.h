#pragma once
// How the methods of the i18n classes take their arguments: bind them to the parameters, take
// the receiver's shared borrow, then convert every argument in parameter order, keeping the
// converted values for the body. The first failure ends the call.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "nelvo_core_py/arguments.h"
#include "nelvo_core_py/record_object.h"

namespace nelvo_py {

// How each parameter is converted.
enum class Conversion : std::uint8_t { text, optional_text, i32, u8, u32, i64, text_sequence };

struct MethodShape {
  Signature signature;
  std::span<const Conversion> conversions;  // one per parameter
};

// One converted argument: absent, a text, an integer or the texts of a sequence.
using ConvertedValue = std::variant<std::monostate, std::string_view, long long, TextList>;

// The arguments of one call, converted. Texts are views into the caller's str objects, which
// outlive the call.
class ConvertedArguments {
 public:
  // The bound object of parameter `index`; nullptr when it was omitted.
  PyObject* operator[](std::size_t index) const { return objects_[index]; }

  std::string_view text(std::size_t index) const { return std::get<std::string_view>(values_[index]); }
  // None and an omitted argument are both absent.
  std::optional<std::string_view> optional_text(std::size_t index) const;
  long long integer(std::size_t index) const { return std::get<long long>(values_[index]); }
  std::span<const std::string_view> texts(std::size_t index) const {
    return std::get<TextList>(values_[index]).texts;
  }

 private:
  friend PyResult<ConvertedArguments> bind_and_convert(const MethodShape&, PyObject* const*, Py_ssize_t,
                                                       PyObject*, const std::function<PyResult<void>()>&);
  std::vector<PyObject*> objects_;
  std::vector<ConvertedValue> values_;
};

// Binds the call against `shape`, runs `borrow` (the receiver's shared borrow), then converts
// the arguments in parameter order; a failed conversion names its parameter.
PyResult<ConvertedArguments> bind_and_convert(const MethodShape& shape, PyObject* const* args, Py_ssize_t nargs,
                                              PyObject* kwnames, const std::function<PyResult<void>()>& borrow);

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

}  // namespace nelvo_py
