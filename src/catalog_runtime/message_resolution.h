#pragma once
// The message road of a loaded catalog: one compiled output resolved with typed arguments, as
// text, as a resolution record, or as rich segments cut at Slot markers.
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalog_runtime/catalog_runtime.h"
#include "json/reader.h"
#include "compiled_artifact/manifest.h"

namespace catalog_runtime {

// One typed argument: the wire type ("str", "int", "decimal", "datetime", "slot") and the
// literal value.
struct TaggedArg {
  std::string type;
  std::string value;
  friend bool operator==(const TaggedArg&, const TaggedArg&) = default;
};

// Argument name to its tagged value, in byte order of names.
using TaggedArgs = compiled_artifact::OrderedMap<TaggedArg>;

// A JSON object of name to {"type", "value"} or [type, value], read strictly; a repeated name
// keeps its last value.
json::Result<TaggedArgs> read_tagged_args(std::string_view args_json);

// The canonical form read_tagged_args reads back unchanged, appended to `out`.
void write_tagged_args_json(const TaggedArgs& args, std::string& out);

// A resolved message and the compiled output that served it. The views point into the request
// and the runtime's manifest.
struct MessageResolution {
  std::string text;
  std::string_view requested_locale;
  std::string_view selected_locale;
  std::string_view owner;
  std::string_view owner_source_locale;
  std::string_view selected_layer;
  std::string_view selected_path;
  bool used_fallback = false;
};

// Looks the output (`message_id`, or "{message_id}.{attribute}") up under the locale exactly as
// given, checks the arguments against its contract in name order, and formats the internal
// message's value in its bundle. The first failing check is the result. A format that ran out of
// the thread's stack names the output, and is placed at its definition under `message_id`.
std::expected<MessageResolution, I18nDiagnostic> format_catalog_message(const CatalogRuntime& runtime,
                                                                        std::string_view locale,
                                                                        std::string_view message_id,
                                                                        std::string_view args_json,
                                                                        std::optional<std::string_view> attribute);

// The same steps, the text written into `text` (cleared first) so that a caller that formats
// often reuses one buffer's storage; the route of the output that served it.
std::expected<const OutputRoute*, I18nDiagnostic> format_catalog_message_into(
    const CatalogRuntime& runtime, std::string_view locale, std::string_view message_id, std::string_view args_json,
    std::optional<std::string_view> attribute, std::string& text);

// {"text", "requested_locale", "selected_locale", "owner", "owner_source_locale",
// "selected_layer", "selected_path", "used_fallback"}.
std::string write_resolution_json(const MessageResolution& resolution);

// Fills the whole of `bytes`, or fails with a description of why it could not.
using RandomBytes = std::function<std::expected<void, std::string>(std::span<unsigned char> bytes)>;

// The operating system's random source (getrandom): interrupted requests repeated, short reads
// continued.
std::expected<void, std::string> system_random_bytes(std::span<unsigned char> bytes);

inline constexpr std::size_t kSlotMarkerAttempts = 32;

// "__NELVO_SLOT_{32 random hex digits}_{SHA-256 of the name in hex}__", drawn until it occurs
// neither in the runtime's linked text nor in any argument value, at most kSlotMarkerAttempts
// times. I18N_RANDOM when the source fails, I18N_SLOT_MARKER_COLLISION after the last attempt.
std::expected<std::string, I18nDiagnostic> make_slot_marker(std::string_view slot_name, const TaggedArgs& args,
                                                           const CatalogRuntime& runtime, const RandomBytes& random);

// A piece of a rich result: text, or the place of a Slot.
struct RichSegment {
  enum class Kind : bool { text, slot } kind;
  std::string value;  // the text, or the Slot's name
  friend bool operator==(const RichSegment&, const RichSegment&) = default;
};

// {"segments": [{"type": "text", "value"} or {"type": "slot", "name"}...], then the members of
// write_resolution_json after "text"}.
std::string write_rich_result_json(std::span<const RichSegment> segments, const MessageResolution& resolution);

// `text` cut at the markers (Slot name to marker): at each step the earliest marker, the
// smaller Slot name on a tie; no empty text segment. I18N_REQUIRED_SLOT_MISSING for the first
// Slot whose marker never occurs.
std::expected<std::vector<RichSegment>, I18nDiagnostic> resolve_rich_segments(std::string_view text,
                                                                             const compiled_artifact::TextMap& markers);

// The rich result JSON of one output: its Slots (the contract's "Slot" parameters) must be
// exactly `slot_names_json`, the scalar arguments come from `args_json`, and each Slot is
// resolved as a fresh marker that is cut out again.
std::expected<std::string, I18nDiagnostic> resolve_rich_message(const CatalogRuntime& runtime, std::string_view locale,
                                                                std::string_view message_id,
                                                                std::string_view args_json,
                                                                std::string_view slot_names_json,
                                                                std::optional<std::string_view> attribute,
                                                                const RandomBytes& random = system_random_bytes);

}  // namespace catalog_runtime
