/*
 * Turns JSON into a FormatRegistrySpec by descending through nested records: the registry reads
 * one map per kind, each map reads a profile per name, and each profile reads its enums and its
 * input record. A table of fields describes every record, and json::read_record hands back the
 * position of the field it met, so the callbacks choose a destination by number. Values land in
 * the struct being filled, and the first error is passed up through each level.
 */
#include <utility>

#include "json/records.h"
#include "format_registry/format_registry.h"
#include "format_registry/format_registry_json.h"

namespace format_registry {
namespace {

using json::Field;
using json::Presence;
using json::Reader;
using json::RecordShape;
using json::Result;

// read_format_registry uses a field's position here as the number of the map to fill, so this
// order must match the order in which for_each_kind visits the maps; swapping two entries would
// read one kind's profiles into another's map.
constexpr Field kRegistryFields[] = {
    {"number", Presence::optional},   {"percent", Presence::optional},       {"currency", Presence::optional},
    {"date", Presence::optional},     {"time", Presence::optional},          {"datetime", Presence::optional},
    {"relative_time", Presence::optional}, {"list", Presence::optional},     {"unit", Presence::optional}};
constexpr RecordShape kRegistryShape{"FormatRegistrySpec", kRegistryFields};

constexpr Field kNumberFields[] = {{"input", Presence::optional}};
constexpr RecordShape kNumberShape{"NumberProfile", kNumberFields};
constexpr Field kNumberInputFields[] = {{"notation", Presence::optional}};
constexpr RecordShape kNumberInputShape{"NumberInputProfile", kNumberInputFields};
constexpr Field kPercentFields[] = {{"input"}};
constexpr RecordShape kPercentShape{"PercentProfile", kPercentFields};
constexpr Field kPercentInputFields[] = {{"affix"}};
constexpr RecordShape kPercentInputShape{"PercentInputProfile", kPercentInputFields};
constexpr RecordShape kEmptyShape{"EmptyProfile", {}};
// A field's position is its number in read_profile: length is 0 and input is 1, so a new or moved
// entry needs the matching change there.
constexpr Field kDateFields[] = {{"length"}, {"input", Presence::optional}};
constexpr RecordShape kDateShape{"DateProfile", kDateFields};
constexpr Field kDateInputFields[] = {{"mode"}, {"two_digit_year_start", Presence::optional}};
constexpr RecordShape kDateInputShape{"DateInputProfile", kDateInputFields};
constexpr Field kTimeFields[] = {{"length"}, {"input", Presence::optional}};
constexpr RecordShape kTimeShape{"TimeProfile", kTimeFields};
constexpr Field kTimeInputFields[] = {{"mode"}};
constexpr RecordShape kTimeInputShape{"TimeInputProfile", kTimeInputFields};
constexpr Field kDateTimeFields[] = {{"length"}, {"time_zone_name"}, {"input", Presence::optional}};
constexpr RecordShape kDateTimeShape{"DateTimeProfile", kDateTimeFields};
constexpr Field kDateTimeInputFields[] = {{"mode"}, {"two_digit_year_start", Presence::optional}};
constexpr RecordShape kDateTimeInputShape{"DateTimeInputProfile", kDateTimeInputFields};
constexpr Field kRelativeTimeFields[] = {{"unit"}};
constexpr RecordShape kRelativeTimeShape{"RelativeTimeProfile", kRelativeTimeFields};
constexpr Field kListFields[] = {{"kind"}, {"length"}};
constexpr RecordShape kListShape{"ListProfile", kListFields};
constexpr Field kUnitFields[] = {{"width"}};
constexpr RecordShape kUnitShape{"UnitProfile", kUnitFields};

// The index of the matched text becomes the enum value by a plain cast, so EnumValues must list
// the texts in the order of the enumerators, counting from 0 without gaps.
template <class Enum>
Result<void> read_enum_into(Reader& reader, Enum& out) {
  auto index = json::read_enum(reader, EnumValues<Enum>::values);
  if (!index) return std::unexpected(std::move(index.error()));
  out = static_cast<Enum>(*index);
  return {};
}

// A value that may be null, meaning absent; otherwise read by `read`.
template <class T, class Read>
Result<void> read_nullable(Reader& reader, std::optional<T>& out, Read&& read) {
  auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == json::Kind::null) {
    out.reset();
    return json::read_json_null(reader);
  }
  // The value is read into a local first, so a failed read leaves the optional as it was.
  T value{};
  if (auto r = read(reader, value); !r) return r;
  out = std::move(value);
  return {};
}

// Takes every year that fits in 32 bits: 12000 is read without complaint here and turned down
// later by check_year_windows.
Result<void> read_year_start(Reader& reader, std::optional<std::int32_t>& out) {
  return read_nullable(reader, out, [](Reader& r, std::int32_t& value) -> Result<void> {
    auto year = json::read_json_i32(r);
    if (!year) return std::unexpected(std::move(year.error()));
    value = *year;
    return {};
  });
}

// The shape has a single field, so the callback ignores its number. When notation is missing,
// nothing is assigned and out keeps the value it came with.
Result<void> read_profile(Reader& reader, NumberInputProfile& out) {
  return json::read_record(reader, kNumberInputShape, [&](std::size_t) { return read_enum_into(reader, out.notation); });
}
Result<void> read_profile(Reader& reader, NumberProfile& out) {
  return json::read_record(reader, kNumberShape, [&](std::size_t) { return read_profile(reader, out.input); });
}
Result<void> read_profile(Reader& reader, PercentInputProfile& out) {
  return json::read_record(reader, kPercentInputShape, [&](std::size_t) { return read_enum_into(reader, out.affix); });
}
Result<void> read_profile(Reader& reader, PercentProfile& out) {
  return json::read_record(reader, kPercentShape, [&](std::size_t) { return read_profile(reader, out.input); });
}
Result<void> read_profile(Reader& reader, EmptyProfile&) {
  return json::read_record(reader, kEmptyShape, [](std::size_t) -> Result<void> { return {}; });
}
Result<void> read_profile(Reader& reader, DateInputProfile& out) {
  return json::read_record(reader, kDateInputShape, [&](std::size_t field) {
    return field == 0 ? read_enum_into(reader, out.mode) : read_year_start(reader, out.two_digit_year_start);
  });
}
Result<void> read_profile(Reader& reader, TimeInputProfile& out) {
  return json::read_record(reader, kTimeInputShape, [&](std::size_t) { return read_enum_into(reader, out.mode); });
}
Result<void> read_profile(Reader& reader, DateTimeInputProfile& out) {
  return json::read_record(reader, kDateTimeInputShape, [&](std::size_t field) {
    return field == 0 ? read_enum_into(reader, out.mode) : read_year_start(reader, out.two_digit_year_start);
  });
}

// The `input` of a date, time or date-time profile: null stands for no input record.
template <class Input>
Result<void> read_input(Reader& reader, std::optional<Input>& out) {
  // The read_profile overloads for the input records have to be declared above this template: they
  // live in the unnamed namespace, which argument-dependent lookup does not search, so only the
  // lookup at this point finds them.
  return read_nullable(reader, out, [](Reader& r, Input& value) { return read_profile(r, value); });
}

Result<void> read_profile(Reader& reader, DateProfile& out) {
  return json::read_record(reader, kDateShape, [&](std::size_t field) {
    return field == 0 ? read_enum_into(reader, out.length) : read_input(reader, out.input);
  });
}
Result<void> read_profile(Reader& reader, TimeProfile& out) {
  return json::read_record(reader, kTimeShape, [&](std::size_t field) {
    return field == 0 ? read_enum_into(reader, out.length) : read_input(reader, out.input);
  });
}
Result<void> read_profile(Reader& reader, DateTimeProfile& out) {
  return json::read_record(reader, kDateTimeShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return read_enum_into(reader, out.length);
      case 1: return read_enum_into(reader, out.time_zone_name);
      default: return read_input(reader, out.input);
    }
  });
}
Result<void> read_profile(Reader& reader, RelativeTimeProfile& out) {
  return json::read_record(reader, kRelativeTimeShape, [&](std::size_t) { return read_enum_into(reader, out.unit); });
}
Result<void> read_profile(Reader& reader, ListProfile& out) {
  return json::read_record(reader, kListShape, [&](std::size_t field) {
    return field == 0 ? read_enum_into(reader, out.kind) : read_enum_into(reader, out.length);
  });
}
Result<void> read_profile(Reader& reader, UnitProfile& out) {
  return json::read_record(reader, kUnitShape, [&](std::size_t) { return read_enum_into(reader, out.width); });
}

// One kind's map; a name given twice keeps its later profile.
template <class Profile>
Result<void> read_profile_map(Reader& reader, ProfileMap<Profile>& out) {
  return json::read_map(reader, [&](std::string name) -> Result<void> {
    // A fresh profile for each name: optional fields left out take the struct's defaults, and
    // nothing carries over from an earlier profile of the same name.
    Profile profile{};
    if (auto r = read_profile(reader, profile); !r) return r;
    // Storing only after a full read keeps a half-read profile out of the map.
    out.insert_or_assign(std::move(name), std::move(profile));
    return {};
  });
}

}  // namespace

json::Result<FormatRegistrySpec> read_format_registry(json::Reader& reader) {
  FormatRegistrySpec registry;
  auto read = json::read_record(reader, kRegistryShape, [&](std::size_t field) {
    Result<void> result;
    std::size_t index = 0;
    // The maps have different types, so a field number cannot index them; counting the visits
    // finds the right one. For date, field 3, the visits at index 0, 1 and 2 return true to go on,
    // and the visit at 3 reads the map, keeps its result and returns false to stop.
    for_each_kind(registry, [&](std::string_view, auto& map) {
      if (index++ != field) return true;
      result = read_profile_map(reader, map);
      return false;
    });
    return result;
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return registry;
}

json::Result<std::optional<FormatRegistrySpec>> next_format_registry_element(json::Reader& reader) {
  auto more = reader.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  // The end of the array is a success holding an empty optional, so a caller can tell it from a
  // read error and from a registry with no profiles.
  if (!*more) return std::optional<FormatRegistrySpec>();
  auto registry = read_format_registry(reader);
  if (!registry) return std::unexpected(std::move(registry.error()));
  return std::optional<FormatRegistrySpec>(std::move(*registry));
}

}  // namespace format_registry
