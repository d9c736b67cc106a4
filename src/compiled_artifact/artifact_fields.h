/*
 * Gives generic code a way to walk the members of a result record without naming them. Each Fields
 * specialization pairs a list of JSON names with a tuple of references to the members, and
 * position i of one belongs to position i of the other. A type with such a table satisfies
 * ArtifactRecord, and for_each_member then visits its members by index: a reader picks out the one
 * whose index it was given, a writer emits them in turn.
 */
#pragma once
// The records of the compile result as their reader and writer see them: the shape (name,
// fields in declaration order, presence) and the members in the same order, so that one reader
// and one writer serve every record and the two cannot disagree on an order.
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "json/records.h"
#include "compiled_artifact/compile_result.h"

namespace compiled_artifact::artifact_fields {

using json::Field;
using json::Presence;
using json::RecordShape;
using json::UnknownFields;

// Unsigned integers are named in reader errors by their width: the manifest's positions are
// machine-width offsets, every other integer of the artifact a 64-bit count.
enum class IntegerName : bool { u64, usize };

// Left without a definition, so that naming the shape of a type that has no table is an error in
// the type, which ArtifactRecord turns into a plain false.
template <class Record>
struct Fields;

template <>
struct Fields<ParameterDeclarationMetadata> {
  // The names are the JSON keys, and list[i] must describe the i-th reference in members. std::tie
  // takes its arguments in any order, so swapping start and end in just one of the two places
  // would still compile, and would read and write each value under the other's name.
  static constexpr Field list[] = {{"path"}, {"start"}, {"end"}, {"line"}, {"column"},
                                   {"description", Presence::optional_in_object}, {"annotated"}};
  static constexpr RecordShape shape{"ParameterDeclarationMetadata", list, UnknownFields::skip};
  static constexpr IntegerName integers = IntegerName::usize;
  // R is deduced as the record or as its const form, so one function gives the reader references
  // it can assign to and the writer const ones.
  template <class R>
  static auto members(R& r) {
    return std::tie(r.path, r.start, r.end, r.line, r.column, r.description, r.annotated);
  }
};

template <>
struct Fields<ParameterMetadata> {
  static constexpr Field list[] = {{"type_name"}, {"direct"}, {"declarations"}};
  static constexpr RecordShape shape{"ParameterMetadata", list, UnknownFields::skip};
  // This holds for integers directly in this record. The entries of declarations are records too
  // and are read by their own table.
  static constexpr IntegerName integers = IntegerName::usize;
  template <class R>
  static auto members(R& r) {
    return std::tie(r.type_name, r.direct, r.declarations);
  }
};

template <>
struct Fields<ManifestEntry> {
  static constexpr Field list[] = {{"owner"},           {"owner_source_locale"}, {"definition_path"},
                                   {"definition_start"}, {"definition_end"},      {"definition_line"},
                                   {"definition_column"}, {"bundle_locale"},      {"internal_id"},
                                   {"contract"},         {"interface"},           {"selected_layer"},
                                   {"selected_path"}};
  static constexpr RecordShape shape{"ManifestEntry", list, UnknownFields::skip};
  static constexpr IntegerName integers = IntegerName::usize;
  template <class R>
  static auto members(R& r) {
    // For example, definition_start is at index 3 here and in the list; a member added before it
    // has to be added before it in both.
    return std::tie(r.owner, r.owner_source_locale, r.definition_path, r.definition_start, r.definition_end,
                    r.definition_line, r.definition_column, r.bundle_locale, r.internal_id, r.contract, r.interface,
                    r.selected_layer, r.selected_path);
  }
};

template <>
struct Fields<CompileStats> {
  // The counts are written into the artifact text but are not among the members the revision
  // digests, so two results that differ in nothing else have the same revision.
  static constexpr Field list[] = {
      {"parsed_catalogs"}, {"reused_catalogs"}, {"invalidated_catalogs"}, {"evicted_catalogs"}, {"linked_outputs"}};
  static constexpr RecordShape shape{"CompileStats", list, UnknownFields::skip};
  static constexpr IntegerName integers = IntegerName::u64;
  template <class R>
  static auto members(R& r) {
    return std::tie(r.parsed_catalogs, r.reused_catalogs, r.invalidated_catalogs, r.evicted_catalogs,
                    r.linked_outputs);
  }
};

template <>
struct Fields<SourceMapEntry> {
  // The order is also the order of the written text, and that text is digested. Moving or renaming
  // a field therefore changes the revision of any result that has source map entries, even if its
  // contents stay the same.
  static constexpr Field list[] = {{"output"},          {"internal_id"},      {"authored_path"},
                                   {"authored_start"},  {"authored_end"},     {"authored_line"},
                                   {"authored_column"}, {"generated_locale"}, {"generated_start"},
                                   {"generated_end"},   {"generated_line"},   {"generated_column"},
                                   {"kind"},            {"detail", Presence::optional_in_object}};
  static constexpr RecordShape shape{"SourceMapEntry", list, UnknownFields::skip};
  static constexpr IntegerName integers = IntegerName::u64;
  template <class R>
  static auto members(R& r) {
    return std::tie(r.output, r.internal_id, r.authored_path, r.authored_start, r.authored_end, r.authored_line,
                    r.authored_column, r.generated_locale, r.generated_start, r.generated_end, r.generated_line,
                    r.generated_column, r.kind, r.detail);
  }
};

template <>
struct Fields<CompilerDiagnostic> {
  static constexpr Field list[] = {{"code"}, {"severity"}, {"message"}, {"path"},      {"start"},
                                   {"end"},  {"line"},     {"column"},  {"message_id"}};
  static constexpr RecordShape shape{"CompilerDiagnostic", list, UnknownFields::skip};
  static constexpr IntegerName integers = IntegerName::u64;
  template <class R>
  static auto members(R& r) {
    return std::tie(r.code, r.severity, r.message, r.path, r.start, r.end, r.line, r.column, r.message_id);
  }
};

template <>
struct Fields<CompileResult> {
  // Sealing digests compiler_version, artifacts, manifest and source_maps while it walks this
  // list, at indexes 1, 3, 4 and 5. They must keep that order among themselves, or the sealed
  // revision would no longer match the one computed from the separate parts.
  static constexpr Field list[] = {{"schema_version"}, {"compiler_version"}, {"revision"}, {"artifacts"},
                                   {"manifest"},       {"source_maps"},      {"stats"},    {"formats"},
                                   {"formats_revision"}, {"diagnostics"}};
  static constexpr RecordShape shape{"CompileResult", list, UnknownFields::skip};
  static constexpr IntegerName integers = IntegerName::u64;
  template <class R>
  static auto members(R& r) {
    return std::tie(r.schema_version, r.compiler_version, r.revision, r.artifacts, r.manifest, r.source_maps,
                    r.stats, r.formats, r.formats_revision, r.diagnostics);
  }
};

// Overloads for records are constrained by this, which keeps them apart from those for strings,
// numbers, maps and vectors.
template <class Record>
concept ArtifactRecord = requires { Fields<Record>::shape; };

// Calls `visit(index, member)` for each member of `record` in field order.
template <class Record, class Visit>
  requires ArtifactRecord<std::remove_const_t<Record>>
void for_each_member(Record& record, Visit&& visit) {
  using Traits = Fields<std::remove_const_t<Record>>;
  // The tuple is a local, but it holds references, so what visit receives is the record's own
  // member.
  auto members = Traits::members(record);
  // Catches a member added to one place and forgotten in the other. It compares counts, not order,
  // so two swapped names pass.
  static_assert(std::tuple_size_v<decltype(members)> == std::size(Traits::list));
  // The comma fold runs from left to right, which is what makes the written members come out in
  // declaration order.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (visit(I, std::get<I>(members)), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(members)>>());
}

}  // namespace compiled_artifact::artifact_fields
