/*
 * Turns converted arguments into calls of the value formatters. The bodies pick arguments by
 * index, in the method's parameter order. Integers come out of the conversion as long long and are
 * narrowed to the field they fill, and the date and time bodies assemble them into one
 * IsoDateTime. The formatter's text or diagnostic is returned unchanged.
 */
#include "bindings/i18n/compiled_catalog_value_methods.h"

#include "locale_numbers/number_format.h"
#include "value_format/value_format.h"

namespace bindings {
namespace {

using Result = std::expected<std::string, i18n_common::I18nDiagnostic>;

// Every value method takes the locale and the profile first.
value_format::ValueCall call_of(const ConvertedArguments& arguments) { return {arguments.text(0), arguments.text(1)}; }

// The converter has already checked each integer against its parameter's width.
template <class T>
T field(const ConvertedArguments& arguments, std::size_t index) {
  // The cast keeps the value only if T is as wide as the conversion listed for that index: 300 let
  // through by an i32 conversion would become 44 in a std::uint8_t.
  return static_cast<T>(arguments.integer(index));
}

// Reads year, month and day from three neighbouring indexes and leaves the time fields as the
// struct starts them.
value_format::IsoDateTime date_at(const ConvertedArguments& arguments, std::size_t first) {
  value_format::IsoDateTime value;
  value.year = field<std::int32_t>(arguments, first);
  value.month = field<std::uint8_t>(arguments, first + 1);
  value.day = field<std::uint8_t>(arguments, first + 2);
  return value;
}

// Writes the four time fields and nothing else, so a date already in `value` survives.
void set_time_at(value_format::IsoDateTime& value, const ConvertedArguments& arguments, std::size_t first) {
  value.hour = field<std::uint8_t>(arguments, first);
  value.minute = field<std::uint8_t>(arguments, first + 1);
  value.second = field<std::uint8_t>(arguments, first + 2);
  value.nanosecond = field<std::uint32_t>(arguments, first + 3);
}

}  // namespace

Result format_number_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  // This formatter takes the number part of the registry and the plain texts, not a ValueCall.
  return locale_numbers::format_number_value(registry.number, arguments.text(0), arguments.text(1), arguments.text(2));
}

Result format_percent_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return value_format::format_percent(registry, call_of(arguments), arguments.text(2));
}

Result format_currency_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return value_format::format_currency(registry, call_of(arguments), arguments.text(2), arguments.text(3));
}

Result format_list_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  // The list is a span over texts held by `arguments`, so it is valid only as long as they are.
  return value_format::format_list(registry, call_of(arguments), arguments.texts(2));
}

Result format_unit_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return value_format::format_unit(registry, call_of(arguments), arguments.text(2), arguments.text(3));
}

Result format_relative_time_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return value_format::format_relative_time(registry, call_of(arguments), arguments.text(2), arguments.text(3));
}

Result format_date_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  return value_format::format_date(registry, call_of(arguments), date_at(arguments, 2));
}

Result format_time_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  value_format::IsoDateTime value;
  // The hour follows the profile directly; the date fields are not set for a time alone.
  set_time_at(value, arguments, 2);
  return value_format::format_time(registry, call_of(arguments), value);
}

Result format_datetime_body(const format_registry::FormatRegistrySpec& registry, const ConvertedArguments& arguments) {
  value_format::IsoDateTime value = date_at(arguments, 2);
  set_time_at(value, arguments, 5);
  // The date takes 2 to 4, the time 5 to 8 and the zone 9 to 11, twelve arguments in all. The
  // epoch seconds stay 64 bits wide, while the offset is narrowed to 32.
  const value_format::ZoneAt zone{arguments.text(9), field<std::int32_t>(arguments, 10), arguments.integer(11)};
  return value_format::format_datetime(registry, call_of(arguments), value, zone);
}

}  // namespace bindings
