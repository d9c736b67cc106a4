/*
 * Builds the diagnostics for failed profile lookups and rejected input, each pairing a fixed code
 * with one formatted message. The functions keep no state, and lookup_format_profile calls the
 * first when its map lacks the name.
 */
#include "format_registry/format_profile_lookup.h"

#include <fmt/format.h>

#include "unicode/debug_escape.h"

namespace format_registry {

using i18n_common::make_diagnostic;

I18nDiagnostic unknown_format_profile_error(std::string_view kind, std::string_view name) {
  // The views need to live only for this call, as fmt::format copies their text into a new string.
  return make_diagnostic("I18N_FORMAT_PROFILE_UNKNOWN",
                         fmt::format("unknown {} format profile {}", kind, unicode::debug_quoted(name)));
}

I18nDiagnostic profile_construction_error(std::string_view kind_label, std::string_view name,
                                          std::string_view library_error) {
  // The library's text comes last, so however long it is, the kind and name stay in front.
  return make_diagnostic("I18N_FORMAT_DATA", fmt::format("could not construct {} profile {}: {}", kind_label,
                                                         unicode::debug_quoted(name), library_error));
}

I18nDiagnostic format_locale_error(std::string_view locale_text, std::string_view parse_error) {
  return make_diagnostic("I18N_FORMAT_LOCALE",
                         fmt::format("invalid format locale {}: {}", unicode::debug_quoted(locale_text), parse_error));
}

I18nDiagnostic exact_decimal_value_error(std::string_view value_text, std::string_view read_error) {
  return make_diagnostic("I18N_FORMAT_NUMBER_VALUE",
                         fmt::format("invalid exact decimal {}: {}", unicode::debug_quoted(value_text), read_error));
}

I18nDiagnostic utc_offset_error(std::string_view offset_error) {
  // Only the error text is passed in, so the message shows the rejected offset only if that text
  // contains it.
  return make_diagnostic("I18N_TIME_ZONE_OFFSET", fmt::format("invalid UTC offset: {}", offset_error));
}

}  // namespace format_registry
