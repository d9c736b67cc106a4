#pragma once
// The format-profile registry as JSON: the strict reader and the canonical writer, whose text
// the registry's revision digests.
#include <optional>
#include <string>

#include "json/reader.h"
#include "json/writer.h"
#include "format_registry/format_registry.h"

namespace format_registry {

// Reads one registry at the reader's position, from an object of kind maps (a missing kind is
// an empty map) or from an array of the nine maps in kind order; the profile records likewise
// from objects or arrays. Errors name the key and the fields or values expected, the record
// ("struct ListProfile with 2 elements") or the value wanted. A name given twice in one map
// keeps its later profile. Nothing is validated here: see validate_format_registry.
json::Result<FormatRegistrySpec> read_format_registry(json::Reader& reader);

// The array-form step of a record that holds a registry: the next element read as a registry,
// or nothing once the array has closed (the caller then keeps the empty registry).
json::Result<std::optional<FormatRegistrySpec>> next_format_registry_element(json::Reader& reader);

// Appends the canonical text: compact, all nine kinds in kind order, profiles in name order,
// every field in declaration order with null for an absent value.
void write_format_registry_json(const FormatRegistrySpec& registry, std::string& out);

// One member of an object being written: `affix` with "required" or "omit", and `notation`
// with "decimal" or "decimal_or_scientific".
void write_affix_json(json::ObjectWriter& object, PercentAffix affix);
void write_notation_json(json::ObjectWriter& object, NumberNotation notation);

}  // namespace format_registry
