/*
 * Writes the compile result as canonical JSON and computes the revision that digests part of it.
 * The write_value overloads emit a value by its type and recurse through records, maps and
 * vectors. The semantic text is produced in two ways: write_semantic builds it from separate
 * parts, while seal_compile_result_json picks the same bytes out of the full artifact text as that
 * is written. Both must yield identical bytes, or a sealed revision would differ from
 * artifact_revision of the same result. The digest is fed in pieces, in exactly the order of the
 * semantic array.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "compiled_artifact/artifact_fields.h"
#include "compiled_artifact/artifact_json.h"
#include "format_registry/format_registry_json.h"
#include "i18n_common/sha256.h"
#include "json/writer.h"

namespace compiled_artifact {

using format_registry::write_format_registry_json;
using i18n_common::Sha256Stream;

namespace {

using artifact_fields::ArtifactRecord;
using artifact_fields::Fields;

void write_value(std::string& out, const std::string& text) { json::write_string(out, text); }
void write_value(std::string& out, std::uint64_t value) { json::write_integer(out, value); }
void write_value(std::string& out, std::uint32_t value) { json::write_integer(out, value); }
void write_value(std::string& out, bool value) { json::write_bool(out, value); }
// An absent text is written as null and its member is kept, so a record has the same members in
// the text whatever its values are.
void write_value(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    json::write_string(out, *text);
  } else {
    json::write_null(out);
  }
}
void write_value(std::string& out, const FormatRegistrySpec& registry) { write_format_registry_json(registry, out); }

// Declared ahead for the containers below, which may hold records, while records hold containers
// themselves.
template <ArtifactRecord Record>
void write_value(std::string& out, const Record& record);

template <class Value>
void write_value(std::string& out, const OrderedMap<Value>& map) {
  json::ObjectWriter object(out);
  for (const auto& [key, value] : map) write_value(object.member(key), value);
  object.close();
}

template <class Value>
void write_value(std::string& out, std::span<const Value> values) {
  json::ArrayWriter array(out);
  for (const Value& value : values) write_value(array.element(), value);
  array.close();
}

template <class Value>
void write_value(std::string& out, const std::vector<Value>& values) {
  // Vectors and spans share one writer, so a list gives the same bytes whether it comes from a
  // CompileResult or is passed in as a span.
  write_value(out, std::span<const Value>(values));
}

template <ArtifactRecord Record>
void write_value(std::string& out, const Record& record) {
  json::ObjectWriter object(out);
  artifact_fields::for_each_member(record, [&](std::size_t field, const auto& value) {
    // The name comes from the list and the value from the member at the same index.
    write_value(object.member(Fields<Record>::list[field].name), value);
  });
  object.close();
}

// The artifact writers start their buffer at this size and let it grow.
constexpr std::size_t kInitialReserve = 128;

// A digest takes the semantic text in pieces of about this size.
constexpr std::size_t kDigestPiece = 1 << 16;

// The semantic text, calling `piece_written(out)` after each artifact and each source map entry,
// where a digest may take what `out` holds so far and empty it.
template <class PieceWritten>
void write_semantic(std::string& out, std::string_view compiler_version, const TextMap& artifacts,
                    const Manifest& manifest, std::span<const SourceMapEntry> source_maps,
                    std::span<const CompilerDiagnostic> diagnostics, const FormatRegistrySpec& formats,
                    std::string_view formats_revision, PieceWritten&& piece_written) {
  json::ArrayWriter array(out);
  json::write_string(array.element(), compiler_version);
  json::ObjectWriter artifact_object(array.element());
  for (const auto& [locale, text] : artifacts) {
    json::write_string(artifact_object.member(locale), text);
    // The callback may empty the buffer, so nothing in this function may keep an offset or a view
    // into it across the call.
    piece_written(out);
  }
  // A nested writer has to be closed before the outer array starts its next element, since both
  // append to the same buffer.
  artifact_object.close();
  // No callback runs within the manifest, so the buffer holds the whole of it before a digest can
  // take it.
  write_value(array.element(), manifest);
  json::ArrayWriter source_map_array(array.element());
  for (const SourceMapEntry& entry : source_maps) {
    write_value(source_map_array.element(), entry);
    piece_written(out);
  }
  source_map_array.close();
  write_value(array.element(), diagnostics);
  write_value(array.element(), formats);
  json::write_string(array.element(), formats_revision);
  array.close();
}

// A member of the CompileResult object, `piece_written()` called after each piece of an
// artifact's text, each manifest entry and each source map entry, where a digest may take the
// text written so far.
template <class PieceWritten>
void write_in_pieces(std::string& out, const TextMap& artifacts, PieceWritten& piece_written) {
  json::ObjectWriter object(out);
  for (const auto& [locale, text] : artifacts) {
    std::string& value = object.member(locale);
    // The quotes are written by hand because the text between them goes out in parts. Together
    // they must equal what json::write_string gives for the whole text, which is how
    // write_semantic writes it.
    value.push_back('"');
    // A text of 150000 bytes goes out in parts of 65536, 65536 and 18928 bytes. An empty text
    // skips the loop and leaves just the two quotes.
    for (std::size_t at = 0; at < text.size(); at += kDigestPiece) {
      json::write_string_part(value, std::string_view(text).substr(at, kDigestPiece));
      piece_written();
    }
    value.push_back('"');
  }
  object.close();
}

template <class PieceWritten>
void write_in_pieces(std::string& out, const Manifest& manifest, PieceWritten& piece_written) {
  json::ObjectWriter locales(out);
  for (const auto& [locale, entries] : manifest) {
    json::ObjectWriter object(locales.member(locale));
    for (const auto& [output, entry] : entries) {
      // A single entry is written whole, so a piece can exceed kDigestPiece by up to the size of
      // an entry.
      write_value(object.member(output), entry);
      piece_written();
    }
    object.close();
  }
  locales.close();
}

template <class PieceWritten>
void write_in_pieces(std::string& out, const std::vector<SourceMapEntry>& entries, PieceWritten& piece_written) {
  json::ArrayWriter array(out);
  for (const SourceMapEntry& entry : entries) {
    write_value(array.element(), entry);
    piece_written();
  }
  array.close();
}

// The fallback for types without an overload of their own. compiler_version is written through it;
// the other types need it because the lambda in seal_compile_result_json is compiled for each
// member type, even those that never reach the call at run time.
template <class Value, class PieceWritten>
void write_in_pieces(std::string& out, const Value& value, PieceWritten&) {
  write_value(out, value);
}

// Finds a field's index by name, so the constants below follow when CompileResult's fields are
// reordered. They are constexpr, so a name that is not in the list reaches the throw during
// compilation and becomes a compile error.
constexpr std::size_t field_index(std::string_view name) {
  for (std::size_t field = 0; field < std::size(Fields<CompileResult>::list); ++field) {
    if (Fields<CompileResult>::list[field].name == name) return field;
  }
  throw "no such field";
}

// The semantic text is the array of these members' values, in this order. The first four come
// in this order in the CompileResult object too, and are digested as they are written; the
// last three, which the object writes after them in another order, are small and digested
// from the finished text.
constexpr std::array<std::size_t, 4> kStreamedFields = {field_index("compiler_version"), field_index("artifacts"),
                                                        field_index("manifest"), field_index("source_maps")};
// The order is that of the semantic array. In the object, formats and formats_revision come before
// diagnostics, which is why their places are recorded and digested afterwards.
constexpr std::array<std::size_t, 3> kTrailingFields = {field_index("diagnostics"), field_index("formats"),
                                                        field_index("formats_revision")};
constexpr std::size_t kRevisionField = field_index("revision");

// About the size of the CompileResult text, a little over rather than under: its buffer is made
// once instead of growing (and copying tens of megabytes) by doubling. The frames are the member
// names, numbers and punctuation of each record besides its texts; escapes are few.
std::size_t likely_manifest_entry_size(const std::string& output, const ManifestEntry& entry) {
  constexpr std::size_t kEntryFrame = 400;
  constexpr std::size_t kParameterFrame = 80;
  constexpr std::size_t kDeclarationFrame = 160;
  std::size_t size = kEntryFrame + output.size() + entry.owner.size() + entry.owner_source_locale.size() +
                     entry.definition_path.size() + entry.bundle_locale.size() + entry.internal_id.size() +
                     entry.selected_layer.size() + entry.selected_path.size();
  // Four quotes, a colon and a comma make six characters of punctuation for a pair, so 8 leaves a
  // little over.
  for (const auto& [name, type] : entry.contract) size += 8 + name.size() + type.size();
  for (const auto& [name, parameter] : entry.interface) {
    size += kParameterFrame + name.size() + parameter.type_name.size();
    for (const auto& declaration : parameter.declarations) {
      size += kDeclarationFrame + declaration.path.size() +
              (declaration.description ? declaration.description->size() : 0);
    }
  }
  return size;
}

// The result is a size to reserve, not a limit. Diagnostics and formats are not measured, and a
// text that outgrows the estimate still comes out right, at the cost of a reallocation.
std::size_t likely_text_size(const CompileResult& result) {
  constexpr std::size_t kSourceMapFrame = 320;
  std::size_t size = 4096;
  // Allows an eighth more for escapes: a text of 8000 bytes counts as 9000, plus its locale.
  for (const auto& [locale, text] : result.artifacts) size += locale.size() + text.size() + text.size() / 8;
  for (const auto& [locale, entries] : result.manifest) {
    for (const auto& [output, entry] : entries) size += likely_manifest_entry_size(output, entry);
  }
  for (const SourceMapEntry& entry : result.source_maps) {
    size += kSourceMapFrame + entry.output.size() + entry.internal_id.size() + entry.authored_path.size() +
            entry.generated_locale.size() + entry.kind.size() + (entry.detail ? entry.detail->size() : 0);
  }
  return size;
}

// A revision's place in the text until it is known: 64 characters, as a digest's hex is.
constexpr std::string_view kRevisionPlaceholder =
    "0000000000000000000000000000000000000000000000000000000000000000";

}  // namespace

// Writes the revision as it stands in the result, without computing or checking it.
std::string write_compile_result_json(const CompileResult& result) {
  std::string out;
  out.reserve(kInitialReserve);
  write_value(out, result);
  return out;
}

std::string seal_compile_result_json(CompileResult& result) {
  std::string out;
  out.reserve(likely_text_size(result));
  // The large members are digested in pieces while they are still in cache, rather than read
  // back from memory once the whole text is written.
  Sha256Stream digest;
  // The offset in out up to which the text has been digested or deliberately skipped.
  std::size_t digested = 0;
  const auto take_piece = [&] {
    // Waits until a full piece has gathered, so the digest is not called for each small entry.
    if (out.size() - digested < kDigestPiece) return;
    // The view is made anew each time, because out may have moved in memory if it grew past the
    // reserved size.
    digest.update(std::string_view(out).substr(digested));
    digested = out.size();
  };
  std::pair<std::size_t, std::size_t> revision_span;
  // Start and end offsets into out, in the order of kTrailingFields and not in the order in which
  // the object writes them.
  std::array<std::pair<std::size_t, std::size_t>, kTrailingFields.size()> trailing_spans;
  json::ObjectWriter object(out);
  artifact_fields::for_each_member(std::as_const(result), [&](std::size_t field, const auto& value) {
    std::string& member = object.member(Fields<CompileResult>::list[field].name);
    // Taken after the member's name is written, so the offset is where the value begins. It is
    // used as an offset into out, which relies on member being that same buffer.
    const std::size_t start = member.size();
    const auto streamed = std::find(kStreamedFields.begin(), kStreamedFields.end(), field);
    if (streamed != kStreamedFields.end()) {
      // The array's brackets and commas are not in the object's text, so they go straight to the
      // digest. The first streamed field opens the array and each later one is preceded by a
      // comma.
      digest.update(streamed == kStreamedFields.begin() ? "[" : ",");
      // Skips the member name and punctuation just written, and any member in between that is not
      // digested.
      digested = start;
      write_in_pieces(member, value, take_piece);
      // Digests what is left of this value, which may be less than a full piece, before the object
      // adds text that does not belong to the semantic array.
      digest.update(std::string_view(out).substr(digested));
      return;
    }
    if (field == kRevisionField) {
      // The revision stands ahead of the members it is computed from, so its place is held by text
      // of the final length and filled in at the end.
      json::write_string(member, kRevisionPlaceholder);
      revision_span = {start, member.size()};
      return;
    }
    write_value(member, value);
    const auto trailing = std::find(kTrailingFields.begin(), kTrailingFields.end(), field);
    // schema_version and stats are in neither list: they are written, but no span is kept for
    // them, and the revision does not depend on them.
    if (trailing != kTrailingFields.end()) trailing_spans[trailing - kTrailingFields.begin()] = {start, member.size()};
  });
  object.close();

  // This view stays valid because out is not changed again until the digest is complete.
  const std::string_view text = out;
  for (const auto& [start, end] : trailing_spans) {
    // The four streamed values are already in the digest, so each of these three follows a comma,
    // and the closing bracket then completes the array.
    digest.update(",");
    digest.update(text.substr(start, end - start));
  }
  digest.update("]");
  result.revision = digest.hex();
  // The span starts at the opening quote, hence the 1. If it starts at byte 50, the digits at 51
  // to 114 are replaced and the closing quote at 115 stays. Old and new text are both 64
  // characters, so nothing after them moves.
  out.replace(revision_span.first + 1, kRevisionPlaceholder.size(), result.revision);
  return out;
}

std::string write_artifact_semantic_json(std::string_view compiler_version, const TextMap& artifacts,
                                         const Manifest& manifest, std::span<const SourceMapEntry> source_maps,
                                         std::span<const CompilerDiagnostic> diagnostics,
                                         const FormatRegistrySpec& formats, std::string_view formats_revision) {
  std::string out;
  out.reserve(kInitialReserve);
  // The callback does nothing here, so the whole text stays in out.
  write_semantic(out, compiler_version, artifacts, manifest, source_maps, diagnostics, formats, formats_revision,
                 [](std::string&) {});
  return out;
}

std::string artifact_semantic_revision(std::string_view compiler_version, const TextMap& artifacts,
                                       const Manifest& manifest, std::span<const SourceMapEntry> source_maps,
                                       std::span<const CompilerDiagnostic> diagnostics,
                                       const FormatRegistrySpec& formats, std::string_view formats_revision) {
  Sha256Stream digest;
  std::string piece;
  // Room for nearly a full piece left over from before plus another piece of new text; a larger
  // artifact or manifest makes the buffer grow.
  piece.reserve(2 * kDigestPiece);
  write_semantic(piece, compiler_version, artifacts, manifest, source_maps, diagnostics, formats, formats_revision,
                 [&](std::string& out) {
                   if (out.size() < kDigestPiece) return;
                   digest.update(out);
                   out.clear();
                 });
  // Digests the rest, which includes at least the end of the array and can be the whole text when
  // the result is small.
  digest.update(piece);
  return digest.hex();
}

// For a sealed result this gives the revision stored in it, as long as the digested members have
// not changed since. The stored revision is not an input.
std::string artifact_revision(const CompileResult& result) {
  return artifact_semantic_revision(result.compiler_version, result.artifacts, result.manifest, result.source_maps,
                                    result.diagnostics, result.formats, result.formats_revision);
}

// Like the three functions below, this appends after whatever out already holds and does not clear
// it.
void write_text_map_json(const TextMap& map, std::string& out) { write_value(out, map); }

void write_manifest_json(const Manifest& manifest, std::string& out) { write_value(out, manifest); }

void write_source_maps_json(std::span<const SourceMapEntry> entries, std::string& out) { write_value(out, entries); }

void write_compiler_diagnostics_json(std::span<const CompilerDiagnostic> entries, std::string& out) {
  write_value(out, entries);
}

}  // namespace compiled_artifact
