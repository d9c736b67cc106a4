#include "icu_locale/name_capacity.h"

#include <fmt/format.h>

#include <cstring>

#include "icu_locale/locale_syntax.h"
#include "unicode/ascii.h"

namespace icu_locale {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The first variant of a well-formed identifier: the first subtag after the language of five or
// more characters, or of four starting with a digit (a four-letter one is the script). The
// language when there is none.
std::string_view first_variant(std::string_view text) {
  std::size_t start = text.find('-');
  const std::string_view language = text.substr(0, start);
  while (start != std::string_view::npos) {
    ++start;
    const std::size_t end = text.find('-', start);
    const std::string_view subtag = text.substr(start, end == std::string_view::npos ? end : end - start);
    if (subtag.size() == 1) break;
    if (subtag.size() > 4 || (subtag.size() == 4 && is_digit(subtag[0]))) return subtag;
    start = end;
  }
  return language;
}

// The first singleton of a well-formed identifier, or nothing.
std::string_view first_singleton(std::string_view text) {
  for (std::size_t dash = text.find('-'); dash != std::string_view::npos; dash = text.find('-', dash + 1)) {
    if (dash + 2 == text.size() || (dash + 2 < text.size() && text[dash + 2] == '-')) return text.substr(dash + 1, 1);
  }
  return {};
}

std::string name_too_long(std::string_view text, std::size_t length) {
  return fmt::format(
      "{}: ICU cannot keep its subtag \"{}\": its language, script, region and variants come to {} characters in "
      "ICU's name, ICU keeps {}",
      reason_text(LocaleSyntaxError::invalid_subtag), first_variant(text), length, kMaxIcuNameLength);
}

// The length of ICU's name of the language, script, region and variants of a well-formed
// identifier: its subtags before the first singleton, joined by "_", with an empty region
// ("en__VARIANT") when there are variants and no region.
std::size_t written_name_length(std::string_view text) {
  std::size_t start = text.find('-');
  std::size_t end = start == std::string_view::npos ? text.size() : start;
  bool region = false;
  bool variants = false;
  for (int position = 1; start != std::string_view::npos; ++position) {
    ++start;
    const std::size_t next = text.find('-', start);
    const std::string_view subtag = text.substr(start, next == std::string_view::npos ? next : next - start);
    if (subtag.size() == 1) break;
    const bool script = position == 1 && subtag.size() == 4 && !is_digit(subtag[0]);
    if (!script && !variants && subtag.size() < 4) {
      region = true;
    } else if (!script) {
      variants = true;
    }
    end = next == std::string_view::npos ? text.size() : next;
    start = next;
  }
  return end + (variants && !region ? 1 : 0);
}

// The keywords ICU's date-time pattern generator reads into fixed buffers: ICU's name of each and
// its -u- key.
struct PatternKeyword {
  const char* icu_name;
  std::string_view key;
};
constexpr PatternKeyword kPatternKeywords[] = {{"hours", "hc"}, {"rg", "rg"}};

// The first subtag of a keyword value longer than `limit` that ends past it.
std::string_view subtag_past(std::string_view value, std::size_t limit) {
  std::size_t start = 0;
  std::size_t end = value.find('-');
  while (end != std::string_view::npos && end <= limit) {
    start = end + 1;
    end = value.find('-', start);
  }
  return value.substr(start, end == std::string_view::npos ? end : end - start);
}

// `subtag`, lower case as ICU holds it, spelt as in `text`; `subtag` itself when `text` lacks it.
std::string_view as_written(std::string_view text, std::string_view subtag) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('-', start);
    if (end == std::string_view::npos) end = text.size();
    if (unicode::equals_ascii_case_insensitive(text.substr(start, end - start), subtag)) return text.substr(start, end - start);
    start = end + 1;
  }
  return subtag;
}

}  // namespace

std::expected<void, std::string> check_written_name_capacity(std::string_view text) {
  const std::size_t length = written_name_length(text);
  if (length <= kMaxIcuNameLength) return {};
  return std::unexpected(name_too_long(text, length));
}

std::expected<void, std::string> check_name_capacity(const icu::Locale& locale, std::string_view text) {
  const std::size_t base = std::strlen(locale.getBaseName());
  const std::size_t full = std::strlen(locale.getName());
  if (full <= kMaxIcuNameLength) return {};
  if (base > kMaxIcuNameLength) return std::unexpected(name_too_long(text, base));
  // Keywords carry the name past the limit: the extensions', or a variant's that ICU writes as a
  // keyword ("posix" as "va=posix").
  const std::string_view singleton = first_singleton(text);
  return std::unexpected(fmt::format(
      "{}: ICU cannot keep its subtag \"{}\": with its extensions ICU's name comes to {} characters, ICU keeps {}",
      reason_text(LocaleSyntaxError::invalid_extension), singleton.empty() ? first_variant(text) : singleton, full,
      kMaxIcuNameLength));
}

std::expected<void, std::string> check_keyword_capacity(const icu::Locale& locale, std::string_view text) {
  for (const PatternKeyword& keyword : kPatternKeywords) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string value = locale.getKeywordValue<std::string>(keyword.icu_name, status);
    if (U_FAILURE(status) || value.size() <= kMaxIcuPatternKeywordValueLength) continue;
    return std::unexpected(fmt::format(
        "{}: ICU cannot keep its subtag \"{}\": its -u-{}- value runs to {} characters, ICU keeps {}",
        reason_text(LocaleSyntaxError::invalid_extension),
        as_written(text, subtag_past(value, kMaxIcuPatternKeywordValueLength)), keyword.key, value.size(),
        kMaxIcuPatternKeywordValueLength));
  }
  return {};
}

std::expected<void, std::string> check_transformed_capacity(std::string_view value) {
  if (value.size() <= kMaxIcuKeywordValueLength) return {};
  const std::string_view first = value.substr(0, value.find('-'));
  return std::unexpected(fmt::format(
      "{}: ICU cannot keep its subtag \"{}\": its -t- extension runs to {} characters, ICU keeps {}",
      reason_text(LocaleSyntaxError::invalid_extension), first, value.size(), kMaxIcuKeywordValueLength));
}

}  // namespace icu_locale
