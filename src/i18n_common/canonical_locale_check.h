#pragma once
#include <expected>
#include <string_view>

#include "i18n_common/diagnostic.h"

namespace i18n_common {

// Compile requests and artifacts name locales in canonical form only: `locale` must parse (the
// strict parser of canonicalize_locale) and equal its canonical form byte for byte.
// I18N_LOCALE_INVALID "{place} contains invalid locale {locale}: {reason}" or
// I18N_LOCALE_NONCANONICAL "{place} must use canonical locale {canonical}, got {locale}".
// The empty text is simply invalid.
std::expected<void, I18nDiagnostic> check_canonical_locale(std::string_view locale, std::string_view place);

}  // namespace i18n_common
