#include "bindings/i18n/locale_bindings.h"

#include "bindings/py_values.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/locale_direction.h"

namespace bindings {
namespace {

constexpr Parameter kValueParameter[] = {{"value"}};
constexpr Signature kCanonicalizeLocaleSignature{"canonicalize_locale", kValueParameter};
constexpr Signature kLocaleDirectionSignature{"locale_direction", kValueParameter};

// Binds the one `value` argument and parses it; a bad locale is a ValueError.
PyResult<icu_locale::CanonicalLocale> canonical_argument(const Signature& signature, PyObject* const* args,
                                                        Py_ssize_t nargs, PyObject* kwnames) {
  auto value = bind_text(signature, args, nargs, kwnames);
  if (!value) return std::unexpected(std::move(value.error()));
  auto canonical = icu_locale::parse_canonical_locale(*value);
  if (!canonical) return fail(ErrorType::value, std::move(canonical.error()));
  return std::move(*canonical);
}

}  // namespace

PyResult<PyRef> canonicalize_locale(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto canonical = canonical_argument(kCanonicalizeLocaleSignature, args, nargs, kwnames);
  if (!canonical) return std::unexpected(std::move(canonical.error()));
  return new_str(canonical->tag);
}

PyResult<PyRef> locale_direction(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto canonical = canonical_argument(kLocaleDirectionSignature, args, nargs, kwnames);
  if (!canonical) return std::unexpected(std::move(canonical.error()));
  const auto direction = icu_locale::locale_direction(canonical->locale);
  if (!direction) return PyRef::borrow(Py_None);
  return new_str(icu_locale::direction_name(*direction));
}

}  // namespace bindings
