/*
 * Decides whether a registry is accepted and gives it a revision. The names of all kinds are
 * checked first, then the year windows, and only a registry that passes both is written as
 * canonical text and hashed. The first failure ends the work, so a caller gets one diagnostic at a
 * time.
 */
#include "format_registry/format_registry_validation.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "format_registry/format_registry_json.h"
#include "i18n_common/sha256.h"
#include "unicode/debug_escape.h"

namespace format_registry {

using i18n_common::make_diagnostic;
using i18n_common::sha256_hex;

namespace {

constexpr std::int32_t kFirstYearStart = 1;
constexpr std::int32_t kLastYearStart = 9900;

// Bytes of non-ASCII characters fall in none of these ranges, so a UTF-8 name with such a
// character is refused, whatever the locale.
bool is_name_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The first profile of `profiles` whose input record holds a window start outside 1 to 9900.
template <class Profile>
std::expected<void, I18nDiagnostic> check_year_windows(std::string_view kind, const ProfileMap<Profile>& profiles) {
  for (const auto& [name, profile] : profiles) {
    if (!profile.input || !profile.input->two_digit_year_start) continue;
    const std::int32_t start = *profile.input->two_digit_year_start;
    if (start < kFirstYearStart || start > kLastYearStart) {
      return std::unexpected(make_diagnostic(
          "I18N_FORMAT_PROFILE", fmt::format("{} format profile {} has two_digit_year_start outside 1 through 9900",
                                             kind, unicode::debug_quoted(name))));
    }
  }
  return {};
}

}  // namespace

std::expected<void, I18nDiagnostic> check_profile_name(std::string_view kind, std::string_view name) {
  // all_of is true for an empty range, so the empty name needs its own test.
  if (!name.empty() && std::all_of(name.begin(), name.end(), is_name_byte)) return {};
  return std::unexpected(make_diagnostic(
      "I18N_FORMAT_PROFILE_NAME", fmt::format("{} format profile name {} must use only ASCII letters, digits, '-' and '_'",
                                              kind, unicode::debug_quoted(name))));
}

std::expected<ValidatedFormatRegistry, I18nDiagnostic> validate_format_registry(FormatRegistrySpec registry) {
  std::optional<I18nDiagnostic> failure;
  for_each_kind(registry, [&](std::string_view kind, const auto& profiles) {
    auto checked = check_profile_names(kind, profiles);
    // The callback can only answer go on or stop, so the diagnostic leaves through failure.
    if (!checked) failure = std::move(checked.error());
    return checked.has_value();
  });
  if (failure) return std::unexpected(std::move(*failure));
  if (auto checked = check_year_windows("date", registry.date); !checked) return std::unexpected(std::move(checked.error()));
  if (auto checked = check_year_windows("datetime", registry.datetime); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  std::string text;
  text.reserve(128);
  // The text must be written before the registry is moved into the result. Since every kind is
  // written, a missing map and an empty one give the same revision.
  write_format_registry_json(registry, text);
  std::string revision = sha256_hex(text);
  return ValidatedFormatRegistry{std::move(registry), std::move(revision)};
}

}  // namespace format_registry
