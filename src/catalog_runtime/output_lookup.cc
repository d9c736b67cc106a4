/*
 * Turns a locale and an output name into the manifest entry, bundle and message that serve it.
 * route_outputs builds the whole table from the runtime's manifest and bundles, and find_output
 * later bisects runtime.routes by locale and looks the output up inside it. Routes hold pointers
 * into the runtime's manifest and bundles, so those must stay in place while a route is in use.
 */
#include "catalog_runtime/output_lookup.h"

#include <algorithm>
#include <fmt/format.h>

#include "unicode/debug_escape.h"

namespace catalog_runtime {

// An attribute counts when present, even if empty: "greeting" with "title" gives "greeting.title",
// and with an empty attribute "greeting.".
std::string output_identifier(std::string_view message_id, std::optional<std::string_view> attribute) {
  return attribute ? fmt::format("{}.{}", message_id, *attribute) : std::string(message_id);
}

std::expected<const OutputRoute*, I18nDiagnostic> find_output(const CatalogRuntime& runtime, std::string_view locale,
                                                              std::string_view output) {
  const auto outputs = std::ranges::lower_bound(runtime.routes, locale, {}, &OutputRoutes::value_type::first);
  // The bisection yields the first locale not below the one asked for, so equality must still be
  // checked: with "de" and "fr" loaded, "en" lands on "fr" and is refused.
  if (outputs != runtime.routes.end() && outputs->first == locale) {
    const auto route = outputs->second.find(output);
    if (route != outputs->second.end()) return &route->second;
  }
  return std::unexpected(i18n_common::make_diagnostic(
      "I18N_OUTPUT_MISSING",
      fmt::format("no compiled output {} for {}", unicode::debug_quoted(output), unicode::debug_quoted(locale))));
}

std::expected<OutputRoutes, I18nDiagnostic> route_outputs(const CatalogRuntime& runtime) {
  OutputRoutes routes;
  routes.reserve(runtime.manifest.size());
  for (const auto& [locale, outputs] : runtime.manifest) {  // in order, as a look-up bisects them
    auto& by_output = routes.emplace_back(locale, LocaleRoutes()).second;
    by_output.reserve(outputs.size());
    for (const auto& [output, entry] : outputs) {
      OutputRoute route{&entry};
      const auto bundle = runtime.bundles.find(entry.bundle_locale);
      if (bundle != runtime.bundles.end()) {
        route.bundle = &bundle->second;
        route.message = bundle->second.message(entry.internal_id);
      }
      // A bundle that was not found leaves the message null, so it fails here in the same way as
      // an absent message or one without a value. One bad entry discards the whole table.
      if (route.message == nullptr || !route.message->value) {
        return std::unexpected(i18n_common::make_diagnostic(
            "I18N_ARTIFACT_MANIFEST",
            fmt::format("manifest output {} for {} selects missing internal message {}", unicode::debug_quoted(output),
                        unicode::debug_quoted(locale), unicode::debug_quoted(entry.internal_id))));
      }
      by_output.try_emplace(std::string_view(output), route);
    }
  }
  return routes;
}

}  // namespace catalog_runtime
