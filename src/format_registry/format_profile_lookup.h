#pragma once
// Finding a profile of one kind by name, and the diagnostics that the formatting and input
// parsing operations share. Names, locales and values are debug-quoted in the messages; kind
// words and the library's error texts are written as they are.
#include <expected>
#include <string_view>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

namespace format_registry {

using i18n_common::I18nDiagnostic;

// I18N_FORMAT_PROFILE_UNKNOWN "unknown {kind} format profile {name}".
I18nDiagnostic unknown_format_profile_error(std::string_view kind, std::string_view name);

// The profile stored under exactly `name` (bytes compared, no folding, no fallback to another
// name, kind or default), or the unknown-profile diagnostic. `kind` is the word of the message.
template <class Profile>
std::expected<const Profile*, I18nDiagnostic> lookup_format_profile(std::string_view kind,
                                                                    const ProfileMap<Profile>& profiles,
                                                                    std::string_view name) {
  const auto found = profiles.find(name);
  if (found == profiles.end()) return std::unexpected(unknown_format_profile_error(kind, name));
  return &found->second;
}

// I18N_FORMAT_DATA "could not construct {kind_label} profile {name}: {library_error}".
I18nDiagnostic profile_construction_error(std::string_view kind_label, std::string_view name,
                                          std::string_view library_error);
// I18N_FORMAT_LOCALE "invalid format locale {locale}: {parse_error}".
I18nDiagnostic format_locale_error(std::string_view locale_text, std::string_view parse_error);
// I18N_FORMAT_NUMBER_VALUE "invalid exact decimal {value}: {read_error}".
I18nDiagnostic exact_decimal_value_error(std::string_view value_text, std::string_view read_error);
// I18N_TIME_ZONE_OFFSET "invalid UTC offset: {offset_error}".
I18nDiagnostic utc_offset_error(std::string_view offset_error);

}  // namespace format_registry
