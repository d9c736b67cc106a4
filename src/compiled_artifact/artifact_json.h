#pragma once
// The compile result as JSON. The writers append the one canonical text (compact, records'
// members in declaration order, maps in byte order of their keys, null for an absent value)
// and cannot fail; the artifact's revision digests part of that text. The readers take each
// record from an object (members in any order, members that are no field skipped with their
// value) or from an array of its values in field order, and give the reader's error otherwise.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "compiled_artifact/compile_result.h"

namespace compiled_artifact {

// The artifact text: the CompileResult object with its ten members.
std::string write_compile_result_json(const CompileResult& result);

// The text the artifact revision digests: the array [compiler_version, artifacts, manifest,
// source_maps, diagnostics, formats, formats_revision], each written as the artifact writes it.
std::string write_artifact_semantic_json(std::string_view compiler_version, const TextMap& artifacts,
                                         const Manifest& manifest, std::span<const SourceMapEntry> source_maps,
                                         std::span<const CompilerDiagnostic> diagnostics,
                                         const FormatRegistrySpec& formats, std::string_view formats_revision);

// sha256_hex of write_artifact_semantic_json, digested in pieces as the text is written, so the
// text is never held whole.
std::string artifact_semantic_revision(std::string_view compiler_version, const TextMap& artifacts,
                                       const Manifest& manifest, std::span<const SourceMapEntry> source_maps,
                                       std::span<const CompilerDiagnostic> diagnostics,
                                       const FormatRegistrySpec& formats, std::string_view formats_revision);

// artifact_semantic_revision over the result's own fields.
std::string artifact_revision(const CompileResult& result);

// Sets `result.revision` to artifact_revision(result) and returns write_compile_result_json of
// it, writing each byte once: the revision is digested from the members of the text as written.
std::string seal_compile_result_json(CompileResult& result);

// The parts, appended to `out`.
void write_text_map_json(const TextMap& map, std::string& out);  // `artifacts` and `contract`
void write_manifest_json(const Manifest& manifest, std::string& out);
void write_source_maps_json(std::span<const SourceMapEntry> entries, std::string& out);
void write_compiler_diagnostics_json(std::span<const CompilerDiagnostic> entries, std::string& out);

// Readers at the reader's position. A map's repeated key keeps its later value; a record's
// repeated field is "duplicate field `{}`", its first missing one in field order "missing field
// `{}`", an array form too short "invalid length {}, expected struct {} with {} elements".
// Only a declaration's `description` and a source map entry's `detail` are optional: absent or
// null in the object form, null in the array form.
json::Result<CompileResult> read_compile_result(json::Reader& reader);
json::Result<TextMap> read_text_map(json::Reader& reader);
json::Result<Manifest> read_manifest(json::Reader& reader);
json::Result<CompileStats> read_compile_stats(json::Reader& reader);
json::Result<std::vector<SourceMapEntry>> read_source_maps(json::Reader& reader);
json::Result<std::vector<CompilerDiagnostic>> read_compiler_diagnostics(json::Reader& reader);

}  // namespace compiled_artifact
