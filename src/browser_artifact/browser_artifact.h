#pragma once
// What a web page needs of a compiled catalog: the browser artifact (the bundles that hold
// exactly the requested messages and what they reference, with each output's contract) and the
// browser parser artifact (a locale's number and percent input data for the catalog's
// profiles). Both are JSON texts sealed by a revision of their own content.
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compiled_artifact/manifest.h"
#include "fluent/bundle.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"
#include "json/reader.h"

namespace browser_artifact {

using i18n_common::I18nDiagnostic;

// The browser runtime the artifact is cut for.
inline constexpr std::string_view kBrowserRuntime = "@fluent/bundle@0.19.1";

// What the browser artifact reads of a loaded catalog; borrowed for the call.
struct CatalogView {
  std::string_view revision;
  std::string_view formats_revision;
  const compiled_artifact::Manifest& manifest;     // locale -> output id -> entry
  // bundle locale -> checked linked Fluent text
  const compiled_artifact::OrderedMap<std::shared_ptr<const std::string>>& artifacts;
  // bundle locale -> the bundle loaded from that text
  const compiled_artifact::OrderedMap<fluent::Bundle>& bundles;
};

struct BrowserArtifactRequest {
  std::vector<std::string> outputs;
  std::vector<std::string> messages;
  friend bool operator==(const BrowserArtifactRequest&, const BrowserArtifactRequest&) = default;
};

// One JSON value (white space around it allowed): an object with the optional keys "outputs"
// and "messages" (unknown and repeated keys refused), or an array of at most two string arrays
// read as outputs then messages.
json::Result<BrowserArtifactRequest> read_browser_artifact_request(std::string_view text);

// The artifact for `locale` (a manifest key, byte for byte) and the request, or the first
// failure (the request, the locale, the outputs, the messages, the bundle texts).
std::expected<std::string, I18nDiagnostic> build_browser_artifact(const CatalogView& catalog, std::string_view locale,
                                                                  std::string_view request_json);

// The number and percent input data of `locale` (any valid locale, written back as given) for
// every number and percent profile of the registry.
std::expected<std::string, I18nDiagnostic> build_browser_parser_artifact(
    const format_registry::FormatRegistrySpec& formats, std::string_view formats_revision, std::string_view locale);

}  // namespace browser_artifact
