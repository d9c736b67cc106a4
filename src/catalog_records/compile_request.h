#pragma once
// The compile request: the one JSON document the catalog compiler takes, read strictly into
// records. What the values mean (schema version, locales, fallback targets) is checked by the
// compile itself, not here; only the names a compiled output's ownership is made of (catalog
// paths and layers, package names) must not be empty.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "json/reader.h"

namespace catalog_records {

// What a message variable without an @param type declaration yields.
enum class MissingParamPolicy : std::uint8_t { ignore, warning, error };
inline constexpr std::array<std::string_view, 3> kMissingParamPolicyNames = {"ignore", "warning", "error"};

// A string naming the policy, or a one-member object naming it with a null value.
json::Result<MissingParamPolicy> read_missing_param_policy(json::Reader& reader);
std::string_view missing_param_policy_name(MissingParamPolicy policy);

struct PackageSpec {
  std::string name;
  std::string source_locale;
  std::vector<std::string> exports;  // empty: the source-locale messages are exported implicitly
  friend bool operator==(const PackageSpec&, const PackageSpec&) = default;
};

struct CatalogSpec {
  std::string path;
  std::string package;
  std::string layer;
  std::int32_t precedence = 0;
  std::string locale;
  std::string source;
  MissingParamPolicy missing_param_type = MissingParamPolicy::warning;
  friend bool operator==(const CatalogSpec&, const CatalogSpec&) = default;
};

struct LinkUnitInput {
  std::string artifact_json;  // the complete text of a link unit
  std::string layer;
  std::int32_t precedence = 0;
  friend bool operator==(const LinkUnitInput&, const LinkUnitInput&) = default;
};

struct CompileRequest {
  std::uint32_t schema_version = 0;
  std::vector<std::string> active_locales;
  std::map<std::string, std::vector<std::string>> fallbacks;  // a repeated key keeps its later list
  std::vector<PackageSpec> packages;
  std::vector<CatalogSpec> catalogs;
  std::vector<LinkUnitInput> link_units;
  format_registry::FormatRegistrySpec formats;
  friend bool operator==(const CompileRequest&, const CompileRequest&) = default;
};

// Reads the whole text as one request: each record from an object (unknown and repeated keys
// refused, the first missing required field reported) or from an array of its fields in order
// (only a trailing run of optional fields may be left out); null is refused for every field, and
// an empty catalog path, package or layer, package name or link-unit layer; only white space may
// follow. The error's text() is what follows "invalid compile request: ".
json::Result<CompileRequest> read_compile_request(std::string_view text);

// The record readers the link-unit reader shares.
json::Result<PackageSpec> read_package_spec(json::Reader& reader);

}  // namespace catalog_records
