// Locale identifiers as canonicalize_locale, locale_direction, the compiler's canonical-locale
// check and the formatting methods' locale reader take them. A canonical tag canonicalises to
// itself and passes the check; a text that passes the check is its own canonical form.
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "i18n_common/canonical_locale_check.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/format_locale.h"
#include "icu_locale/locale_direction.h"
#include "icu_locale/locale_syntax.h"

namespace {

[[noreturn]] void fail(std::string_view property, std::string_view text) {
  fuzz::broken(std::string(property) + ": \"" + std::string(text) + "\"");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto python_text = fuzz::python_text(data, size);
  if (!python_text) return -1;
  const std::string_view text = *python_text;
  (void)icu_locale::check_locale_syntax(text);
  (void)icu_locale::parse_format_locale(text);
  const auto checked = i18n_common::check_canonical_locale(text, "fuzz");
  const auto canonical = icu_locale::parse_canonical_locale(text);
  if (!canonical) {
    if (checked) fail("the check refuses a text that does not canonicalise", text);
    if (canonical.error().ends_with("its subtag \"\"")) fail("a refusal names the subtag ICU cannot keep", text);
    return 0;
  }
  (void)icu_locale::locale_direction(canonical->locale);
  if (checked.has_value() != (canonical->tag == text)) fail("the check accepts exactly the canonical form", text);
  const auto again = icu_locale::parse_canonical_locale(canonical->tag);
  if (!again) fail("a canonical tag parses", canonical->tag);
  if (again->tag != canonical->tag) fail("a canonical tag is its own canonical form", canonical->tag);
  if (!i18n_common::check_canonical_locale(canonical->tag, "fuzz")) {
    fail("a canonical tag passes the check", canonical->tag);
  }
  return 0;
}
