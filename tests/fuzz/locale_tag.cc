// Locale identifiers as canonicalize_locale, locale_direction, the compiler's canonical-locale
// check and the formatting methods' locale reader take them. A canonical tag canonicalises to
// itself and passes the check; a text that passes the check is its own canonical form; the
// formatting methods' reader takes exactly the texts that canonicalise, ICU builds the date-time
// pattern generator every time formatter starts from for each locale that reader gives, and a
// refusal that names a subtag ICU cannot keep names one of the text as written.
//
// An input whose first byte is 0x01 (no locale starts so) is a tag built of subtags: each further
// byte picks one of kSubtags, joined by "-". Byte mutations rarely spell two fields of one key with
// an aliased value; sequences of subtags that ICU's alias data acts on reach such tags at once.
#include <unicode/dtptngen.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "i18n_common/canonical_locale_check.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/locale_direction.h"
#include "icu_locale/locale_syntax.h"

namespace {

constexpr std::string_view kSubtags[] = {
    "en", "de", "ru", "it", "ro", "va", "rt", "iw", "sh", "tl", "hy", "ayr", "und", "Latn", "Cyrl", "Hant", "Qaaa",
    "US", "SU", "DD", "419", "830", "QU", "rozaj", "1994", "posix", "fonipa", "heploc", "hepburn", "lojban",
    "petr1708", "abcd0e", "undh0d", "polytoni", "saaho", "aaland", "u", "t", "x", "a", "ca", "nu", "co", "hc",
    "ms", "rg", "sd", "tz", "kb", "gregory", "islamicc", "latn", "traditio", "phonebk", "h12", "imperial",
    "uszzzz", "cn11", "true", "yes", "no", "d0", "m0", "s0", "h0", "i0", "k0", "t0", "x0", "name", "charname",
    "digit", "fwidth", "names", "prprname", "ooooo", "ungegn", "hybrid", "abc", "zzzzz", "npinyin", "publish",
};

// The tag an input of subtag bytes stands for.
std::string tag_of_subtags(const std::uint8_t* data, std::size_t size) {
  std::string tag;
  for (std::size_t i = 1; i < size; ++i) {
    if (i > 1) tag.push_back('-');
    tag += kSubtags[data[i] % std::size(kSubtags)];
  }
  return tag;
}

[[noreturn]] void fail(std::string_view property, std::string_view text) {
  fuzz::broken(std::string(property) + ": \"" + std::string(text) + "\"");
}

// Whether the subtag a refusal's reason names ("ICU cannot keep its subtag \"x\"...") is one of `text`,
// letter case aside; true for a refusal that names none.
bool names_a_written_subtag(std::string_view error, std::string_view text) {
  constexpr std::string_view kMarker = "its subtag \"";
  const std::size_t at = error.find(kMarker);
  if (at == std::string_view::npos) return true;
  const std::size_t start = at + kMarker.size();
  const auto lowered = [](std::string_view part) {
    std::string out(part);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
  };
  const std::string subtag = lowered(error.substr(start, error.find('"', start) - start));
  return !subtag.empty() && ("-" + lowered(text) + "-").find("-" + subtag + "-") != std::string::npos;
}

// Whether ICU builds its date-time pattern generator for `locale`: it reads the hour-cycle and
// region-override keywords into fixed buffers and fails on a longer value.
bool builds_pattern_generator(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(locale, status));
  return U_SUCCESS(status) && generator != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool of_subtags = size > 0 && data[0] == 0x01;
  const std::string built = of_subtags ? tag_of_subtags(data, size) : std::string();
  const auto python_text = of_subtags ? std::optional<std::string_view>(built) : fuzz::python_text(data, size);
  if (!python_text) return -1;
  const std::string_view text = *python_text;
  (void)icu_locale::check_locale_syntax(text);
  const auto format_locale = icu_locale::parse_format_locale(text);
  const auto checked = i18n_common::check_canonical_locale(text, "fuzz");
  const auto canonical = icu_locale::parse_canonical_locale(text);
  if (format_locale.has_value() != canonical.has_value()) {
    fail("the formatting methods take exactly the texts that canonicalise", text);
  }
  if (!canonical) {
    if (checked) fail("the check refuses a text that does not canonicalise", text);
    const auto reason = icu_locale::canonicalize(text);  // the reason alone, without the quoted text
    if (!reason && !names_a_written_subtag(reason.error(), text)) fail("a refusal names a subtag as written", text);
    return 0;
  }
  (void)icu_locale::locale_direction(canonical->locale);
  if (!builds_pattern_generator(*format_locale)) fail("ICU builds the time formatters' pattern generator", text);
  if (checked.has_value() != (canonical->tag == text)) fail("the check accepts exactly the canonical form", text);
  const auto again = icu_locale::parse_canonical_locale(canonical->tag);
  if (!again) fail("a canonical tag parses", canonical->tag);
  if (again->tag != canonical->tag) fail("a canonical tag is its own canonical form", canonical->tag);
  if (!i18n_common::check_canonical_locale(canonical->tag, "fuzz")) {
    fail("a canonical tag passes the check", canonical->tag);
  }
  return 0;
}
