#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace icu_locale {

// ICU writes a locale's variants, joined by "-", through a buffer of ULOC_FULLNAME_CAPACITY
// characters and drops all of them, silently, when they do not fit: "en-" and 27 variants of
// five letters came back as "en". The language of a -t- extension goes through the same
// buffer. The longest run of variants ICU keeps, in characters.
inline constexpr std::size_t kMaxVariantRun = 156;

// Refuses a locale identifier (already checked by check_locale_syntax) whose variants, or the
// variants of its -t- language, run longer than ICU keeps, naming the first variant ICU would
// lose and the run's length.
std::expected<void, std::string> check_variant_runs(std::string_view text);

// The refusal of a variant run of `length` characters that starts with `first`; `reason` is
// the syntax reason of the part it stands in.
std::string variant_run_error(std::string_view reason, std::string_view first, std::size_t length);

}  // namespace icu_locale
