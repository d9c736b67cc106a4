#pragma once
// The first step of every message call: which compiled output is asked for, and its entry.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "catalog_runtime/catalog_runtime.h"

namespace catalog_runtime {

// The message's identifier, or "{message_id}.{attribute}".
std::string output_identifier(std::string_view message_id, std::optional<std::string_view> attribute);

// The route of `output` under `locale`, both matched byte for byte (no canonicalisation);
// I18N_OUTPUT_MISSING otherwise.
std::expected<const OutputRoute*, I18nDiagnostic> find_output(const CatalogRuntime& runtime, std::string_view locale,
                                                              std::string_view output);

// The routes of every manifest entry, for a runtime whose manifest and bundles are complete.
// The first entry, in manifest order, whose internal id names no message with a value in its
// bundle is I18N_ARTIFACT_MANIFEST: a route is never without its message.
std::expected<OutputRoutes, I18nDiagnostic> route_outputs(const CatalogRuntime& runtime);

}  // namespace catalog_runtime
