#include "catalog_runtime/output_lookup.h"

#include <fmt/format.h>

#include "unicode/debug_escape.h"

namespace catalog_runtime {

std::string output_identifier(std::string_view message_id, std::optional<std::string_view> attribute) {
  return attribute ? fmt::format("{}.{}", message_id, *attribute) : std::string(message_id);
}

std::expected<const nelvo_i18n::ManifestEntry*, I18nDiagnostic> find_output(const CatalogRuntime& runtime,
                                                                           std::string_view locale,
                                                                           std::string_view output) {
  const auto outputs = runtime.manifest.find(locale);
  if (outputs != runtime.manifest.end()) {
    const auto entry = outputs->second.find(output);
    if (entry != outputs->second.end()) return &entry->second;
  }
  return std::unexpected(nelvo_i18n::make_diagnostic(
      "I18N_OUTPUT_MISSING",
      fmt::format("no compiled output {} for {}", unicode::debug_quoted(output), unicode::debug_quoted(locale))));
}

}  // namespace catalog_runtime
