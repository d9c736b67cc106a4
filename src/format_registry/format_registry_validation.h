#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

namespace format_registry {

using i18n_common::I18nDiagnostic;

// A registry that validation accepted, with its revision: the SHA-256 of its canonical text as
// 64 lower-case hexadecimal digits.
struct ValidatedFormatRegistry {
  FormatRegistrySpec registry;
  std::string revision;
};

// Checks, in this order: every profile name (kind by kind in kind order, names in map order),
// then the two-digit year windows of the date profiles and then of the date-time profiles; the
// first failure is the result. A registry that passes is returned unchanged with its revision.
std::expected<ValidatedFormatRegistry, I18nDiagnostic> validate_format_registry(FormatRegistrySpec registry);

// A profile name is one or more ASCII letters, digits, "-" and "_"; otherwise
// I18N_FORMAT_PROFILE_NAME naming the kind and the name.
std::expected<void, I18nDiagnostic> check_profile_name(std::string_view kind, std::string_view name);

// check_profile_name for every name of one kind's map, in map order.
template <class Profile>
std::expected<void, I18nDiagnostic> check_profile_names(std::string_view kind, const ProfileMap<Profile>& profiles) {
  for (const auto& entry : profiles) {
    if (auto checked = check_profile_name(kind, entry.first); !checked) return checked;
  }
  return {};
}

}  // namespace format_registry
