#pragma once
// What the pattern and selector lowerings share, private to this library.
#include <string>
#include <string_view>

#include "catalog_lowering/pattern_lowering.h"
#include "catalog_source/catalog_source.h"

namespace catalog_lowering::detail {

inline catalog_source::CatalogText catalog_text(const LoweringContext& context) {
  return catalog_source::CatalogText::of(context.catalogs[context.catalog]);
}

// A diagnostic at `span` of the context's catalog, with the identifier of the output lowered.
i18n_common::I18nDiagnostic located_diagnostic(std::string_view code, std::string message,
                                              const LoweringContext& context, catalog_source::SourceSpan span);

// The type of `name` in the context's parameter types, or nothing.
const std::string* parameter_type(const LoweringContext& context, std::string_view name);

}  // namespace catalog_lowering::detail
