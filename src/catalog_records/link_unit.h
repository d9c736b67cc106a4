#pragma once
// Package link units: the compiled, reusable form of a set of authored catalogs, as JSON. A unit
// carries each catalog's parse result instead of its source, and is sealed by a revision that
// anyone can recompute from the values read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_records/compile_request.h"
#include "catalog_records/parsed_catalog.h"
#include "i18n_common/diagnostic.h"
#include "json/reader.h"

namespace catalog_records {

inline constexpr std::string_view kLinkUnitCompilerVersion = "0.1.0";

struct LinkCatalog {
  std::string path;
  std::string package;
  std::string locale;
  std::string source_digest;
  std::string diagnostic_layout;
  MissingParamPolicy missing_param_type = MissingParamPolicy::warning;
  // Never null. Read from a unit's text, a parse of its own; collected after a compile, the parse
  // the compile's cache holds, shared rather than copied. Its slices share the catalog's source.
  std::shared_ptr<const ParsedCatalog> parsed;
};

struct LinkUnit {
  std::uint32_t schema_version = 1;
  std::string compiler_version{kLinkUnitCompilerVersion};
  std::string revision;
  std::vector<PackageSpec> packages;
  std::vector<LinkCatalog> catalogs;
};

// Compact JSON, keys in record order; a package always with its `exports`.
void write_package_spec_json(const PackageSpec& package, std::string& out);
void write_link_catalog_json(const LinkCatalog& catalog, std::string& out);
std::string write_link_unit_json(const LinkUnit& unit);
// Sets `unit.revision` to compute_link_unit_revision of its packages and catalogs and returns
// write_link_unit_json of it, writing each byte once: the revision is digested from the text as
// it is written.
std::string seal_link_unit_json(LinkUnit& unit);

// sha256_hex of ["0.1.0",packages,catalogs] as the unit writes them: covers every value of the
// packages and catalogs, not the unit's schema version, compiler version or revision.
std::string compute_link_unit_revision(const std::vector<PackageSpec>& packages,
                                       const std::vector<LinkCatalog>& catalogs);

// "I18N_LINK_UNIT_JSON" with the error's text and nothing else.
i18n_common::I18nDiagnostic link_unit_json_error(const json::Error& error);

// The source with every character replaced by one of the same UTF-8 length (LF and CR kept,
// other ASCII a space, longer ones U+00E9, U+20AC, U+10000), so lines and columns over it are
// those of the source while none of its text is kept. `source` must be valid UTF-8.
std::string diagnostic_layout(std::string_view source);

// Reads a whole unit: the unit, packages and link catalogs strictly (unknown and repeated keys
// refused, every field but a package's `exports` required, null refused, an empty package name
// and an empty catalog path or package refused), the parsed catalogs
// and trees leniently (unknown keys skipped). Its meaning (versions, revision, digests, keys)
// is not checked here. The error's text() is what follows "invalid compiled link unit: ".
json::Result<LinkUnit> read_link_unit(std::string_view text);

}  // namespace catalog_records
