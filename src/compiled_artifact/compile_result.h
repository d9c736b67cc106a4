#pragma once
// The compile result: everything a compiled catalog is loaded from. The catalog compiler fills
// it, artifact_json.h writes it as the artifact text and reads that text back.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format_registry/format_registry.h"
#include "compiled_artifact/manifest.h"

namespace compiled_artifact {

using format_registry::FormatRegistrySpec;

// The work one compile did; outside the revision, so a warm cache changes nothing else.
struct CompileStats {
  std::uint64_t parsed_catalogs = 0;
  std::uint64_t reused_catalogs = 0;
  std::uint64_t invalidated_catalogs = 0;  // also counted as parsed
  std::uint64_t evicted_catalogs = 0;
  std::uint64_t linked_outputs = 0;
  friend bool operator==(const CompileStats&, const CompileStats&) = default;
};

// One operation generated while lowering a pattern, from its authored range to its range in
// the linked resource of its bundle locale. Offsets are UTF-8 bytes, lines and columns 1-based.
struct SourceMapEntry {
  std::string output;
  std::string internal_id;
  std::string authored_path;
  std::uint64_t authored_start = 0;
  std::uint64_t authored_end = 0;
  std::uint64_t authored_line = 1;
  std::uint64_t authored_column = 1;
  std::string generated_locale;
  std::uint64_t generated_start = 0;
  std::uint64_t generated_end = 0;
  std::uint64_t generated_line = 1;
  std::uint64_t generated_column = 1;
  std::string kind;
  std::optional<std::string> detail;
  friend bool operator==(const SourceMapEntry&, const SourceMapEntry&) = default;
};

// A non-fatal finding of the catalog compiler.
struct CompilerDiagnostic {
  std::string code;
  std::string severity;
  std::string message;
  std::string path;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  std::string message_id;
  friend bool operator==(const CompilerDiagnostic&, const CompilerDiagnostic&) = default;
};

inline constexpr std::uint32_t kCompiledSchemaVersion = 1;
inline constexpr std::string_view kCompilerVersion = "0.1.0";

struct CompileResult {
  std::uint32_t schema_version = kCompiledSchemaVersion;
  std::string compiler_version{kCompilerVersion};
  std::string revision;  // artifact_revision() of the fields below
  TextMap artifacts;     // bundle locale to its linked Fluent resource
  Manifest manifest;
  std::vector<SourceMapEntry> source_maps;
  CompileStats stats;
  FormatRegistrySpec formats;
  std::string formats_revision;  // the revision validate_format_registry gives `formats`
  std::vector<CompilerDiagnostic> diagnostics;  // in the order the compiler met them
  friend bool operator==(const CompileResult&, const CompileResult&) = default;
};

}  // namespace compiled_artifact
