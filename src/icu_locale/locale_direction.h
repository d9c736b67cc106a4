#pragma once
#include <unicode/locid.h>

#include <optional>
#include <string_view>

namespace icu_locale {

enum class TextDirection { ltr, rtl };

// "ltr" or "rtl".
std::string_view direction_name(TextDirection direction);

// The writing direction of an ISO 15924 script code ("Arab"), or nothing for a code in neither
// list (Zyyy, Zinh, Zzzz, Brai, private use, unknown codes).
std::optional<TextDirection> script_direction(std::string_view script);

// The direction of a canonical locale, from the first script found: its own script subtag;
// else, for a language other than und, the likely script of (language, region) and then of the
// language; else the likely script of the region. Nothing when no script is found or the
// script has no known direction. The likely scripts are read straight from ICU's
// likely-subtags data: ICU's addLikelySubtags would always find one through "und".
std::optional<TextDirection> locale_direction(const icu::Locale& canonical);

}  // namespace icu_locale
