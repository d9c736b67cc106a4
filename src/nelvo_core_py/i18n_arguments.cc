/*
 * Turns the raw arguments of one call into C++ values in three stages: bind_arguments fills the
 * object slots, the borrow callback runs, and convert handles each filled slot by the Conversion
 * at the same index. Objects and values stay parallel, one entry per parameter, so the accessors
 * can use one index for both. The first stage that fails ends the call with its error.
 */
#include "nelvo_core_py/i18n_arguments.h"

namespace nelvo_py {
namespace {

// Brings a narrower integer to long long, the one integer alternative of ConvertedValue. Each type
// used here (i32, u8, u32) fits without loss; an error passes through unchanged.
template <class T>
PyResult<long long> widened(PyResult<T> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return static_cast<long long>(*result);
}

PyResult<ConvertedValue> convert(Conversion conversion, PyObject* argument) {
  const auto kept = [](auto result) -> PyResult<ConvertedValue> {
    if (!result) return std::unexpected(std::move(result.error()));
    return std::move(*result);
  };
  switch (conversion) {
    case Conversion::text:
      return kept(to_text(argument));
    case Conversion::optional_text:
      if (argument == Py_None) return std::monostate{};
      return kept(to_text(argument));
    case Conversion::i32:
      return kept(widened(to_integer<std::int32_t>(argument)));
    case Conversion::u8:
      return kept(widened(to_integer<std::uint8_t>(argument)));
    case Conversion::u32:
      return kept(widened(to_integer<std::uint32_t>(argument)));
    case Conversion::i64:
      return kept(to_i64(argument));
    case Conversion::text_sequence:
      return kept(to_text_list(argument));
  }
  return std::monostate{};
}

}  // namespace

std::optional<std::string_view> ConvertedArguments::optional_text(std::size_t index) const {
  if (const auto* text = std::get_if<std::string_view>(&values_[index])) return *text;
  return std::nullopt;
}

PyResult<ConvertedArguments> bind_and_convert(const MethodShape& shape, PyObject* const* args, Py_ssize_t nargs,
                                              PyObject* kwnames, const std::function<PyResult<void>()>& borrow) {
  ConvertedArguments converted;
  converted.objects_.resize(shape.signature.parameters.size());
  if (auto r = bind_arguments(shape.signature, args, nargs, kwnames, converted.objects_); !r) {
    return std::unexpected(std::move(r.error()));
  }
  // Runs after binding, so a call that does not bind takes no borrow, and before the first
  // conversion.
  if (auto r = borrow(); !r) return std::unexpected(std::move(r.error()));
  converted.values_.reserve(converted.objects_.size());
  for (std::size_t i = 0; i < converted.objects_.size(); ++i) {
    if (converted.objects_[i] == nullptr) {
      // The empty value holds the place of an omitted argument; without it the values of later
      // parameters would shift down by one index.
      converted.values_.emplace_back();
      continue;
    }
    auto value = convert(shape.conversions[i], converted.objects_[i]);
    if (!value) {
      return std::unexpected(std::move(value.error()).with_argument_name(shape.signature.parameters[i].name));
    }
    converted.values_.push_back(std::move(*value));
  }
  return converted;
}

}  // namespace nelvo_py
