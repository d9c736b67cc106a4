/*
 * Appends a registry as nested JSON objects: kinds, then profile names, then the fields of each
 * profile, with an input record one level further down. Each level opens an ObjectWriter on the
 * string that its parent's member call returns, writes its members and closes before the parent
 * goes on. The overloads of write_fields choose the members by profile type. Validation hashes
 * this text, so a change in member order, spelling or null handling can change the revision of a
 * registry whose content is the same.
 */
#include "format_registry/format_registry.h"
#include "format_registry/format_registry_json.h"

namespace format_registry {
namespace {

using json::ObjectWriter;

template <class Enum>
void write_enum(ObjectWriter& object, std::string_view key, Enum value) {
  json::write_string(object.member(key), enum_text(value));
}

void write_year_start(ObjectWriter& object, const std::optional<std::int32_t>& year) {
  std::string& out = object.member("two_digit_year_start");
  // An absent year is still written, as null, which read_nullable turns back into an empty
  // optional.
  if (year) {
    json::write_integer(out, *year);
  } else {
    json::write_null(out);
  }
}

// The fields of each profile, written into its open object.
void write_fields(ObjectWriter& object, const NumberProfile& profile) {
  ObjectWriter input(object.member("input"));
  write_notation_json(input, profile.input.notation);
  input.close();
}
void write_fields(ObjectWriter& object, const PercentProfile& profile) {
  ObjectWriter input(object.member("input"));
  write_affix_json(input, profile.input.affix);
  input.close();
}
// Adds no members, so the profile comes out as an empty object.
void write_fields(ObjectWriter&, const EmptyProfile&) {}
void write_fields(ObjectWriter& object, const DateInputProfile& input) {
  write_enum(object, "mode", input.mode);
  write_year_start(object, input.two_digit_year_start);
}
void write_fields(ObjectWriter& object, const TimeInputProfile& input) { write_enum(object, "mode", input.mode); }
void write_fields(ObjectWriter& object, const DateTimeInputProfile& input) {
  write_enum(object, "mode", input.mode);
  write_year_start(object, input.two_digit_year_start);
}

template <class Input>
void write_input(ObjectWriter& object, const std::optional<Input>& input) {
  // Like read_input, this template must stand below the overloads for input records, which
  // argument-dependent lookup does not find in the unnamed namespace.
  std::string& out = object.member("input");
  if (!input) {
    json::write_null(out);
    return;
  }
  ObjectWriter record(out);
  write_fields(record, *input);
  record.close();
}

void write_fields(ObjectWriter& object, const DateProfile& profile) {
  write_enum(object, "length", profile.length);
  write_input(object, profile.input);
}
void write_fields(ObjectWriter& object, const TimeProfile& profile) {
  write_enum(object, "length", profile.length);
  write_input(object, profile.input);
}
void write_fields(ObjectWriter& object, const DateTimeProfile& profile) {
  write_enum(object, "length", profile.length);
  write_enum(object, "time_zone_name", profile.time_zone_name);
  write_input(object, profile.input);
}
void write_fields(ObjectWriter& object, const RelativeTimeProfile& profile) { write_enum(object, "unit", profile.unit); }
void write_fields(ObjectWriter& object, const ListProfile& profile) {
  write_enum(object, "kind", profile.kind);
  write_enum(object, "length", profile.length);
}
void write_fields(ObjectWriter& object, const UnitProfile& profile) { write_enum(object, "width", profile.width); }

}  // namespace

void write_format_registry_json(const FormatRegistrySpec& registry, std::string& out) {
  ObjectWriter kinds(out);
  for_each_kind(registry, [&](std::string_view key, const auto& map) {
    ObjectWriter profiles(kinds.member(key));
    for (const auto& [name, profile] : map) {
      // A number profile named plain with decimal notation comes out as
      // "plain":{"input":{"notation":"decimal"}} inside the number object.
      ObjectWriter record(profiles.member(name));
      write_fields(record, profile);
      record.close();
    }
    profiles.close();
    // Going on after every kind keeps an empty map in the text as an empty object.
    return true;
  });
  kinds.close();
}

void write_affix_json(json::ObjectWriter& object, PercentAffix affix) { write_enum(object, "affix", affix); }

void write_notation_json(json::ObjectWriter& object, NumberNotation notation) {
  write_enum(object, "notation", notation);
}

}  // namespace format_registry
