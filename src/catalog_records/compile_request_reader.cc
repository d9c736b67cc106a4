/*
 * Reads the request from tables: each record has a list of its fields, and a callback that takes a
 * field's position and reads the value into the matching member. The position is the only tie
 * between a table and its switch, so both must change together. Record readers double as element
 * readers for the request's lists, and the first error ends the read and is passed up. A request
 * written as an array takes a separate path, because its last field is read by a step of the
 * registry reader.
 */
#include <utility>

#include "catalog_records/compile_request.h"
#include "catalog_records/json_lists.h"
#include "format_registry/format_registry_json.h"
#include "json/records.h"

namespace catalog_records {
namespace {

using json::Field;
using json::Presence;
using json::Reader;
using json::RecordShape;
using json::Result;

// The order matters three times: for the array form, for the switch in read_request, and for the
// positions 5 (`link_units`) and 6 (`formats`) used by its array loop. `fallbacks` may be missing
// from an object, but an array cannot skip it.
constexpr Field kRequestFields[] = {{"schema_version"}, {"active_locales"}, {"fallbacks", Presence::optional_in_object},
                                    {"packages"},       {"catalogs"},       {"link_units", Presence::optional},
                                    {"formats", Presence::optional}};
constexpr RecordShape kRequestShape{"CompileRequest", kRequestFields};

// Catalog paths, layers and package names become the ownership metadata of every compiled output,
// which a catalog refuses to load when any of it is empty; so they are refused as empty here,
// where the request can point at them, and not after a compile that could never load.
constexpr Field kPackageFields[] = {{"name"}, {"source_locale"}, {"exports", Presence::optional}};
constexpr RecordShape kPackageShape{"PackageSpec", kPackageFields};

// The optional field stands last, where an array may leave it out; the record then keeps the
// default policy, warning.
constexpr Field kCatalogFields[] = {{"path"},   {"package"}, {"layer"}, {"precedence"},
                                    {"locale"}, {"source"},  {"missing_param_type", Presence::optional}};
constexpr RecordShape kCatalogShape{"CatalogSpec", kCatalogFields};

constexpr Field kLinkUnitInputFields[] = {{"artifact_json"}, {"layer"}, {"precedence"}};
constexpr RecordShape kLinkUnitInputShape{"LinkUnitInput", kLinkUnitInputFields};

// Path, package and layer must not be empty, and the reader is given the field's name from the
// table for that check. Locale and source go through the plain string reader.
Result<CatalogSpec> read_catalog_spec(Reader& reader) {
  CatalogSpec spec;
  auto read = json::read_record(reader, kCatalogShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_non_empty_string(reader, kCatalogFields[0].name), spec.path);
      case 1: return json::store(json::read_json_non_empty_string(reader, kCatalogFields[1].name), spec.package);
      case 2: return json::store(json::read_json_non_empty_string(reader, kCatalogFields[2].name), spec.layer);
      case 3: return json::store(json::read_json_i32(reader), spec.precedence);
      case 4: return json::store(json::read_json_string(reader), spec.locale);
      case 5: return json::store(json::read_json_string(reader), spec.source);
      default: return json::store(read_missing_param_policy(reader), spec.missing_param_type);
    }
  });
  // The record is local, so a partly filled one is dropped with the error.
  if (!read) return std::unexpected(std::move(read.error()));
  return spec;
}

// The artifact is taken as a plain string; its own JSON is not parsed here.
Result<LinkUnitInput> read_link_unit_input(Reader& reader) {
  LinkUnitInput input;
  auto read = json::read_record(reader, kLinkUnitInputShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_string(reader), input.artifact_json);
      case 1: return json::store(json::read_json_non_empty_string(reader, kLinkUnitInputFields[1].name), input.layer);
      default: return json::store(json::read_json_i32(reader), input.precedence);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return input;
}

// The targets are read in full before the map is touched. With "de" given first as ["en"] and then
// as ["fr"], insert_or_assign leaves ["fr"]; a plain insert would keep the first list.
Result<void> read_fallbacks(Reader& reader, std::map<std::string, std::vector<std::string>>& out) {
  return json::read_map(reader, [&](std::string locale) -> Result<void> {
    auto targets = json::read_json_string_list(reader);
    if (!targets) return std::unexpected(std::move(targets.error()));
    out.insert_or_assign(std::move(locale), std::move(*targets));
    return {};
  });
}

Result<CompileRequest> read_request(Reader& reader) {
  CompileRequest request;
  // Shared by both forms, so a field is read the same way in each. The array path calls it only
  // for positions 0 to 5 and reads `formats` by itself.
  const auto read_field = [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_u32(reader), request.schema_version);
      case 1: return json::store(json::read_json_string_list(reader), request.active_locales);
      case 2: return read_fallbacks(reader, request.fallbacks);
      case 3: return read_json_list(reader, request.packages, read_package_spec);
      case 4: return read_json_list(reader, request.catalogs, read_catalog_spec);
      case 5: return read_json_list(reader, request.link_units, read_link_unit_input);
      default: return json::store(format_registry::read_format_registry(reader), request.formats);
    }
  };
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  // Every kind but an array goes to read_record, which leaves the report of an unsuitable kind to
  // it.
  if (*kind != json::Kind::array) {
    auto read = json::read_record(reader, kRequestShape, read_field);
    if (!read) return std::unexpected(std::move(read.error()));
    return request;
  }
  // The array form reads the fields before `formats` as a record would, then takes the registry
  // with the array step of the registry reader, which also notices the end of the array.
  if (auto open = reader.begin_array(); !open) return std::unexpected(std::move(open.error()));
  constexpr std::size_t kFormatsField = 6;
  for (std::size_t field = 0; field < kFormatsField; ++field) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    // An array ending at position 5 has all its required fields, so the request is returned with
    // no link units and default formats. An array of two values ends when `field` is 2 and gives a
    // length error that carries that 2.
    if (!*more) {
      if (field >= 5) return request;
      return std::unexpected(json::invalid_length_error(reader, reader.offset() - 1, field,
                                                        json::length_expectation(kRequestShape)));
    }
    if (auto value = read_field(field); !value) return std::unexpected(std::move(value.error()));
  }
  auto formats = format_registry::next_format_registry_element(reader);
  if (!formats) return std::unexpected(std::move(formats.error()));
  // No value means that the array ended after `link_units`, so `formats` keeps its default.
  if (!*formats) return request;
  request.formats = std::move(**formats);
  // The array must close after `formats`; an eighth element is refused.
  auto more = reader.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  if (*more) return std::unexpected(reader.error_here("trailing characters"));
  return request;
}

}  // namespace

// The index into the name list becomes the enum value, so the names and the enumerators must keep
// the same order: "warning" is at index 1, the value of MissingParamPolicy::warning.
Result<MissingParamPolicy> read_missing_param_policy(Reader& reader) {
  auto index = json::read_enum(reader, kMissingParamPolicyNames);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<MissingParamPolicy>(*index);
}

// The reverse lookup, with no range check: the policy must be one of the declared enumerators.
std::string_view missing_param_policy_name(MissingParamPolicy policy) {
  return kMissingParamPolicyNames[static_cast<std::size_t>(policy)];
}

// Only the name is held to be non-empty here. When `exports` is left out, its list stays empty.
Result<PackageSpec> read_package_spec(Reader& reader) {
  PackageSpec package;
  auto read = json::read_record(reader, kPackageShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_non_empty_string(reader, kPackageFields[0].name), package.name);
      case 1: return json::store(json::read_json_string(reader), package.source_locale);
      default: return json::store(json::read_json_string_list(reader), package.exports);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return package;
}

// read_request reads just the one value; the document as a whole, with whatever follows that
// value, is handled by read_document.
json::Result<CompileRequest> read_compile_request(std::string_view text) {
  return json::read_document(text, read_request);
}

}  // namespace catalog_records
