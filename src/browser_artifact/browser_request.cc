/*
 * Turns the request's JSON text into its two string lists, with the JSON record reader doing the
 * parsing and the key checks. Empty or repeated names pass here and are refused when outputs are
 * selected.
 */
#include "browser_artifact/browser_artifact.h"
#include "json/records.h"

namespace browser_artifact {
namespace {

// The order counts: the callback below takes field 0 as the outputs and the other as the messages.
constexpr json::Field kRequestFields[] = {{"outputs", json::Presence::optional}, {"messages", json::Presence::optional}};
constexpr json::RecordShape kRequestShape{"BrowserArtifactRequest", kRequestFields};

}  // namespace

json::Result<BrowserArtifactRequest> read_browser_artifact_request(std::string_view text) {
  return json::read_document(text, [](json::Reader& reader) -> json::Result<BrowserArtifactRequest> {
    BrowserArtifactRequest request;
    auto read = json::read_record(reader, kRequestShape, [&](std::size_t field) {
      return json::store(json::read_json_string_list(reader), field == 0 ? request.outputs : request.messages);
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return request;
  });
}

}  // namespace browser_artifact
