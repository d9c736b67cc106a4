#include "icu_locale/canonical_locale.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_syntax.h"
#include "unicode/debug_escape.h"

namespace icu_locale {
namespace {

// ICU keeps an extension whose whole value is "yes" or "true" ("en-a-true", "en-x-yes",
// "en-t-yes") but writes it as a bare singleton, which is no locale identifier and would not
// read back. Puts the stored value back after each such singleton.
std::string restore_valueless_extensions(std::string tag, const icu::Locale& locale) {
  std::size_t start = 0;
  while (start < tag.size()) {
    std::size_t end = tag.find('-', start);
    if (end == std::string::npos) end = tag.size();
    const bool singleton = end - start == 1 && start > 0;
    if (singleton) {
      const char key = tag[start];
      // After "-x-" every subtag, one-letter ones included, is private use.
      const bool bare = key == 'x' ? end == tag.size()
                                   : end == tag.size() || tag.find('-', end + 1) == end + 2 || end + 2 == tag.size();
      if (bare && key != 'u') {
        UErrorCode status = U_ZERO_ERROR;
        const std::string value = locale.getKeywordValue<std::string>(std::string(1, key), status);
        if (!failed(status) && !value.empty()) tag.insert(end, "-" + value);
      }
      if (key == 'x') break;
    }
    start = end + 1;
  }
  return tag;
}

// ICU's toLanguageTag runs every subtag through its data, which is half the cost of a
// canonicalisation. A locale of language, script and region alone is written directly: the
// subtags are already valid and in canonical case, so the text is the same.
std::expected<std::string, std::string> write_tag(const icu::Locale& locale) {
  const std::string_view name = locale.getName();
  if (locale.getVariant()[0] == '\0' && name.find('@') == std::string_view::npos) {
    const std::string_view language = locale.getLanguage();
    std::string tag(language.empty() ? std::string_view("und") : language);
    for (const char* subtag : {locale.getScript(), locale.getCountry()}) {
      if (subtag[0] == '\0') continue;
      tag.push_back('-');
      tag += subtag;
    }
    return tag;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::string tag = locale.toLanguageTag<std::string>(status);
  if (failed(status)) return std::unexpected(error_text(status));
  return restore_valueless_extensions(std::move(tag), locale);
}

// The language of a transformed-content extension ("en-t-it-fonipa-h0-hybrid" gives
// "it-fonipa"): its subtags before the first field key (a letter and a digit) or singleton.
std::string transformed_language(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const std::string value = locale.getKeywordValue<std::string>("t", status);
  if (failed(status)) return {};
  std::size_t end = 0;
  while (end < value.size()) {
    std::size_t next = value.find('-', end);
    if (next == std::string::npos) next = value.size();
    const bool field_key = next - end == 2 && std::isalpha(static_cast<unsigned char>(value[end])) &&
                           std::isdigit(static_cast<unsigned char>(value[end + 1]));
    if (field_key || next - end == 1) break;
    end = next + 1;
  }
  return end == 0 ? std::string() : value.substr(0, std::min(end - 1, value.size()));
}

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::expected<icu::Locale, std::string> parse_locale(std::string_view text) {
  if (auto syntax = check_locale_syntax(text); !syntax) {
    return std::unexpected(std::string(reason_text(syntax.error())));
  }
  use_root_as_default_locale();
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale =
      icu::Locale::forLanguageTag(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  if (failed(status) || locale.isBogus()) return std::unexpected(error_text(status));
  return locale;
}

namespace {

std::string_view invalid_extension() { return reason_text(LocaleSyntaxError::invalid_extension); }

// One pass of ICU's canonicalisation, written as a tag. ICU canonicalises the language of a
// transformed-content extension apart from the locale, and there loses subtags it keeps in a
// locale of their own ("en-t-it-fonipa-abcd0e" became "en-t-it-abcd", "ro-t-va-posix" lost its
// extension): such an extension is refused rather than changed.
std::expected<CanonicalLocale, std::string> canonicalize_once(std::string_view text) {
  auto locale = parse_locale(text);
  if (!locale) return std::unexpected(std::move(locale.error()));
  const std::string language = transformed_language(*locale);
  UErrorCode status = U_ZERO_ERROR;
  locale->canonicalize(status);
  if (failed(status) || locale->isBogus()) return std::unexpected(error_text(status));
  if (!language.empty()) {
    auto alone = canonicalize_once(language);  // a language alone has no extension: one level
    if (!alone || lowercase(std::move(alone->tag)) != transformed_language(*locale)) {
      return std::unexpected(std::string(invalid_extension()));
    }
  }
  auto tag = write_tag(*locale);
  if (!tag) return std::unexpected(std::move(tag.error()));
  return CanonicalLocale{std::move(*locale), std::move(*tag)};
}

}  // namespace

std::expected<CanonicalLocale, std::string> canonicalize(std::string_view text) {
  auto canonical = canonicalize_once(text);
  if (!canonical || transformed_language(canonical->locale).empty()) return canonical;
  // Aliases replaced in such a language can leave one that ICU changes again: a form that is not
  // its own canonical form is no canonical form.
  auto again = canonicalize_once(canonical->tag);
  if (!again || again->tag != canonical->tag) return std::unexpected(std::string(invalid_extension()));
  return canonical;
}

std::expected<CanonicalLocale, std::string> parse_canonical_locale(std::string_view text) {
  if (text.empty()) return std::unexpected(std::string("locale must not be empty"));
  auto canonical = canonicalize(text);
  if (!canonical) {
    return std::unexpected(
        fmt::format("invalid Unicode locale identifier {}: {}", unicode::debug_quoted(text), canonical.error()));
  }
  return canonical;
}

}  // namespace icu_locale
