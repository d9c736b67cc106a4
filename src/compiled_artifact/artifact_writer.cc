#include <optional>

#include "json/writer.h"
#include "compiled_artifact/artifact_fields.h"
#include "compiled_artifact/artifact_json.h"
#include "format_registry/format_registry_json.h"
#include "nelvo_i18n/sha256.h"

namespace nelvo_i18n {
namespace {

using artifact_fields::ArtifactRecord;
using artifact_fields::Fields;

void write_value(std::string& out, const std::string& text) { json::write_string(out, text); }
void write_value(std::string& out, std::uint64_t value) { json::write_integer(out, value); }
void write_value(std::string& out, std::uint32_t value) { json::write_integer(out, value); }
void write_value(std::string& out, bool value) { json::write_bool(out, value); }
void write_value(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    json::write_string(out, *text);
  } else {
    json::write_null(out);
  }
}
void write_value(std::string& out, const FormatRegistrySpec& registry) { write_format_registry_json(registry, out); }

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
  write_value(out, std::span<const Value>(values));
}

template <ArtifactRecord Record>
void write_value(std::string& out, const Record& record) {
  json::ObjectWriter object(out);
  artifact_fields::for_each_member(record, [&](std::size_t field, const auto& value) {
    write_value(object.member(Fields<Record>::list[field].name), value);
  });
  object.close();
}

// The artifact writers start their buffer at this size and let it grow.
constexpr std::size_t kInitialReserve = 128;

}  // namespace

std::string write_compile_result_json(const CompileResult& result) {
  std::string out;
  out.reserve(kInitialReserve);
  write_value(out, result);
  return out;
}

std::string write_artifact_semantic_json(std::string_view compiler_version, const TextMap& artifacts,
                                         const Manifest& manifest, std::span<const SourceMapEntry> source_maps,
                                         std::span<const CompilerDiagnostic> diagnostics,
                                         const FormatRegistrySpec& formats, std::string_view formats_revision) {
  std::string out;
  out.reserve(kInitialReserve);
  json::ArrayWriter array(out);
  json::write_string(array.element(), compiler_version);
  write_value(array.element(), artifacts);
  write_value(array.element(), manifest);
  write_value(array.element(), source_maps);
  write_value(array.element(), diagnostics);
  write_value(array.element(), formats);
  json::write_string(array.element(), formats_revision);
  array.close();
  return out;
}

std::string artifact_revision(const CompileResult& result) {
  return sha256_hex(write_artifact_semantic_json(result.compiler_version, result.artifacts, result.manifest,
                                                 result.source_maps, result.diagnostics, result.formats,
                                                 result.formats_revision));
}

void write_text_map_json(const TextMap& map, std::string& out) { write_value(out, map); }

void write_manifest_json(const Manifest& manifest, std::string& out) { write_value(out, manifest); }

void write_source_maps_json(std::span<const SourceMapEntry> entries, std::string& out) { write_value(out, entries); }

void write_compiler_diagnostics_json(std::span<const CompilerDiagnostic> entries, std::string& out) {
  write_value(out, entries);
}

}  // namespace nelvo_i18n
