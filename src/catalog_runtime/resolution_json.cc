/*
 * Writes a resolution as one JSON object, led either by its text or by an array of rich segments.
 * Both writers append to a single string and share write_selection_members, which keeps the
 * remaining members the same in the two forms. Nested writers must be closed from the inside out
 * before the enclosing one continues.
 */
#include "catalog_runtime/message_resolution.h"
#include "json/writer.h"

namespace catalog_runtime {
namespace {

// Every member of a resolution after its text.
void write_selection_members(json::ObjectWriter& object, const MessageResolution& resolution) {
  json::write_string(object.member("requested_locale"), resolution.requested_locale);
  json::write_string(object.member("selected_locale"), resolution.selected_locale);
  json::write_string(object.member("owner"), resolution.owner);
  json::write_string(object.member("owner_source_locale"), resolution.owner_source_locale);
  json::write_string(object.member("selected_layer"), resolution.selected_layer);
  json::write_string(object.member("selected_path"), resolution.selected_path);
  json::write_bool(object.member("used_fallback"), resolution.used_fallback);
}

}  // namespace

std::string write_resolution_json(const MessageResolution& resolution) {
  std::string out;
  // An estimate only: escapes or long paths simply make the string grow.
  out.reserve(resolution.text.size() + 256);
  json::ObjectWriter object(out);
  json::write_string(object.member("text"), resolution.text);
  write_selection_members(object, resolution);
  object.close();
  return out;
}

// The resolution's text serves only to size the buffer here and is not written, since the segments
// stand in for it.
std::string write_rich_result_json(std::span<const RichSegment> segments, const MessageResolution& resolution) {
  std::string out;
  out.reserve(resolution.text.size() + 256);
  json::ObjectWriter object(out);
  json::ArrayWriter array(object.member("segments"));
  for (const RichSegment& segment : segments) {
    json::ObjectWriter written(array.element());
    const bool slot = segment.kind == RichSegment::Kind::slot;
    json::write_string(written.member("type"), slot ? "slot" : "text");
    // The second member's name depends on the kind: a Slot "link" is written with "type" as "slot"
    // and "name" as "link", a text "Hi " with "type" as "text" and "value" as "Hi ".
    json::write_string(written.member(slot ? "name" : "value"), segment.value);
    written.close();
  }
  array.close();
  write_selection_members(object, resolution);
  object.close();
  return out;
}

}  // namespace catalog_runtime
