#pragma once
// The steps every locale-value operation of a compiled catalog takes, in this order: find the
// named profile of the operation's kind (exact bytes, no folding), run the operation's own
// check of an argument tied to that kind (a currency code, a unit identifier, an input mode),
// read the format locale, then the operation's own work (value checks, building, formatting or
// parsing). The first failure is the result, so a caller always sees the same one. The work asks
// for room for ICU's loads where its data is not cached (icu_locale/data_load_room.h): a call
// whose data is, answers wherever its entry does.
#include <unicode/locid.h>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "format_registry/format_profile_lookup.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "icu_locale/data_load_room.h"

namespace locale_value_frame {

using i18n_common::I18nDiagnostic;

// `text` as formatters take it (parsed as written, never canonicalised, its calendar,
// numbering-system and hour-cycle keywords kept), or I18N_FORMAT_LOCALE "invalid format locale
// {}: {}". Parsed locales are kept per text, bounded: the parse costs more than the rest of a
// cached formatting call. A text ICU has to read, on a thread without room for the tables it may
// load, is refused with I18N_FORMAT_DATA "could not read format locale {}: loading locale data is
// too deep for this thread's stack"; a text refused before ICU is refused as invalid.
std::expected<std::shared_ptr<const icu::Locale>, I18nDiagnostic> read_format_locale(std::string_view text);

// How far typed input got, as every input operation (numbers, percentages, dates, times)
// reports it.
enum class ParseState : std::uint8_t { valid = 0, incomplete = 1, invalid = 2, ambiguous = 3 };

inline constexpr std::array<std::string_view, 4> kParseStateNames = {"valid", "incomplete", "invalid", "ambiguous"};

inline std::string_view parse_state_text(ParseState state) { return kParseStateNames[static_cast<std::size_t>(state)]; }

// For operations without a check of their own before the locale.
inline constexpr auto no_argument_check = [](const auto&) -> std::expected<void, I18nDiagnostic> { return {}; };

// An operation's kind: the word of its profile lookup ("time") and the label its failures to
// build from the locale's data name, the same word for formatting and "time parser" for input.
struct OperationKind {
  std::string_view word;
  std::string_view data_label;

  constexpr OperationKind(const char* kind) : word(kind), data_label(kind) {}
  constexpr OperationKind(std::string_view kind) : word(kind), data_label(kind) {}
  constexpr OperationKind(std::string_view kind, std::string_view label) : word(kind), data_label(label) {}
};

// I18N_FORMAT_DATA "could not construct {label} profile {name}: loading locale data is too deep
// for this thread's stack" when the calling thread has no room for a first load of formatter data:
// for work that asks ICU for data no cache of ours holds.
std::expected<void, I18nDiagnostic> check_room_to_load(std::string_view data_label, std::string_view profile_name);

// Runs the frame. `check(profile)` returns std::expected<void, I18nDiagnostic>; `work(profile,
// locale)` returns std::expected<T, I18nDiagnostic>, which is the result.
template <class Profile, class Check, class Work>
auto run_locale_value(OperationKind kind, const format_registry::ProfileMap<Profile>& profiles,
                      std::string_view profile_name, std::string_view locale_text, Check&& check, Work&& work)
    -> std::invoke_result_t<Work, const Profile&, const icu::Locale&> {
  const auto profile = format_registry::lookup_format_profile(kind.word, profiles, profile_name);
  if (!profile) return std::unexpected(profile.error());
  if (auto checked = check(**profile); !checked) return std::unexpected(std::move(checked.error()));
  const auto locale = read_format_locale(locale_text);
  if (!locale) return std::unexpected(locale.error());
  return work(**profile, **locale);
}

}  // namespace locale_value_frame
