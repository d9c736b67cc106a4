#pragma once
#include <unicode/locid.h>

#include <expected>
#include <string>
#include <string_view>

namespace icu_locale {

// The locale a formatting or input-parsing operation is given, as ICU will use it: a text
// canonicalize refuses is refused with its reason, else it is parsed as written (no alias or
// likely-subtag rule), its calendar, numbering-system and hour-cycle
// keywords kept as formatter preferences. A numbering-system value that names no decimal system
// ICU knows (an unknown one, an algorithmic one like "roman", or "native", "traditio" and
// "finance", which ICU resolves per locale) is dropped, as Intl.NumberFormat drops it, so the
// locale's default applies. What no formatter reads is dropped, and the rest folded onto the bundle
// ICU reads for it (`keep_what_formatters_read`, locale_parts_read.h). The error is the reason
// text.
std::expected<icu::Locale, std::string> parse_format_locale(std::string_view text);

}  // namespace icu_locale
