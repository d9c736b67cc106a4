#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/py_error.h"

namespace bindings {

enum class ParameterKind { positional_only, positional_or_keyword, keyword_only };

struct Parameter {
  const char* name;
  bool required = true;
  ParameterKind kind = ParameterKind::positional_or_keyword;
};

// How a function or method takes its arguments. `name` is what error messages show before
// "()": "parse_template", "Token.__new__", "CatalogCompiler.compile". Keyword-only parameters
// come last.
struct Signature {
  const char* name;
  std::span<const Parameter> parameters;
};

// Binds a fast-call argument vector against `signature`. `bound` receives a reference to the
// object of each parameter, none for an omitted one: the vector may borrow its objects from a
// container that Python code run by a later conversion empties (the keyword dict a constructor
// is given, which pickle passes as it is). Fails with the binder's TypeError texts.
PyResult<void> bind_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames, std::span<PyRef> bound);

// The objects of a call's parameters, nullptr for an omitted one, held while this lives.
template <std::size_t N>
class BoundArguments {
 public:
  explicit BoundArguments(std::array<PyRef, N> held) : held_(std::move(held)) {
    for (std::size_t i = 0; i < N; ++i) objects_[i] = held_[i].get();
  }
  PyObject* operator[](std::size_t index) const { return objects_[index]; }
  std::span<PyObject* const> objects() const { return objects_; }

 private:
  std::array<PyRef, N> held_;
  std::array<PyObject*, N> objects_{};
};

template <std::size_t N>
PyResult<BoundArguments<N>> bind(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                                 PyObject* kwnames) {
  std::array<PyRef, N> held;
  auto result = bind_arguments(signature, args, nargs, kwnames, held);
  if (!result) return std::unexpected(std::move(result.error()));
  return BoundArguments<N>(std::move(held));
}

// True for an omitted argument or an explicit None: both mean "no value".
inline bool is_absent(PyObject* argument) { return argument == nullptr || argument == Py_None; }

// The fully qualified name of an object's type, for messages.
std::string type_name_of(PyObject* object);

// TypeError "'{}' object cannot be cast as '{}'".
PyError cast_error(PyObject* object, std::string_view expected);

// Conversions. Each fails with the interpreter's or the cast error; wrap the result with
// `argument()` to add the parameter's name to a TypeError.
PyResult<std::string_view> to_text(PyObject* object);  // valid while `object` lives
PyResult<PyObject*> to_dict(PyObject* object);
PyResult<bool> to_bool(PyObject* object);
PyResult<char32_t> to_char(PyObject* object);
// The items (borrowed) of a tuple (or subclass) of exactly `length` items.
PyResult<std::span<PyObject* const>> to_tuple(PyObject* object, std::size_t length);
// A tuple (or subclass) of exactly two items (borrowed).
PyResult<std::pair<PyObject*, PyObject*>> to_pair(PyObject* object);
PyResult<std::uint64_t> to_u64(PyObject* object);
PyResult<long long> to_i64(PyObject* object);

// An integer of the width of T. Outside the signed 64-bit range the interpreter's
// OverflowError; inside it but outside T, OverflowError
// "out of range integral type conversion attempted".
template <class T>
PyResult<T> to_integer(PyObject* object) {
  static_assert(std::is_integral_v<T> && sizeof(T) < 8);
  auto wide = to_i64(object);
  if (!wide) return std::unexpected(std::move(wide.error()));
  if (*wide < static_cast<long long>(std::numeric_limits<T>::min()) ||
      *wide > static_cast<long long>(std::numeric_limits<T>::max())) {
    return fail(ErrorType::overflow, "out of range integral type conversion attempted");
  }
  return static_cast<T>(*wide);
}

// Walks a list-typed argument as list() reads it: a str is refused, anything the interpreter
// does not take for a sequence is a cast error naming 'Sequence', its iterator and then its
// length hint are taken (an error of its __len__ other than a TypeError is the caller's), every
// item goes to `visit` (which returns PyResult<void>), and the first failure stops the walk.
// `expect_length`, when given, first receives the length hint (0 when the length is unknown).
PyResult<void> for_each_item(PyObject* object, const std::function<PyResult<void>(PyObject*)>& visit,
                             const std::function<void(std::size_t)>& expect_length = nullptr);

// The texts of a list-typed argument (walked as `for_each_item`; a non-str item is a cast
// error naming 'str'). Each view stays valid while `objects` holds its str.
struct TextList {
  std::vector<PyRef> objects;
  std::vector<std::string_view> texts;
};
PyResult<TextList> to_text_list(PyObject* object);

// Names the argument in a failed conversion: a TypeError becomes "argument '{}': {}".
template <class T>
PyResult<T> argument(const char* name, PyResult<T> result) {
  if (result) return result;
  return std::unexpected(std::move(result.error()).with_argument_name(name));
}

// Binds a signature of one parameter and reads that argument as text (valid while it lives).
PyResult<std::string_view> bind_text(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                                     PyObject* kwnames);

}  // namespace bindings
