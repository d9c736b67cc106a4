#pragma once
// The manifest of a compiled artifact: for every active locale and public output, the compiled
// message that answers it, the arguments it takes and where its text came from.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace compiled_artifact {

// Text keys in ascending byte order, a key that is a prefix of another first; every pass over an
// artifact's maps runs in this order.
template <class Value>
using OrderedMap = std::map<std::string, Value, std::less<>>;
using TextMap = OrderedMap<std::string>;

// One place where a parameter is declared. Positions are UTF-8 byte offsets into the catalog's
// source; line and column are 1-based, the column counted in characters.
struct ParameterDeclarationMetadata {
  std::string path;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::optional<std::string> description;
  bool annotated = false;  // false for the record made for a variable used without a declaration
  friend bool operator==(const ParameterDeclarationMetadata&, const ParameterDeclarationMetadata&) = default;
};

struct ParameterMetadata {
  std::string type_name;  // "str", "int", "Slot", "Decimal", "datetime", or "scalar" when undeclared
  bool direct = false;    // contributed by the output's own definition, not only by a reference
  std::vector<ParameterDeclarationMetadata> declarations;
  friend bool operator==(const ParameterMetadata&, const ParameterMetadata&) = default;
};

struct ManifestEntry {
  std::string owner;
  std::string owner_source_locale;
  std::string definition_path;
  std::uint64_t definition_start = 0;
  std::uint64_t definition_end = 0;
  std::uint64_t definition_line = 1;
  std::uint64_t definition_column = 1;
  std::string bundle_locale;
  std::string internal_id;
  TextMap contract;                       // parameter name to type name
  OrderedMap<ParameterMetadata> interface;  // parameter name to its metadata
  std::string selected_layer;
  std::string selected_path;
  friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

// Locale to output identifier (a message's, or "message.attribute") to entry.
using Manifest = OrderedMap<OrderedMap<ManifestEntry>>;

}  // namespace compiled_artifact
