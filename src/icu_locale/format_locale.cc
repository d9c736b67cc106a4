/*
 * Turns a locale's text into the locale formatters are built from. The text is checked by
 * canonicalize, whose result is discarded, then parsed on its own, stripped of a numbering system
 * that is not decimal, and folded. The check, the parse and the stripping can each end it with an
 * error text.
 */
#include "icu_locale/format_locale.h"

#include <unicode/numsys.h>

#include <memory>

#include "icu_locale/canonical_locale.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"

namespace icu_locale {
namespace {

bool is_decimal_numbering_system(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberingSystem> system(icu::NumberingSystem::createInstanceByName(name.c_str(), status));
  return !failed(status) && system != nullptr && !system->isAlgorithmic() && system->getRadix() == 10;
}

}  // namespace

std::expected<icu::Locale, std::string> parse_format_locale(std::string_view text) {
  // Every entry point takes the tags canonicalize takes, though a formatter works on the locale
  // as written.
  if (auto canonical = canonicalize(text); !canonical) return std::unexpected(std::move(canonical.error()));
  auto locale = parse_locale(text);
  if (!locale) return locale;
  UErrorCode status = U_ZERO_ERROR;
  const std::string numbers = locale->getKeywordValue<std::string>("numbers", status);
  if (!failed(status) && !numbers.empty() && !is_decimal_numbering_system(numbers)) {
    status = U_ZERO_ERROR;
    // A null value removes the keyword: "numbers=roman" is dropped here, while "numbers=latn"
    // passes the test above and stays.
    locale->setKeywordValue("numbers", nullptr, status);
    if (failed(status)) return std::unexpected(error_text(status));
  }
  return keep_what_formatters_read(*locale);
}

}  // namespace icu_locale
