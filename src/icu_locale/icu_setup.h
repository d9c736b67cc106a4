#pragma once
#include <unicode/unistr.h>
#include <unicode/utypes.h>

#include <cstddef>
#include <string>

// The rules every ICU-touching part of the i18n engine follows. ICU's default locale is process
// state the host owns (other code of the process shares the library): nothing of ours sets it, and
// every locale whose data ICU reads for us is first folded onto a bundle ICU has, or root
// (locale_fold.h), so that ICU never falls back to it and no answer depends on it.
namespace icu_locale {

// ICU reports warnings (U_USING_DEFAULT_WARNING, ...) with codes below zero: those are success.
inline bool failed(UErrorCode status) { return U_FAILURE(status); }

// ICU's name of an error code ("U_ILLEGAL_ARGUMENT_ERROR"), the library text of our messages.
std::string error_text(UErrorCode status);

std::string to_utf8(const icu::UnicodeString& text);

// The UTF-8 byte offset of the UTF-16 index `utf16_index` of `text` (clamped to its length; an
// index inside a surrogate pair counts the whole character before it).
std::size_t utf8_offset(const icu::UnicodeString& text, int32_t utf16_index);

}  // namespace icu_locale
