/*
 * Reads the compile result and its parts from JSON through one set of read_value overloads chosen
 * by the type of the target. The public functions go through read_whole, which fills a fresh value
 * and gives it back only if the whole read succeeded. Records, maps and vectors recurse into
 * read_value for their contents, and an error at any depth ends the read and is passed up.
 */
#include <optional>
#include <utility>

#include "json/records.h"
#include "compiled_artifact/artifact_fields.h"
#include "compiled_artifact/artifact_json.h"
#include "format_registry/format_registry_json.h"

namespace compiled_artifact {

using format_registry::read_format_registry;

namespace {

using artifact_fields::ArtifactRecord;
using artifact_fields::Fields;
using artifact_fields::IntegerName;
using json::Reader;
using json::Result;

// Each value reader fills `out` from the value at the reader's position. `integers` names the
// unsigned integers of the record being read.
Result<void> read_value(Reader& reader, std::string& out, IntegerName) {
  return json::store(json::read_json_string(reader), out);
}
Result<void> read_value(Reader& reader, std::uint32_t& out, IntegerName) {
  return json::store(json::read_json_u32(reader), out);
}
Result<void> read_value(Reader& reader, std::uint64_t& out, IntegerName integers) {
  if (integers == IntegerName::usize) return json::store(json::read_json_usize(reader), out);
  return json::store(json::read_json_u64(reader), out);
}
Result<void> read_value(Reader& reader, bool& out, IntegerName) { return json::store(json::read_json_bool(reader), out); }
Result<void> read_value(Reader& reader, std::optional<std::string>& out, IntegerName) {
  // The kind has to be known before anything is consumed, because null and a string are taken by
  // different readers.
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  if (*kind == json::Kind::null) {
    out.reset();
    return json::read_json_null(reader);
  }
  return json::store(json::read_json_string(reader), out);
}
Result<void> read_value(Reader& reader, FormatRegistrySpec& out, IntegerName) {
  return json::store(read_format_registry(reader), out);
}

// Declared ahead of the map and vector readers, whose elements may be records, while a record in
// turn holds maps and vectors.
template <ArtifactRecord Record>
Result<void> read_value(Reader& reader, Record& out, IntegerName);

// A repeated key keeps its later value.
template <class Value>
Result<void> read_value(Reader& reader, OrderedMap<Value>& out, IntegerName integers) {
  return json::read_map(reader, [&](std::string key) -> Result<void> {
    Value value{};
    // The element is read into a local first, so a failed read adds no half-filled entry to the
    // map.
    if (auto read = read_value(reader, value, integers); !read) return read;
    out.insert_or_assign(std::move(key), std::move(value));
    return {};
  });
}

template <class Value>
Result<void> read_value(Reader& reader, std::vector<Value>& out, IntegerName integers) {
  return json::read_sequence(reader, [&]() -> Result<void> {
    Value value{};
    if (auto read = read_value(reader, value, integers); !read) return read;
    out.push_back(std::move(value));
    return {};
  });
}

template <ArtifactRecord Record>
Result<void> read_value(Reader& reader, Record& out, IntegerName) {
  // The caller's integer naming is dropped here, and the record's own table decides for its
  // members.
  return json::read_record(reader, Fields<Record>::shape, [&](std::size_t field) {
    // Starts out as success and is overwritten by the one member that matches.
    Result<void> read;
    // The field index is known only at run time while the members differ in type, so the code
    // visits them all and reads into the one at that index. For ManifestEntry, index 9 reads a
    // text map into contract, and the other twelve visits do nothing.
    artifact_fields::for_each_member(out, [&](std::size_t index, auto& member) {
      if (index == field) read = read_value(reader, member, Fields<Record>::integers);
    });
    return read;
  });
}

template <class Value>
Result<Value> read_whole(Reader& reader) {
  Value value{};
  // The naming passed here has no effect on the types read below: they are records, or maps and
  // vectors that lead to records or strings, and a record replaces it with its own.
  if (auto read = read_value(reader, value, IntegerName::u64); !read) return std::unexpected(std::move(read.error()));
  return value;
}

}  // namespace

json::Result<CompileResult> read_compile_result(json::Reader& reader) { return read_whole<CompileResult>(reader); }

json::Result<TextMap> read_text_map(json::Reader& reader) { return read_whole<TextMap>(reader); }

json::Result<Manifest> read_manifest(json::Reader& reader) { return read_whole<Manifest>(reader); }

json::Result<CompileStats> read_compile_stats(json::Reader& reader) { return read_whole<CompileStats>(reader); }

json::Result<std::vector<SourceMapEntry>> read_source_maps(json::Reader& reader) {
  return read_whole<std::vector<SourceMapEntry>>(reader);
}

json::Result<std::vector<CompilerDiagnostic>> read_compiler_diagnostics(json::Reader& reader) {
  return read_whole<std::vector<CompilerDiagnostic>>(reader);
}

}  // namespace compiled_artifact
