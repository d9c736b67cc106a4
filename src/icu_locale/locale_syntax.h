#pragma once
#include <expected>
#include <string_view>

namespace icu_locale {

// Why a text is not a Unicode BCP 47 locale identifier.
enum class LocaleSyntaxError { invalid_language, invalid_subtag, invalid_extension, duplicated_extension };

// The English reason shown in messages: "The given language subtag is invalid", "Invalid
// subtag", "Invalid extension" or "Duplicated extension".
std::string_view reason_text(LocaleSyntaxError error);

// Checks that `text` is a Unicode BCP 47 locale identifier (unicode_locale_id, "-" the only
// separator, any letter case): a language of 2-3 or 5-8 letters, an optional script and
// region, variants without repeats, then extensions, each singleton at most once: -u-
// attributes and keywords, -t- with an optional language and its fields, other singletons with
// subtags of 2-8 characters, and -x- last. ICU alone would also take "", "root", legacy tags
// and extended languages, which are not locale identifiers.
std::expected<void, LocaleSyntaxError> check_locale_syntax(std::string_view text);

}  // namespace icu_locale
