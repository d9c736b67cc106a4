#pragma once
#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace icu_locale {

// ICU holds a locale's name (language_Script_REGION_VARIANTS@keywords) in buffers of
// ULOC_FULLNAME_CAPACITY bytes, the closing NUL included. Its plural-rules and gender loaders copy
// the name without its keywords there with no length check, which glibc's fortify check ends with
// an abort; its resource, currency and likely-subtags lookups refuse a longer name, so no
// formatter could be built. The longest name ICU keeps, in characters.
inline constexpr std::size_t kMaxIcuNameLength = ULOC_FULLNAME_CAPACITY - 1;

// ICU sets a keyword's value through a buffer of ULOC_KEYWORDS_CAPACITY bytes and refuses a
// longer one; it sets the -t- extension's value so when it canonicalises it. The longest value
// ICU keeps, in characters.
inline constexpr std::size_t kMaxIcuKeywordValueLength = ULOC_KEYWORDS_CAPACITY - 1;

// ICU's date-time pattern generator, which every time formatter needs, reads the values of the
// -u-hc- and -u-rg- keywords into buffers of 8 bytes, the closing NUL not included, and fails on a
// longer value. The longest value it reads, in characters.
inline constexpr std::size_t kMaxIcuPatternKeywordValueLength = 8;

// Refuses, before ICU reads it, a well-formed identifier whose language, script, region and
// variants alone make ICU's name longer than ICU keeps: ICU's parser compares each variant with
// those before it, so a long run would cost it quadratic time. The refusal is the one
// check_name_capacity gives.
std::expected<void, std::string> check_written_name_capacity(std::string_view text);

// Refuses a locale whose ICU name is longer than ICU keeps. The message names a subtag of `text`,
// the identifier as the user wrote it: the first variant when the variants carry the name past the
// limit, else the first extension's singleton.
std::expected<void, std::string> check_name_capacity(const icu::Locale& locale, std::string_view text);

// Refuses a locale whose -u-hc- or -u-rg- value, as ICU holds it, is longer than ICU's date-time
// pattern generator reads. The message names the subtag of `text`, the identifier as the user
// wrote it, that carries the value past the limit. CLDR's values of these keywords ("h23",
// "uszzzz") are single subtags, which always fit: only a value of several subtags runs past.
std::expected<void, std::string> check_keyword_capacity(const icu::Locale& locale, std::string_view text);

// The refusal of a -t- extension whose value ICU cannot set, `value` as ICU holds it before
// canonicalisation; nothing when the value is short enough, so the failure lies elsewhere.
std::expected<void, std::string> check_transformed_capacity(std::string_view value);

}  // namespace icu_locale
