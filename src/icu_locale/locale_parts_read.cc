#include "icu_locale/locale_parts_read.h"

#include <unicode/ucal.h>
#include <unicode/uenum.h>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "icu_locale/data_fallback.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_fold.h"

namespace icu_locale {
namespace {

// The keywords, under ICU's names, that our formatters' output depends on, sorted as ICU sorts a
// locale's keywords: calendar, currency (whose money separators ICU keeps for other currencies),
// hour cycle, numbering system, region override. ICU 72 writes the same without the others
// (first day, measurement, subdivision, currency format, zone, collation and break keys), and
// without private use, other extensions or -u- attributes.
constexpr std::array<std::string_view, 5> kKeptKeys = {"calendar", "currency", "hours", "numbers", "rg"};
// Dates read the region through the override the fold gives them (locale_fold.cc), after these.
constexpr std::array<std::string_view, 3> kDateKeys = {"calendar", "hours", "numbers"};
constexpr std::array<std::string_view, 1> kNumberKeys = {"numbers"};
constexpr std::array<std::string_view, 2> kMoneyKeys = {"currency", "numbers"};
constexpr std::array<std::string_view, 4> kHourCycles = {"h11", "h12", "h23", "h24"};

std::span<const std::string_view> keys_read(LocaleData data) {
  switch (data) {
    case LocaleData::plurals:
    case LocaleData::language:
      return {};
    case LocaleData::numbers:
      return kNumberKeys;
    case LocaleData::money:
      return kMoneyKeys;
    case LocaleData::dates:
      break;
  }
  return kDateKeys;
}

// ICU's calendar types: sorted, made once and never destroyed.
const std::vector<std::string>& calendar_types() {
  static const auto& types = *new std::vector<std::string>([] {
    std::vector<std::string> found;
    UErrorCode status = U_ZERO_ERROR;
    UEnumeration* values = ucal_getKeywordValuesForLocale("calendar", "", false, &status);
    while (const char* value = failed(status) ? nullptr : uenum_next(values, nullptr, &status)) {
      found.emplace_back(value);
    }
    uenum_close(values);
    std::ranges::sort(found);
    return found;
  }());
  return types;
}

bool is_alphanumeric(std::string_view text) {
  return std::ranges::all_of(
      text, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The value of `key` that ICU acts on as it acts on `value`, empty when it ignores `value` (as it
// ignores the keyword itself then), measured over every locale ICU has: a calendar or hour cycle
// it does not know; a currency that is not three letters or digits. A region override is read
// twice: the date pattern generator takes its first two letters for the region's hour cycle,
// and the region's other preferences take a whole value of a region and "zzzz" only.
std::string_view value_acted_on(std::string_view key, std::string_view value) {
  if (key == "calendar") return std::ranges::binary_search(calendar_types(), value) ? value : std::string_view();
  if (key == "hours") return std::ranges::find(kHourCycles, value) != kHourCycles.end() ? value : std::string_view();
  if (key == "currency") return value.size() == 3 && is_alphanumeric(value) ? value : std::string_view();
  if (key == "rg" && !(value.size() == 6 && value.ends_with("zzzz"))) return value.substr(0, 2);
  return value;
}

// `base` followed by those of the keywords of `name` (ICU's "key=value;key=value" after its
// "@") that `keys` names, each with the value `act_on(key, value)` gives, unless empty.
template <class ActOn>
std::string with_keywords(std::string_view base, std::string_view name, std::span<const std::string_view> keys,
                          ActOn&& act_on) {
  std::string out(base);
  const std::size_t at = name.find('@');
  if (at == std::string_view::npos || keys.empty()) return out;
  std::string_view rest = name.substr(at + 1);
  char separator = '@';
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view keyword = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t equals = std::min(keyword.find('='), keyword.size());
    const std::string_view key = keyword.substr(0, equals);
    if (std::ranges::find(keys, key) == keys.end()) continue;
    const std::string_view value = act_on(key, keyword.substr(std::min(equals + 1, keyword.size())));
    if (value.empty()) continue;
    out += separator;
    out += key;
    out += '=';
    out += value;
    separator = ';';
  }
  return out;
}

std::string_view as_written(std::string_view, std::string_view value) { return value; }

}  // namespace

std::string name_read_for(const icu::Locale& locale, LocaleData data) {
  if (data == LocaleData::plurals) {
    UErrorCode status = U_ZERO_ERROR;
    std::string carried = locale.getKeywordValue<std::string>(kPluralRulesKeyword, status);
    return carried.empty() || failed(status) ? plural_rules_name(locale.getBaseName()) : carried;
  }
  std::string name = with_keywords(locale.getBaseName(), locale.getName(), keys_read(data), as_written);
  if (data == LocaleData::dates) {
    UErrorCode status = U_ZERO_ERROR;
    const std::string region = locale.getKeywordValue<std::string>(kDateRegionKeyword, status);
    if (!region.empty() && !failed(status)) name.append(name.find('@') == std::string::npos ? "@" : ";").append("rg=").append(region);
  }
  return name;
}

icu::Locale locale_read_for(const icu::Locale& locale, LocaleData data) {
  return icu::Locale::createFromName(name_read_for(locale, data).c_str());
}

icu::Locale keep_what_formatters_read(const icu::Locale& locale) {
  return fold_onto_bundle(icu::Locale::createFromName(
      with_keywords(locale.getBaseName(), locale.getName(), kKeptKeys, value_acted_on).c_str()));
}

}  // namespace icu_locale
