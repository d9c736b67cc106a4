#pragma once
// The format-profile registry: named formatting profiles of a message catalog, nine kinds, each
// an ordered map from profile name to profile. Defaults are stored when a registry is read, so
// only the `input` of date, time and date-time profiles and the `two_digit_year_start` of date
// and date-time input records can be absent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace format_registry {

enum class NumberNotation : std::uint8_t { decimal, decimal_or_scientific };
enum class PercentAffix : std::uint8_t { required, omit };
enum class TemporalLength : std::uint8_t { short_, medium, long_ };
enum class TimeZoneNameStyle : std::uint8_t { none, short_, long_ };
enum class TemporalInputMode : std::uint8_t { strict_text, segments };
enum class RelativeTimeUnit : std::uint8_t { day };
enum class ListKind : std::uint8_t { and_, or_ };
enum class ListLength : std::uint8_t { wide, short_, narrow };
enum class UnitWidth : std::uint8_t { long_, short_, narrow };

// The JSON strings of each enum, in declaration order (the order error messages list them).
template <class Enum>
struct EnumValues;
template <>
struct EnumValues<NumberNotation> {
  static constexpr std::array<std::string_view, 2> values = {"decimal", "decimal_or_scientific"};
};
template <>
struct EnumValues<PercentAffix> {
  static constexpr std::array<std::string_view, 2> values = {"required", "omit"};
};
template <>
struct EnumValues<TemporalLength> {
  static constexpr std::array<std::string_view, 3> values = {"short", "medium", "long"};
};
template <>
struct EnumValues<TimeZoneNameStyle> {
  static constexpr std::array<std::string_view, 3> values = {"none", "short", "long"};
};
template <>
struct EnumValues<TemporalInputMode> {
  static constexpr std::array<std::string_view, 2> values = {"strict_text", "segments"};
};
template <>
struct EnumValues<RelativeTimeUnit> {
  static constexpr std::array<std::string_view, 1> values = {"day"};
};
template <>
struct EnumValues<ListKind> {
  static constexpr std::array<std::string_view, 2> values = {"and", "or"};
};
template <>
struct EnumValues<ListLength> {
  static constexpr std::array<std::string_view, 3> values = {"wide", "short", "narrow"};
};
template <>
struct EnumValues<UnitWidth> {
  static constexpr std::array<std::string_view, 3> values = {"long", "short", "narrow"};
};

template <class Enum>
constexpr std::string_view enum_text(Enum value) {
  return EnumValues<Enum>::values[static_cast<std::size_t>(value)];
}

struct NumberInputProfile {
  NumberNotation notation = NumberNotation::decimal;
  friend bool operator==(const NumberInputProfile&, const NumberInputProfile&) = default;
};
struct NumberProfile {
  NumberInputProfile input;
  friend bool operator==(const NumberProfile&, const NumberProfile&) = default;
};
struct PercentInputProfile {
  PercentAffix affix = PercentAffix::required;
  friend bool operator==(const PercentInputProfile&, const PercentInputProfile&) = default;
};
struct PercentProfile {
  PercentInputProfile input;
  friend bool operator==(const PercentProfile&, const PercentProfile&) = default;
};
// A currency profile carries no options: it only makes its name known.
struct EmptyProfile {
  friend bool operator==(const EmptyProfile&, const EmptyProfile&) = default;
};
struct DateInputProfile {
  TemporalInputMode mode = TemporalInputMode::strict_text;
  std::optional<std::int32_t> two_digit_year_start;
  friend bool operator==(const DateInputProfile&, const DateInputProfile&) = default;
};
struct DateProfile {
  TemporalLength length = TemporalLength::short_;
  std::optional<DateInputProfile> input;
  friend bool operator==(const DateProfile&, const DateProfile&) = default;
};
struct TimeInputProfile {
  TemporalInputMode mode = TemporalInputMode::strict_text;
  friend bool operator==(const TimeInputProfile&, const TimeInputProfile&) = default;
};
struct TimeProfile {
  TemporalLength length = TemporalLength::short_;
  std::optional<TimeInputProfile> input;
  friend bool operator==(const TimeProfile&, const TimeProfile&) = default;
};
struct DateTimeInputProfile {
  TemporalInputMode mode = TemporalInputMode::strict_text;
  std::optional<std::int32_t> two_digit_year_start;
  friend bool operator==(const DateTimeInputProfile&, const DateTimeInputProfile&) = default;
};
struct DateTimeProfile {
  TemporalLength length = TemporalLength::short_;
  TimeZoneNameStyle time_zone_name = TimeZoneNameStyle::none;
  std::optional<DateTimeInputProfile> input;
  friend bool operator==(const DateTimeProfile&, const DateTimeProfile&) = default;
};
struct RelativeTimeProfile {
  RelativeTimeUnit unit = RelativeTimeUnit::day;
  friend bool operator==(const RelativeTimeProfile&, const RelativeTimeProfile&) = default;
};
struct ListProfile {
  ListKind kind = ListKind::and_;
  ListLength length = ListLength::wide;
  friend bool operator==(const ListProfile&, const ListProfile&) = default;
};
struct UnitProfile {
  UnitWidth width = UnitWidth::long_;
  friend bool operator==(const UnitProfile&, const UnitProfile&) = default;
};

// Profile name to profile, in ascending byte order of the names.
template <class Profile>
using ProfileMap = std::map<std::string, Profile, std::less<>>;

// The nine kinds, in the fixed order of the JSON keys, the array form, validation and the
// canonical text.
inline constexpr std::array<std::string_view, 9> kFormatKindKeys = {
    "number", "percent", "currency", "date", "time", "datetime", "relative_time", "list", "unit"};

struct FormatRegistrySpec {
  ProfileMap<NumberProfile> number;
  ProfileMap<PercentProfile> percent;
  ProfileMap<EmptyProfile> currency;
  ProfileMap<DateProfile> date;
  ProfileMap<TimeProfile> time;
  ProfileMap<DateTimeProfile> datetime;
  ProfileMap<RelativeTimeProfile> relative_time;
  ProfileMap<ListProfile> list;
  ProfileMap<UnitProfile> unit;
  friend bool operator==(const FormatRegistrySpec&, const FormatRegistrySpec&) = default;
};

// Calls `visit(kind_key, map)` for the nine maps in kind order; stops at the first call that
// returns false and returns false then.
template <class Registry, class Visit>
bool for_each_kind(Registry& registry, Visit&& visit) {
  return visit(kFormatKindKeys[0], registry.number) && visit(kFormatKindKeys[1], registry.percent) &&
         visit(kFormatKindKeys[2], registry.currency) && visit(kFormatKindKeys[3], registry.date) &&
         visit(kFormatKindKeys[4], registry.time) && visit(kFormatKindKeys[5], registry.datetime) &&
         visit(kFormatKindKeys[6], registry.relative_time) && visit(kFormatKindKeys[7], registry.list) &&
         visit(kFormatKindKeys[8], registry.unit);
}

}  // namespace format_registry
