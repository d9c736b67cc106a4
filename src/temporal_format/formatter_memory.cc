#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/rbnf.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "temporal_format/memory_size.h"
#include "temporal_format/temporal_formatter.h"

namespace temporal_format {
namespace {

using Context = icu::DateFormatSymbols::DtContextType;
using Width = icu::DateFormatSymbols::DtWidthType;

// What no public call of ICU's shows, measured with the allocator's own count (glibc's mallinfo2)
// over locales of every calendar ICU has:
// a calendar cloned with its zone, 800 to 850 bytes;
constexpr std::size_t kCalendarBytes = 850;
// a decimal number format, 7.8 KiB, and some more once it has compiled its formatter;
constexpr std::size_t kDecimalFormatBytes = 9 << 10;
// the five faster ones ICU makes from a formatter's own decimal format for one to four digits,
// with what those a pattern uses compile once used (3 KiB each);
constexpr std::size_t kFastNumberFormatsBytes = 33 << 10;
// a rule-based number format (a calendar's numerals, as Hebrew's or Japanese years'): its rules
// parsed, 12.5 bytes a character of their text, and a decimal format for each rule that
// writes digits;
constexpr double kRuleTextBytes = 12.5;
constexpr std::size_t kRuleDecimalFormatBytes = 7'200;
// a zone formatter, made on the first zone written where none was adopted;
constexpr std::size_t kZoneFormatBytes = 4 << 10;
// the names without a getter: narrow am and pm, and ten day periods in each of six widths.
constexpr std::size_t kUnlistedNames = 2 + 6 * 10;
constexpr std::size_t kUnlistedArrays = 7;

// An array made by new[], its length before it. A name longer than the object holds is read
// in place from ICU's data, which the process maps once.
std::size_t names_bytes(const icu::UnicodeString* names, std::int32_t count) {
  if (names == nullptr || count <= 0) return 0;
  return allocated(sizeof(std::size_t) + static_cast<std::size_t>(count) * sizeof(icu::UnicodeString));
}

std::size_t symbols_bytes(const icu::DateFormatSymbols& symbols) {
  std::size_t size = allocated(sizeof(symbols)) + kUnlistedNames * sizeof(icu::UnicodeString) + kUnlistedArrays * 24;
  std::int32_t count = 0;
  const icu::UnicodeString* names = symbols.getEras(count);
  size += names_bytes(names, count);
  names = symbols.getEraNames(count);
  size += names_bytes(names, count);
  names = symbols.getNarrowEras(count);
  size += names_bytes(names, count);
  names = symbols.getAmPmStrings(count);
  size += names_bytes(names, count);
  for (const Context context : {icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::STANDALONE}) {
    // A short month or quarter is the abbreviated one: no array of its own.
    for (const Width width : {icu::DateFormatSymbols::ABBREVIATED, icu::DateFormatSymbols::WIDE,
                              icu::DateFormatSymbols::NARROW}) {
      names = symbols.getMonths(count, context, width);
      size += names_bytes(names, count);
      names = symbols.getQuarters(count, context, width);
      size += names_bytes(names, count);
    }
    for (const Width width : {icu::DateFormatSymbols::ABBREVIATED, icu::DateFormatSymbols::WIDE,
                              icu::DateFormatSymbols::NARROW, icu::DateFormatSymbols::SHORT}) {
      names = symbols.getWeekdays(count, context, width);
      size += names_bytes(names, count);
    }
  }
  // Cyclic calendars' year and zodiac names, kept once.
  names = symbols.getYearNames(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  size += names_bytes(names, count);
  names = symbols.getZodiacNames(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  size += names_bytes(names, count);
  return size;
}

// The rules that write digits with a decimal format of their own: "=#,##0=", "<0<", ">0.0>".
std::size_t digit_rules(const icu::UnicodeString& rules) {
  std::size_t count = 0;
  const std::int32_t length = rules.length();
  for (std::int32_t index = 0; index + 1 < length; ++index) {
    const char16_t token = rules[index];
    if ((token != u'=' && token != u'<' && token != u'>') || (rules[index + 1] != u'#' && rules[index + 1] != u'0')) {
      continue;
    }
    std::int32_t end = index + 1;
    while (end < length && std::u16string_view(u"#0,.").find(rules[end]) != std::u16string_view::npos) ++end;
    if (end < length && rules[end] == token) {
      ++count;
      index = end;
    }
  }
  return count;
}

std::size_t number_format_bytes(const icu::NumberFormat& format) {
  const auto* rule_based = dynamic_cast<const icu::RuleBasedNumberFormat*>(&format);
  if (rule_based == nullptr) return kDecimalFormatBytes;
  const icu::UnicodeString rules = rule_based->getRules();
  return static_cast<std::size_t>(kRuleTextBytes * rules.length()) + digit_rules(rules) * kRuleDecimalFormatBytes;
}

// The formatter's own number format, with the faster ones made from a decimal one, and those
// the calendar's numbering gives some fields instead (Hebrew numerals; Japanese years), made
// for this formatter alone.
std::size_t number_formats_bytes(const icu::SimpleDateFormat& formatter) {
  const icu::NumberFormat* own = formatter.getNumberFormat();
  if (own == nullptr) return 0;
  std::size_t size = number_format_bytes(*own);
  if (dynamic_cast<const icu::DecimalFormat*>(own) != nullptr) size += kFastNumberFormatsBytes;
  std::vector<const icu::NumberFormat*> counted{own};
  for (const char16_t letter : std::u16string_view(u"GyYuUrQqMLlwWdDFgEecaAbBhHkKmsS")) {
    const icu::NumberFormat* format = formatter.getNumberFormatForField(letter);
    if (format == nullptr || std::ranges::find(counted, format) != counted.end()) continue;
    counted.push_back(format);
    size += number_format_bytes(*format);
  }
  return size;
}

// A pattern letter of a zone field outside quoted text.
bool shows_zone(const icu::UnicodeString& pattern) {
  bool quoted = false;
  for (std::int32_t index = 0; index < pattern.length(); ++index) {
    const char16_t unit = pattern[index];
    if (unit == u'\'') quoted = !quoted;
    if (!quoted && std::u16string_view(u"zZOvVXx").find(unit) != std::u16string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::size_t allocated(std::size_t bytes) { return std::max<std::size_t>(32, (bytes + 8 + 15) & ~std::size_t{15}); }

std::size_t memory_outside(const icu::UnicodeString& text) {
  const auto* object = reinterpret_cast<const char*>(&text);
  const auto* buffer = reinterpret_cast<const char*>(text.getBuffer());
  if (buffer == nullptr || (buffer >= object && buffer < object + sizeof(text))) return 0;
  // ICU's buffer: a reference count, then the units, rounded up to 16 bytes.
  return allocated((sizeof(std::int32_t) + static_cast<std::size_t>(text.getCapacity()) * sizeof(char16_t) + 15) &
                   ~std::size_t{15});
}

std::size_t memory_outside(const icu::Locale& locale) {
  const std::string_view name = locale.getName();
  std::size_t size = 0;
  if (name.find('@') != std::string_view::npos) size += allocated(std::strlen(locale.getBaseName()) + 1);
  if (name.size() >= ULOC_FULLNAME_CAPACITY) size += allocated(name.size() + 1);
  return size;
}

std::size_t calendar_memory_size(const icu::Calendar&) { return kCalendarBytes; }

std::size_t formatter_memory_size(const icu::SimpleDateFormat& formatter) {
  icu::UnicodeString pattern;
  formatter.toPattern(pattern);
  std::size_t size = allocated(sizeof(formatter)) + memory_outside(pattern) +
                     memory_outside(formatter.getSmpFmtLocale()) + kCalendarBytes + number_formats_bytes(formatter);
  if (const icu::DateFormatSymbols* symbols = formatter.getDateFormatSymbols()) size += symbols_bytes(*symbols);
  if (shows_zone(pattern)) size += kZoneFormatBytes;
  return size;
}

}  // namespace temporal_format
