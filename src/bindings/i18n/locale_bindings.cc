#include "bindings/i18n/locale_bindings.h"

#include <fmt/format.h>

#include "bindings/py_values.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/data_load_room.h"
#include "icu_locale/locale_direction.h"
#include "unicode/debug_escape.h"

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
  // Canonical forms and directions come from ICU's alias and likely-subtag data, which it loads
  // on first use; a text refused before ICU reads it is refused as invalid.
  if (icu_locale::reaches_icu(*value) && icu_locale::lacks_room_to_load(icu_locale::kLocaleTextRoom)) {
    return fail(ErrorType::value, fmt::format("could not read locale {}: {}", unicode::debug_quoted(*value),
                                              icu_locale::load_too_deep_reason()));
  }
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
