/*
 * Binds a call's arguments to its parameters and converts each by the kind its method's shape
 * lists. Binding stores the Python objects; conversion fills a second array at the same indexes.
 * The objects stay held beside the values because the texts are views into them.
 */
#include "bindings/i18n/i18n_arguments.h"

namespace bindings {
namespace {

// Brings each integer width to the one integer alternative of ConvertedValue. The range check has
// already run at width T, so 300 fails as u8 before it gets here.
template <class T>
PyResult<long long> widened(PyResult<T> result) {
  if (!result) return std::unexpected(std::move(result.error()));
  return static_cast<long long>(*result);
}

PyResult<ConvertedValue> convert_one(Conversion conversion, PyObject* argument) {
  // Lifts a converter's result into a ConvertedValue, or passes its error on.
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
  // Reached only by a value outside the enum, since each case returns.
  return std::monostate{};
}

}  // namespace

std::optional<std::string_view> ConvertedArguments::optional_text(std::size_t index) const {
  if (const auto* text = std::get_if<std::string_view>(&values_[index])) return *text;
  return std::nullopt;
}

std::size_t ConvertedArguments::text_bytes() const {
  std::size_t bytes = 0;
  // Unused places hold no value and, like integers, add nothing.
  for (const ConvertedValue& value : values_) {
    if (const auto* text = std::get_if<std::string_view>(&value)) bytes += text->size();
    if (const auto* list = std::get_if<TextList>(&value)) {
      for (std::string_view item : list->texts) bytes += item.size();
    }
  }
  return bytes;
}

PyResult<void> ConvertedArguments::bind(const MethodShape& shape, PyObject* const* args, Py_ssize_t nargs,
                                        PyObject* kwnames) {
  const std::size_t count = shape.signature.parameters.size();
  // Must come before first(count), which is undefined past the end of the array.
  if (count > kMaxParameters) return fail(ErrorType::system, "Internal error: too many parameters to bind");
  return bind_arguments(shape.signature, args, nargs, kwnames, std::span(objects_).first(count));
}

PyResult<void> ConvertedArguments::convert(const MethodShape& shape) {
  for (std::size_t i = 0; i < shape.signature.parameters.size(); ++i) {
    // An omitted argument leaves its value absent: optional_text gives nullopt for it, while
    // text() and integer() would throw.
    if (!objects_[i]) continue;
    auto value = convert_one(shape.conversions[i], objects_[i].get());
    if (!value) {
      return std::unexpected(std::move(value.error()).with_argument_name(shape.signature.parameters[i].name));
    }
    values_[i] = std::move(*value);
  }
  return {};
}

}  // namespace bindings
