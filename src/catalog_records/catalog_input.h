#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "catalog_records/compile_request.h"
#include "catalog_records/parsed_catalog.h"

namespace catalog_records {

// One catalog taking part in a compile: a request catalog, or a catalog of a linked unit.
struct CatalogInput {
  std::string path;
  std::string package;
  std::string layer;
  std::string locale;
  // The authored source; for a linked catalog its diagnostic layout, which gives the same lines
  // and columns but none of the text.
  std::shared_ptr<const std::string> source;
  bool linked = false;
  std::int32_t precedence = 0;
  MissingParamPolicy missing_param_type = MissingParamPolicy::warning;
  SharedParsedCatalog parsed;
};

}  // namespace catalog_records
