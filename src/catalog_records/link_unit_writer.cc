/*
 * Writes link units as compact JSON and computes the revision that seals them. seal_link_unit_json
 * digests the packages and catalogs while it writes them, and compute_link_unit_revision builds
 * the same bytes separately and hashes them in one go. Both go through the same package and
 * catalog writers and must agree byte for byte, or a sealed unit would not match its recomputed
 * revision.
 */
#include "catalog_records/fluent_tree_json.h"
#include "catalog_records/link_unit.h"
#include "i18n_common/sha256.h"
#include "json/writer.h"

namespace catalog_records {
namespace {

using json::ArrayWriter;
using json::ObjectWriter;

// `piece_written()` is called after each message and each variant of a select, where a digest may
// take the text written so far.
void write_parsed_catalog(const ParsedCatalog& parsed, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  json::write_string(object.member("digest"), parsed.digest);
  // Messages and terms are keyed by identifier and follow the order of their maps, so equal
  // catalogs give equal text whatever order they were filled in.
  ObjectWriter messages(object.member("messages"));
  for (const auto& [id, message] : parsed.messages) {
    write_message_json(message, messages.member(id), piece_written);
    piece_written();
  }
  messages.close();
  ObjectWriter terms(object.member("terms"));
  // Terms get no call of their own after each one; only variants inside them make one, and the
  // remaining text waits for a later call or the last update.
  for (const auto& [id, term] : parsed.terms) write_term_json(term, terms.member(id), piece_written);
  terms.close();
  object.close();
}

template <class Record, class Write>
void write_list(const std::vector<Record>& records, Write write, std::string& out) {
  ArrayWriter array(out);
  for (const auto& record : records) write(record, array.element());
  array.close();
}

// The parse is dereferenced untested, relying on the rule that LinkCatalog::parsed is never null.
void write_link_catalog(const LinkCatalog& catalog, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  json::write_string(object.member("path"), catalog.path);
  json::write_string(object.member("package"), catalog.package);
  json::write_string(object.member("locale"), catalog.locale);
  json::write_string(object.member("source_digest"), catalog.source_digest);
  json::write_string(object.member("diagnostic_layout"), catalog.diagnostic_layout);
  json::write_string(object.member("missing_param_type"), missing_param_policy_name(catalog.missing_param_type));
  write_parsed_catalog(*catalog.parsed, object.member("parsed"), piece_written);
  object.close();
}

// A digest takes the catalogs' text in pieces of about this size, while they are still in cache.
constexpr std::size_t kDigestPiece = 1 << 16;

// The revision's place in the text until it is known: 64 characters, as a digest's hex is.
constexpr std::string_view kRevisionPlaceholder =
    "0000000000000000000000000000000000000000000000000000000000000000";

}  // namespace

void write_package_spec_json(const PackageSpec& package, std::string& out) {
  ObjectWriter object(out);
  json::write_string(object.member("name"), package.name);
  json::write_string(object.member("source_locale"), package.source_locale);
  ArrayWriter exports(object.member("exports"));
  for (const auto& id : package.exports) json::write_string(exports.element(), id);
  exports.close();
  object.close();
}

void write_link_catalog_json(const LinkCatalog& catalog, std::string& out) {
  // Nothing digests the text while it grows here, so the callback does nothing.
  write_link_catalog(catalog, out, [] {});
}

// Writes the revision the unit already holds and does not compute it; seal_link_unit_json is the
// one that sets it.
std::string write_link_unit_json(const LinkUnit& unit) {
  std::string out;
  ObjectWriter object(out);
  json::write_integer(object.member("schema_version"), unit.schema_version);
  json::write_string(object.member("compiler_version"), unit.compiler_version);
  json::write_string(object.member("revision"), unit.revision);
  write_list(unit.packages, write_package_spec_json, object.member("packages"));
  write_list(unit.catalogs, write_link_catalog_json, object.member("catalogs"));
  object.close();
  return out;
}

std::string seal_link_unit_json(LinkUnit& unit) {
  i18n_common::Sha256Stream digest;
  // The digest's text begins with ["0.1.0", which never appears in the unit itself and so is fed
  // in by hand.
  std::string head = "[";
  json::write_string(head, kLinkUnitCompilerVersion);
  head.push_back(',');
  digest.update(head);

  std::string out;
  ObjectWriter object(out);
  json::write_integer(object.member("schema_version"), unit.schema_version);
  json::write_string(object.member("compiler_version"), unit.compiler_version);
  // member() returns `out` with the key already written, so its size is where the value's opening
  // quote will stand.
  const std::size_t revision_start = object.member("revision").size();
  json::write_string(out, kRevisionPlaceholder);
  // Taken after the key is written, so the digest starts at the array's own bracket and leaves the
  // key out.
  std::size_t digested = object.member("packages").size();
  write_list(unit.packages, write_package_spec_json, out);
  digest.update(std::string_view(out).substr(digested));
  // In the unit a comma and the catalogs key stand between the arrays; the digest needs the comma
  // alone.
  digest.update(",");
  digested = object.member("catalogs").size();
  // Small pieces wait. With `digested` at 500, a call at size 60500 has 60000 new bytes, under
  // 65536, and returns; a call at 70500 digests 70000 bytes and moves the mark to 70500.
  const PieceWritten take_piece = [&] {
    if (out.size() - digested < kDigestPiece) return;
    digest.update(std::string_view(out).substr(digested));
    digested = out.size();
  };
  ArrayWriter catalogs(out);
  for (const LinkCatalog& catalog : unit.catalogs) write_link_catalog(catalog, catalogs.element(), take_piece);
  catalogs.close();
  // Takes what is left, with the array's closing bracket. It must come after catalogs.close() and
  // before object.close(), whose brace is not part of the digest.
  digest.update(std::string_view(out).substr(digested));
  digest.update("]");
  object.close();

  unit.revision = digest.hex();
  // Skips the opening quote and overwrites the placeholder with hex of equal length, so nothing
  // shifts. With schema version 1 and compiler version 0.1.0 the quote is at 58 and the digits
  // fill 59 to 122.
  out.replace(revision_start + 1, kRevisionPlaceholder.size(), unit.revision);
  return out;
}

std::string compute_link_unit_revision(const std::vector<PackageSpec>& packages,
                                       const std::vector<LinkCatalog>& catalogs) {
  std::string out;
  ArrayWriter array(out);
  // The array writer sets the brackets and commas that seal_link_unit_json adds by hand.
  json::write_string(array.element(), kLinkUnitCompilerVersion);
  write_list(packages, write_package_spec_json, array.element());
  write_list(catalogs, write_link_catalog_json, array.element());
  array.close();
  return i18n_common::sha256_hex(out);
}

i18n_common::I18nDiagnostic link_unit_json_error(const json::Error& error) {
  return i18n_common::make_diagnostic("I18N_LINK_UNIT_JSON", error.text());
}

}  // namespace catalog_records
