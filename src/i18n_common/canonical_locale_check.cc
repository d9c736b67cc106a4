/*
 * Accepts a locale only when it is already spelled in its canonical form. Canonicalization runs
 * first, and its failure gives a different diagnostic code from a valid but differently spelled
 * locale; `place` opens both messages.
 */
#include "i18n_common/canonical_locale_check.h"

#include <fmt/format.h>

#include "icu_locale/canonical_locale.h"
#include "unicode/debug_escape.h"

namespace i18n_common {

std::expected<void, I18nDiagnostic> check_canonical_locale(std::string_view locale, std::string_view place) {
  auto canonical = icu_locale::canonicalize(locale);
  if (!canonical) {
    return std::unexpected(make_diagnostic("I18N_LOCALE_INVALID", fmt::format("{} contains invalid locale {}: {}", place,
                                                                              unicode::debug_quoted(locale),
                                                                              canonical.error())));
  }
  // The comparison is exact, so a difference in case alone is rejected: `en-us` fails when the
  // canonical tag is `en-US`.
  if (canonical->tag == locale) return {};
  return std::unexpected(make_diagnostic(
      "I18N_LOCALE_NONCANONICAL", fmt::format("{} must use canonical locale {}, got {}", place,
                                              unicode::debug_quoted(canonical->tag), unicode::debug_quoted(locale))));
}

}  // namespace i18n_common
