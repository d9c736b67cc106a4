#pragma once
#include <unicode/locid.h>

#include <expected>
#include <string>
#include <string_view>

namespace icu_locale {

// The locale a formatting or input-parsing operation is given, as ICU will use it: a text
// canonicalize refuses is refused with its reason, else it is parsed as written (no alias or
// likely-subtag rule), its calendar, numbering-system and hour-cycle
// keywords kept as formatter preferences. A numbering system ICU does not know as a decimal
// one (unknown, or algorithmic like "roman") is dropped, so the locale's default applies:
// ICU would otherwise refuse to build any formatter. What no formatter reads is dropped
// (`keep_what_formatters_read`). The error is the reason text.
std::expected<icu::Locale, std::string> parse_format_locale(std::string_view text);

}  // namespace icu_locale
