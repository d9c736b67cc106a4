// format_list: ICU's list patterns of the profile's kind and length, the items as given.
#include <unicode/listformatter.h>

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "icu_locale/data_load_room.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "locale_value_frame/locale_value_frame.h"
#include "format_registry/format_profile_lookup.h"
#include "locale_numbers/locale_data_cache.h"
#include "value_format/value_format.h"

namespace value_format {
namespace {

constexpr std::string_view kKind = "list";

constexpr std::size_t kMaxListBytes = INT32_MAX / 4;

constexpr UListFormatterType kIcuKinds[] = {ULISTFMT_TYPE_AND, ULISTFMT_TYPE_OR};
constexpr UListFormatterWidth kIcuWidths[] = {ULISTFMT_WIDTH_WIDE, ULISTFMT_WIDTH_SHORT, ULISTFMT_WIDTH_NARROW};

// ICU's ListFormatter cannot be copied; the cache keeps it behind a pointer.
struct ListPatterns {
  std::unique_ptr<icu::ListFormatter> formatter;
};

std::expected<ListPatterns, std::string> build_list_patterns(const icu::Locale& locale,
                                                             const format_registry::ListProfile& profile) {
  if (auto room = icu_locale::room_to_load(icu_locale::kFormatterDataRoom); !room) return std::unexpected(room.error());
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(
      locale, kIcuKinds[static_cast<int>(profile.kind)], kIcuWidths[static_cast<int>(profile.length)], status));
  if (icu_locale::failed(status) || formatter == nullptr) return std::unexpected(icu_locale::error_text(status));
  return ListPatterns{std::move(formatter)};
}

// What ICU's list formatter holds of its own: its patterns live in ICU's table of every
// locale's, which it shares. Measured at most 256 bytes over every locale ICU has.
std::size_t memory_size(const ListPatterns&) { return sizeof(ListPatterns) + 512; }

// Shared by every thread: the cache locks itself, and the ICU objects it holds are only used
// through their const calls, which ICU makes safe from several threads at once. An entry takes
// under 1 KiB: 4 MiB keeps every locale ICU has in every kind and length.
locale_numbers::LocaleDataCache<ListPatterns>& list_pattern_cache() {
  static auto& cache = *new locale_numbers::LocaleDataCache<ListPatterns>("list patterns", 4 << 20, memory_size);
  return cache;
}

}  // namespace

FormatResult format_list(const FormatRegistrySpec& registry, ValueCall call, std::span<const std::string_view> items) {
  return locale_value_frame::run_locale_value(
      kKind, registry.list, call.profile, call.locale, locale_value_frame::no_argument_check,
      [&](const format_registry::ListProfile& profile, const icu::Locale& locale) -> FormatResult {
        // ICU keeps the patterns of each locale name it is given for as long as the process runs:
        // it is given the bundles' name alone, all list patterns read.
        using icu_locale::LocaleData;
        const std::string key = fmt::format("{}\x1f{}\x1f{}", icu_locale::name_read_for(locale, LocaleData::language),
                                            static_cast<int>(profile.kind), static_cast<int>(profile.length));
        const auto patterns = list_pattern_cache().get(key, [&] {
          return build_list_patterns(icu_locale::locale_read_for(locale, LocaleData::language), profile);
        });
        if (!patterns) return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, patterns.error()));
        std::vector<icu::UnicodeString> texts;
        texts.reserve(items.size());
        std::size_t total = 0;
        for (const std::string_view item : items) {
          // ICU strings hold at most 2^31 - 1 units.
          total += item.size();
          if (total > kMaxListBytes) {
            return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, "U_INDEX_OUTOFBOUNDS_ERROR"));
          }
          texts.push_back(icu::UnicodeString::fromUTF8(icu::StringPiece(item.data(), static_cast<int32_t>(item.size()))));
        }
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeString joined;
        (*patterns)->formatter->format(texts.data(), static_cast<int32_t>(texts.size()), joined, status);
        if (icu_locale::failed(status)) {
          return std::unexpected(format_registry::profile_construction_error(kKind, call.profile, icu_locale::error_text(status)));
        }
        return icu_locale::to_utf8(joined);
      });
}

}  // namespace value_format
