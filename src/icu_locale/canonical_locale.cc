#include "icu_locale/canonical_locale.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_syntax.h"
#include "icu_locale/name_capacity.h"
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

std::string lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A locale of language, script and region alone: no variant, no extension.
bool is_plain(const icu::Locale& locale) {
  return locale.getVariant()[0] == '\0' && std::string_view(locale.getName()).find('@') == std::string_view::npos;
}

// ICU's toLanguageTag runs every subtag through its data, which is half the cost of a
// canonicalisation. A plain locale is written directly: the subtags are already valid and in
// canonical case, so the text is the same.
std::expected<std::string, std::string> write_tag(const icu::Locale& locale) {
  if (is_plain(locale)) {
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

// The value of a locale's -t- extension as ICU holds it, or "".
std::string transformed_value(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::string value = locale.getKeywordValue<std::string>("t", status);
  return failed(status) ? std::string() : value;
}

// The language of a transformed-content extension ("en-t-it-fonipa-h0-hybrid" gives
// "it-fonipa"): its subtags before the first field key (a letter and a digit) or singleton.
std::string transformed_language(const icu::Locale& locale) {
  const std::string value = transformed_value(locale);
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

}  // namespace

std::expected<icu::Locale, std::string> parse_locale(std::string_view text) {
  if (auto syntax = check_locale_syntax(text); !syntax) {
    return std::unexpected(std::string(reason_text(syntax.error())));
  }
  if (auto capacity = check_written_name_capacity(text); !capacity) return std::unexpected(capacity.error());
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale =
      icu::Locale::forLanguageTag(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), status);
  if (failed(status) || locale.isBogus()) return std::unexpected(error_text(status));
  if (auto capacity = check_name_capacity(locale, text); !capacity) return std::unexpected(std::move(capacity.error()));
  if (auto capacity = check_keyword_capacity(locale, text); !capacity) return std::unexpected(capacity.error());
  return locale;
}

bool reaches_icu(std::string_view text) {
  return check_locale_syntax(text).has_value() && check_written_name_capacity(text).has_value();
}

namespace {

// The subtags of a tag, split at "-".
std::vector<std::string_view> subtags_of(std::string_view tag) {
  std::vector<std::string_view> subtags;
  std::size_t start = 0;
  while (start <= tag.size()) {
    std::size_t end = tag.find('-', start);
    if (end == std::string_view::npos) end = tag.size();
    subtags.push_back(tag.substr(start, end - start));
    start = end + 1;
  }
  return subtags;
}

// The subtag of `expected` that ICU did not keep in `actual`: the first one (singletons aside)
// that `actual` lacks, else the first that stands elsewhere, else the first `actual` adds.
std::string_view lost_subtag(std::string_view expected, std::string_view actual) {
  const auto wanted = subtags_of(expected);
  const auto kept = subtags_of(actual);
  auto sorted = kept;
  std::sort(sorted.begin(), sorted.end());
  for (std::string_view subtag : wanted) {
    if (subtag.size() > 1 && !std::binary_search(sorted.begin(), sorted.end(), subtag)) return subtag;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (i >= kept.size() || wanted[i] != kept[i]) return wanted[i];
  }
  return kept.size() > wanted.size() ? kept[wanted.size()] : wanted.back();
}

// The subtags of a tag, sorted for bisection.
std::vector<std::string_view> sorted_subtags_of(std::string_view tag) {
  auto subtags = subtags_of(tag);
  std::sort(subtags.begin(), subtags.end());
  return subtags;
}

bool has_subtag(const std::vector<std::string_view>& sorted, std::string_view subtag) {
  return std::binary_search(sorted.begin(), sorted.end(), subtag);
}

// The subtags of `typed` (two characters or more) that `kept`, sorted, holds fewer times than
// `typed` does, each once, in the order of their first place in `typed`.
std::vector<std::string_view> missing_subtags(const std::vector<std::string_view>& typed,
                                              const std::vector<std::string_view>& kept) {
  std::vector<std::pair<std::string_view, std::size_t>> by_text;  // (subtag, place)
  for (std::size_t i = 0; i < typed.size(); ++i) by_text.emplace_back(typed[i], i);
  std::sort(by_text.begin(), by_text.end());
  std::vector<std::pair<std::size_t, std::string_view>> missing;  // (first place, subtag)
  for (auto group = by_text.begin(); group != by_text.end();) {
    const auto next =
        std::find_if(group, by_text.end(), [&](const auto& entry) { return entry.first != group->first; });
    const auto [low, high] = std::equal_range(kept.begin(), kept.end(), group->first);
    if (group->first.size() > 1 && next - group > high - low) missing.emplace_back(group->second, group->first);
    group = next;
  }
  std::sort(missing.begin(), missing.end());
  std::vector<std::string_view> subtags;
  for (const auto& [place, subtag] : missing) subtags.push_back(subtag);
  return subtags;
}

// The subtag of `written` (the user's text, any case) that stands for `lost`, a subtag of ICU's
// writing: `lost` itself when the user wrote it. Else ICU's aliases replaced what was written
// ("posix" becomes "u-va-posix", "heploc" "alalc97", "sh" "sr-latn"), and of the written subtags
// that `actual` holds fewer times it is the first that `expected` keeps, else the one at the place
// of `lost` in `expected`, else the first.
std::string written_subtag(std::string_view written, std::string_view lost, std::string_view expected,
                           std::string_view actual) {
  const std::string lowered = lowercase(std::string(written));
  const auto typed = subtags_of(lowered);
  if (has_subtag(sorted_subtags_of(lowered), lost)) return std::string(lost);
  const auto missing = missing_subtags(typed, sorted_subtags_of(actual));
  if (missing.empty()) return std::string(lost);
  const auto wanted = sorted_subtags_of(expected);
  for (std::string_view subtag : missing) {
    if (has_subtag(wanted, subtag)) return std::string(subtag);
  }
  const auto in_order = subtags_of(expected);
  const auto at = static_cast<std::size_t>(std::find(in_order.begin(), in_order.end(), lost) - in_order.begin());
  if (at < typed.size() && std::find(missing.begin(), missing.end(), typed[at]) != missing.end()) {
    return std::string(typed[at]);
  }
  return std::string(missing.front());
}

// The language of the -t- extension of a well-formed identifier as written, lower case: the
// subtags after "-t-" up to a field key (a letter and a digit) or singleton.
std::string written_transformed_language(std::string_view written) {
  const std::string lowered = lowercase(std::string(written));
  const std::size_t start = lowered.find("-t-");
  if (start == std::string::npos) return {};
  std::string language;
  for (std::string_view subtag : subtags_of(std::string_view(lowered).substr(start + 3))) {
    const bool field_key = subtag.size() == 2 && std::isalpha(static_cast<unsigned char>(subtag[0])) &&
                           std::isdigit(static_cast<unsigned char>(subtag[1]));
    if (subtag.size() == 1 || field_key) break;
    if (!language.empty()) language.push_back('-');
    language += subtag;
  }
  return language;
}

// `expected` and `actual` are ICU's writing, lower case: what it should keep and what it kept.
std::string lost_subtag_error(std::string_view written, std::string_view expected, std::string_view actual) {
  return fmt::format("{}: ICU cannot keep its subtag \"{}\"", reason_text(LocaleSyntaxError::invalid_extension),
                     written_subtag(written, lost_subtag(expected, actual), expected, actual));
}

// One pass of ICU's canonicalisation of `text`, written as a tag; refusals name the subtags of
// `written`, the text the user gave. ICU canonicalises the language of a transformed-content
// extension apart from the locale, and there loses subtags it keeps in a locale of their own
// ("en-t-ru-petr1708" became "en-t-ru-petr", "ro-t-va-posix" lost its extension): such an
// extension is refused, naming the subtag, rather than changed. Aliases may lengthen the name
// ("sh" becomes "sr_Latn", "heploc" "alalc97"), so the canonical one is bounded too.
std::expected<CanonicalLocale, std::string> canonicalize_once(std::string_view text, std::string_view written) {
  auto locale = parse_locale(text);
  if (!locale) return std::unexpected(std::move(locale.error()));
  const std::string transformed = transformed_value(*locale);
  const std::string language = transformed_language(*locale);
  UErrorCode status = U_ZERO_ERROR;
  locale->canonicalize(status);
  if (failed(status) || locale->isBogus()) {
    if (auto capacity = check_transformed_capacity(transformed); !capacity) return std::unexpected(capacity.error());
    return std::unexpected(error_text(failed(status) ? status : U_ILLEGAL_ARGUMENT_ERROR));
  }
  if (auto capacity = check_name_capacity(*locale, written); !capacity) return std::unexpected(capacity.error());
  if (auto capacity = check_keyword_capacity(*locale, written); !capacity) return std::unexpected(capacity.error());
  if (!language.empty()) {
    auto alone = canonicalize_once(language, language);  // a language alone has no extension: one level
    const std::string expected = alone ? lowercase(std::move(alone->tag)) : lowercase(language);
    const std::string kept = transformed_language(*locale);
    if (!alone || expected != kept) {
      return std::unexpected(lost_subtag_error(written_transformed_language(written), expected, kept));
    }
  }
  auto tag = write_tag(*locale);
  if (!tag) return std::unexpected(std::move(tag.error()));
  return CanonicalLocale{std::move(*locale), std::move(*tag)};
}

// ICU canonicalises a transformed-content extension once, after its other aliases, sorting the
// fields before it replaces their value aliases: "en-t-d0-name-d0-digit" gives
// "en-t-d0-digit-d0-charname", whose fields sort the other way on the next pass. A pass over
// the fields' new values settles them and a third confirms it; a tag still changing after a
// fourth is refused.
constexpr int kMaxPasses = 4;

}  // namespace

std::expected<CanonicalLocale, std::string> canonicalize(std::string_view text) {
  auto canonical = canonicalize_once(text, text);
  // A text one pass leaves alone is settled; so is a plain locale, by ICU's own alias loop.
  if (!canonical || canonical->tag == text || is_plain(canonical->locale)) return canonical;
  int passes = 1;
  while (true) {
    auto again = canonicalize_once(canonical->tag, text);
    if (!again || again->tag == canonical->tag) return again;
    if (++passes == kMaxPasses) return std::unexpected(lost_subtag_error(text, canonical->tag, again->tag));
    canonical = std::move(again);
  }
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
