/*
 * Resolves a message whose Slots must come out as separate segments rather than text.
 * resolve_rich_message checks the Slot names and arguments, gives each Slot a unique marker as its
 * argument, formats the message as usual, and has resolve_rich_segments cut the resulting text at
 * those markers. The marker map ties the two halves together: the strings passed to formatting
 * must be the ones searched for afterwards.
 */
#include <fmt/format.h>

#include <set>
#include <utility>

#include "catalog_runtime/message_resolution.h"
#include "catalog_runtime/name_set.h"
#include "catalog_runtime/output_lookup.h"
#include "i18n_common/diagnostic_json.h"
#include "json/records.h"
#include "unicode/debug_escape.h"

namespace catalog_runtime {
namespace {

using i18n_common::make_diagnostic;
using NameSet = std::set<std::string, std::less<>>;

// The type as a contract spells it; the tagged argument made for a Slot uses the lower-case wire
// type "slot" instead.
constexpr std::string_view kSlotType = "Slot";

std::unexpected<I18nDiagnostic> failure(std::string_view code, std::string message) {
  return std::unexpected(make_diagnostic(code, std::move(message)));
}

NameSet slot_set(const compiled_artifact::TextMap& contract) {
  NameSet slots;
  for (const auto& [name, type] : contract) {
    if (type == kSlotType) slots.insert(name);
  }
  return slots;
}

// Repeated names collapse in the set, so ["a", "a"] satisfies a contract with the single Slot "a",
// and the order given does not matter.
json::Result<NameSet> read_slot_names(std::string_view slot_names_json) {
  return json::read_document(slot_names_json, [](json::Reader& reader) -> json::Result<NameSet> {
    NameSet names;
    auto read = json::read_sequence(reader, [&]() -> json::Result<void> {
      auto name = json::read_json_string(reader);
      if (!name) return std::unexpected(std::move(name.error()));
      names.insert(std::move(*name));
      return {};
    });
    if (!read) return std::unexpected(std::move(read.error()));
    return names;
  });
}

std::string_view itself(std::string_view name) { return name; }

}  // namespace

// Markers must not be empty, because each pass advances by the marker's length. With "a" mapped to
// "<1>", "Go <1>now" gives text "Go ", Slot "a", then text "now". Empty text skips the loop, so it
// yields no segments without markers and a missing-Slot failure with them.
std::expected<std::vector<RichSegment>, I18nDiagnostic> resolve_rich_segments(std::string_view text,
                                                                             const compiled_artifact::TextMap& markers) {
  std::vector<RichSegment> segments;
  std::vector<std::size_t> counts(markers.size(), 0);
  while (!text.empty()) {
    std::size_t earliest = std::string_view::npos;
    std::size_t chosen = 0;
    std::size_t length = 0;
    std::size_t index = 0;
    for (const auto& [name, marker] : markers) {  // name order: a tie keeps the smaller name
      // A marker that is not found gives npos, the largest value, which is never below `earliest`
      // and so is never chosen.
      const std::size_t at = text.find(marker);
      if (at < earliest) {
        earliest = at;
        chosen = index;
        length = marker.size();
      }
      ++index;
    }
    if (earliest == std::string_view::npos) {
      segments.push_back({RichSegment::Kind::text, std::string(text)});
      break;
    }
    if (earliest > 0) segments.push_back({RichSegment::Kind::text, std::string(text.substr(0, earliest))});
    segments.push_back({RichSegment::Kind::slot, std::next(markers.begin(), static_cast<long>(chosen))->first});
    // Counts follow the map's iteration order. A Slot may occur several times and gives one
    // segment for each occurrence; only a count of zero is refused below.
    ++counts[chosen];
    text.remove_prefix(earliest + length);
  }
  std::size_t index = 0;
  for (const auto& [name, marker] : markers) {
    if (counts[index++] == 0) {
      return failure("I18N_REQUIRED_SLOT_MISSING", fmt::format("resolved rich message omitted required Slot ${}", name));
    }
  }
  return segments;
}

std::expected<std::string, I18nDiagnostic> resolve_rich_message(const CatalogRuntime& runtime, std::string_view locale,
                                                                std::string_view message_id,
                                                                std::string_view args_json,
                                                                std::string_view slot_names_json,
                                                                std::optional<std::string_view> attribute,
                                                                const RandomBytes& random) {
  const std::string output = output_identifier(message_id, attribute);
  const auto route = find_output(runtime, locale, output);
  if (!route) return std::unexpected(std::move(route.error()));
  const NameSet slots = slot_set((*route)->entry->contract);
  const auto given = read_slot_names(slot_names_json);
  if (!given) {
    return std::unexpected(i18n_common::json_read_diagnostic("I18N_SLOT_NAMES_JSON", "Slot-name set", given.error()));
  }
  // Compared before the arguments are read, so a wrong Slot set is reported even when the argument
  // JSON is malformed too.
  if (*given != slots) {
    return failure("I18N_SLOT_SET", fmt::format("message {} expected Slots {}, got {}", unicode::debug_quoted(output),
                                                quoted_name_set(slots, itself), quoted_name_set(*given, itself)));
  }
  auto args = read_tagged_args(args_json);
  if (!args) {
    return std::unexpected(i18n_common::json_read_diagnostic("I18N_ARGUMENT_JSON", "message args", args.error()));
  }
  // Must come before the markers are added, as insert_or_assign would silently replace a caller's
  // value of the same name.
  for (const std::string& slot : slots) {
    if (args->contains(slot)) {
      return failure("I18N_SLOT_ARGUMENT_COLLISION", "Slot names must not also appear in scalar message arguments");
    }
  }
  compiled_artifact::TextMap markers;
  for (const std::string& slot : slots) {
    // `args` already holds the markers of earlier Slots, so a new marker is checked against those
    // as well as the caller's values.
    auto marker = make_slot_marker(slot, *args, runtime, random);
    if (!marker) return std::unexpected(std::move(marker.error()));
    // The marker is copied here and moved on the next line; the reverse order would pass an
    // emptied string as the argument.
    args->insert_or_assign(slot, TaggedArg{"slot", *marker});
    markers.emplace(slot, std::move(*marker));
  }
  // Formatting takes its arguments as JSON, so the caller's values and the markers are written out
  // together and read again there, then checked against the contract.
  std::string tagged;
  write_tagged_args_json(*args, tagged);
  auto resolution = format_catalog_message(runtime, locale, message_id, tagged, attribute);
  if (!resolution) return std::unexpected(std::move(resolution.error()));
  auto segments = resolve_rich_segments(resolution->text, markers);
  if (!segments) return std::unexpected(std::move(segments.error()));
  // The resolution's text still contains the raw markers; only the segments and the route members
  // reach the result.
  return write_rich_result_json(*segments, *resolution);
}

}  // namespace catalog_runtime
