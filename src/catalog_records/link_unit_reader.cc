#include <utility>

#include "catalog_records/fluent_tree_json.h"
#include "catalog_records/json_lists.h"
#include "catalog_records/link_unit.h"
#include "fluent/parser.h"
#include "json/records.h"

namespace catalog_records {
namespace {

using json::Field;
using json::Reader;
using json::RecordShape;
using json::Result;

constexpr Field kUnitFields[] = {{"schema_version"}, {"compiler_version"}, {"revision"}, {"packages"}, {"catalogs"}};
constexpr RecordShape kUnitShape{"LinkUnit", kUnitFields};

// A linked catalog's path and package, like a request catalog's, become ownership metadata that
// must not be empty.
constexpr Field kCatalogFields[] = {{"path"},     {"package"},           {"locale"}, {"source_digest"},
                                    {"diagnostic_layout"}, {"missing_param_type"}, {"parsed"}};
constexpr RecordShape kCatalogShape{"LinkCatalog", kCatalogFields};

// How deep a unit's arrays and objects may nest. Above a pattern's elements stand ten levels
// (unit, catalogs, catalog, parsed, messages, message, attributes, attribute, pattern, elements);
// each level of Fluent nesting, which the tree reader bounds as the parser does, adds at most three
// (a placeable one, and its select five more down to the variants' elements, or three down to the
// arguments of a selector's call, which are at the variants' level; a call its reference, arguments
// and positional list); the innermost level holds at most three more (a named argument, its
// literal and the literal's slice). So every unit the writer makes reads back.
constexpr int kMaxUnitDepth = 10 + 3 * static_cast<int>(fluent::kMaxNesting) + 3;

constexpr Field kParsedFields[] = {{"digest"}, {"messages"}, {"terms"}};
constexpr RecordShape kParsedShape{"ParsedCatalog", kParsedFields, json::UnknownFields::skip};

// A map of tree nodes by identifier; a repeated key keeps its later node.
template <class Node, class Order, class ReadNode>
Result<void> read_node_map(Reader& reader, std::map<std::string, Node, Order>& out, ReadNode read_node) {
  return json::read_map(reader, [&](std::string id) -> Result<void> {
    auto node = read_node(reader);
    if (!node) return std::unexpected(std::move(node.error()));
    out.insert_or_assign(std::move(id), std::move(*node));
    return {};
  });
}

Result<void> read_parsed_catalog(Reader& reader, ParsedCatalog& parsed) {
  auto read = json::read_record(reader, kParsedShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_string(reader), parsed.digest);
      case 1: return read_node_map(reader, parsed.messages, read_message_json);
      default: return read_node_map(reader, parsed.terms, read_term_json);
    }
  });
  if (read) index_message_attributes(parsed);
  return read;
}

Result<LinkCatalog> read_link_catalog(Reader& reader) {
  LinkCatalog catalog;
  auto read = json::read_record(reader, kCatalogShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_non_empty_string(reader, kCatalogFields[0].name), catalog.path);
      case 1: return json::store(json::read_json_non_empty_string(reader, kCatalogFields[1].name), catalog.package);
      case 2: return json::store(json::read_json_string(reader), catalog.locale);
      case 3: return json::store(json::read_json_string(reader), catalog.source_digest);
      case 4: return json::store(json::read_json_string(reader), catalog.diagnostic_layout);
      case 5: return json::store(read_missing_param_policy(reader), catalog.missing_param_type);
      default: {
        auto parsed = std::make_shared<ParsedCatalog>();
        catalog.parsed = parsed;
        return read_parsed_catalog(reader, *parsed);
      }
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return catalog;
}

Result<LinkUnit> read_unit(Reader& reader) {
  LinkUnit unit;
  auto read = json::read_record(reader, kUnitShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_u32(reader), unit.schema_version);
      case 1: return json::store(json::read_json_string(reader), unit.compiler_version);
      case 2: return json::store(json::read_json_string(reader), unit.revision);
      case 3: return read_json_list(reader, unit.packages, read_package_spec);
      default: return read_json_list(reader, unit.catalogs, read_link_catalog);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return unit;
}

}  // namespace

json::Result<LinkUnit> read_link_unit(std::string_view text) {
  return json::read_document(text, read_unit, kMaxUnitDepth);
}

}  // namespace catalog_records
