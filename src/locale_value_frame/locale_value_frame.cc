#include "locale_value_frame/locale_value_frame.h"

#include <fmt/format.h>

#include <cstring>

#include "format_registry/format_profile_lookup.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/format_locale.h"
#include "locale_numbers/locale_data_cache.h"
#include "unicode/debug_escape.h"

namespace locale_value_frame {
namespace {

// A parsed locale holds its name, and its base name apart when it has keywords.
std::size_t locale_size(const icu::Locale& locale) {
  return sizeof(icu::Locale) + std::strlen(locale.getName()) + std::strlen(locale.getBaseName()) + 2;
}

// Shared by every thread: the cache locks itself, and the ICU objects it holds are only used
// through their const calls, which ICU makes safe from several threads at once. Each text takes
// about 500 bytes: 4 MiB keeps some 8,000, every locale ICU has in several spellings.
locale_numbers::LocaleDataCache<icu::Locale>& locales_by_text() {
  static auto& cache = *new locale_numbers::LocaleDataCache<icu::Locale>(
      "format locales by text", 4 << 20, locale_size);
  return cache;
}

// The locale this thread read last, beside the shared cache: a page formats many values in one
// locale, and the shared cache takes a lock and a map search on every call. Each thread has its
// own, so no lock guards it.
struct LastLocale {
  std::string text;
  std::shared_ptr<const icu::Locale> locale;
};

LastLocale& last_locale() {
  thread_local LastLocale last;
  return last;
}

}  // namespace

std::expected<void, I18nDiagnostic> check_room_to_load(std::string_view data_label, std::string_view profile_name) {
  if (!icu_locale::lacks_room_to_load(icu_locale::kFormatterDataRoom)) [[likely]] return {};
  return std::unexpected(
      format_registry::profile_construction_error(data_label, profile_name, icu_locale::load_too_deep_reason()));
}

std::expected<std::shared_ptr<const icu::Locale>, I18nDiagnostic> read_format_locale(std::string_view text) {
  LastLocale& last = last_locale();
  if (last.locale && last.text == text) return last.locale;
  auto shared = locales_by_text().find(text);
  if (!shared) {
    if (icu_locale::reaches_icu(text) && icu_locale::lacks_room_to_load(icu_locale::kLocaleTextRoom)) {
      return std::unexpected(i18n_common::make_diagnostic(
          "I18N_FORMAT_DATA", fmt::format("could not read format locale {}: {}", unicode::debug_quoted(text),
                                          icu_locale::load_too_deep_reason())));
    }
    auto locale = icu_locale::parse_format_locale(text);
    if (!locale) return std::unexpected(format_registry::format_locale_error(text, locale.error()));
    shared = locales_by_text().insert(text, std::make_shared<const icu::Locale>(std::move(*locale)));
  }
  last = {std::string(text), shared};
  return shared;
}

}  // namespace locale_value_frame
