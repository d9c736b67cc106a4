/*
 * Finds a format profile by name and confirms that it declares the input mode the caller needs.
 * The three lookup functions go through input_mode, which looks the profile up and then runs
 * check_mode; the three check functions go straight to check_mode for a profile already in hand.
 * What differs between dates, times and date-times is held in a ModeCodes constant, so the logic
 * exists once.
 */
#include <fmt/format.h>

#include "format_registry/format_profile_lookup.h"
#include "temporal_input/temporal_input.h"
#include "unicode/debug_escape.h"

namespace temporal_input {
namespace {

using format_registry::enum_text;
using i18n_common::make_diagnostic;
using format_registry::TemporalInputMode;

// The codes of one profile kind: the kind word, the code of a profile without input and the
// code of a profile of the other mode.
struct ModeCodes {
  // Goes both into the lookup and into the front of each message, as in "time format profile ...".
  std::string_view kind;
  std::string_view no_input;
  std::string_view other_mode;
};

// Dates report both failures under one code, while times and date-times have separate ones: a time
// profile without input gives I18N_TIME_INPUT_MODE, and one with the other mode gives
// I18N_TEMPORAL_INPUT_MODE.
constexpr ModeCodes date_codes{"date", "I18N_DATE_INPUT_MODE", "I18N_DATE_INPUT_MODE"};
constexpr ModeCodes time_codes{"time", "I18N_TIME_INPUT_MODE", "I18N_TEMPORAL_INPUT_MODE"};
constexpr ModeCodes datetime_codes{"datetime", "I18N_DATETIME_INPUT_MODE", "I18N_TEMPORAL_INPUT_MODE"};

// Success carries no value. The missing input is tested first because the mode comparison
// dereferences profile.input.
template <class Profile>
std::expected<void, I18nDiagnostic> check_mode(const ModeCodes& codes, const Profile& profile, std::string_view name,
                                               TemporalInputMode required) {
  if (!profile.input) {
    return std::unexpected(make_diagnostic(
        codes.no_input,
        fmt::format("{} format profile {} does not declare an input mode", codes.kind, unicode::debug_quoted(name))));
  }
  if (profile.input->mode != required) {
    return std::unexpected(
        make_diagnostic(codes.other_mode, fmt::format("{} format profile {} does not declare {} input", codes.kind,
                                                      unicode::debug_quoted(name), enum_text(required))));
  }
  return {};
}

// A lookup failure is passed on unchanged and the mode is not looked at. On success the caller
// gets the very pointer the lookup returned; no profile is copied here.
template <class Profile>
std::expected<const Profile*, I18nDiagnostic> input_mode(const ModeCodes& codes,
                                                         const format_registry::ProfileMap<Profile>& profiles,
                                                         std::string_view name, TemporalInputMode required) {
  const auto profile = format_registry::lookup_format_profile(codes.kind, profiles, name);
  if (!profile) return profile;
  // The first star opens the expected, the second follows the profile pointer, so this must stay
  // below the failure test.
  if (auto checked = check_mode(codes, **profile, name, required); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return profile;
}

}  // namespace

std::expected<const format_registry::DateProfile*, I18nDiagnostic> date_input_mode(
    const format_registry::ProfileMap<format_registry::DateProfile>& profiles, std::string_view name,
    TemporalInputMode required) {
  return input_mode(date_codes, profiles, name, required);
}

std::expected<const format_registry::TimeProfile*, I18nDiagnostic> time_input_mode(
    const format_registry::ProfileMap<format_registry::TimeProfile>& profiles, std::string_view name,
    TemporalInputMode required) {
  return input_mode(time_codes, profiles, name, required);
}

std::expected<const format_registry::DateTimeProfile*, I18nDiagnostic> datetime_input_mode(
    const format_registry::ProfileMap<format_registry::DateTimeProfile>& profiles, std::string_view name,
    TemporalInputMode required) {
  return input_mode(datetime_codes, profiles, name, required);
}

// For callers that already hold the profile: name is used only in the messages and isn't looked up
// or compared with the profile.
std::expected<void, I18nDiagnostic> check_date_input_mode(const format_registry::DateProfile& profile, std::string_view name,
                                                          TemporalInputMode required) {
  return check_mode(date_codes, profile, name, required);
}

std::expected<void, I18nDiagnostic> check_time_input_mode(const format_registry::TimeProfile& profile, std::string_view name,
                                                          TemporalInputMode required) {
  return check_mode(time_codes, profile, name, required);
}

std::expected<void, I18nDiagnostic> check_datetime_input_mode(const format_registry::DateTimeProfile& profile,
                                                              std::string_view name, TemporalInputMode required) {
  return check_mode(datetime_codes, profile, name, required);
}

}  // namespace temporal_input
