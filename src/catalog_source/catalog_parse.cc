// The checked parse of one authored catalog into its ParsedCatalog.
#include <fmt/format.h>

#include "catalog_source/catalog_source.h"
#include "fluent/parser.h"
#include "i18n_common/sha256.h"
#include "i18n_common/text_checks.h"
#include "unicode/debug_escape.h"
#include "unicode/utf8.h"

namespace catalog_source {
namespace {

// Turns the text of an authored catalog into a ParsedCatalog, or into the first diagnostic that
// refuses it. The raw source is searched for bidi controls before the parser runs. The parsed
// entries are then taken in body order, and each message or term passes its literal checks before
// it is moved into the map for its kind. The checks and the two add functions return an optional
// diagnostic, where empty means carry on, and parse_authored_catalog turns the first one present
// into its error. The digest and the attribute index are made only once no entry has been refused.
constexpr std::string_view kBidiCode = "I18N_BIDI_CONTROL_CATALOG";

// The offsets are bytes of catalog.source, end exclusive, so they must come from that same text or
// an exact copy of it.
I18nDiagnostic located(std::string_view code, std::string message, const CatalogText& catalog, std::uint64_t start,
                       std::uint64_t end) {
  return i18n_common::locate_diagnostic(i18n_common::make_diagnostic(code, std::move(message)), catalog.path,
                                       catalog.source, start, end);
}

std::optional<I18nDiagnostic> check_source_bidi(const CatalogText& catalog) {
  const std::optional<std::size_t> at = i18n_common::find_bidi_control(catalog.source);
  if (!at) return std::nullopt;
  // The span covers the whole character, not one byte: U+202E takes three bytes in UTF-8, so at
  // byte 10 it is placed at 10 to 13.
  return located(kBidiCode, "authored catalog contains a prohibited bidi-control character", catalog, *at,
                 *at + unicode::decode_at(catalog.source, *at).length);
}

// The literal checks of one entry: its value, then its attributes in order.
template <class Entry>
std::optional<I18nDiagnostic> check_entry_literals(const Entry& entry, const fluent::Pattern* value,
                                                   const CatalogText& catalog, std::string_view message_id) {
  // Null for a message that has attributes but no value; a term passes the address of its value,
  // which is there in every case.
  if (value) {
    if (auto found = check_literal_bidi(*value, catalog, message_id)) return found;
  }
  for (const fluent::Attribute& attribute : entry.attributes) {
    if (auto found = check_literal_bidi(attribute.value, catalog, message_id)) return found;
  }
  return std::nullopt;
}

// The diagnostic is placed at the repeated identifier, and the earlier definition is attached as a
// note, so both places are shown.
I18nDiagnostic duplicate_definition(std::string_view code, std::string message, const CatalogText& catalog,
                                    const fluent::Identifier& repeated, const fluent::Identifier& earlier,
                                    std::string_view message_id) {
  I18nDiagnostic diagnostic =
      located(code, std::move(message), catalog, repeated.name.start(), repeated.name.end());
  i18n_common::set_diagnostic_message_id(diagnostic, message_id);
  i18n_common::add_related_note(diagnostic, i18n_common::previous_definition_note(
                                               catalog.path, catalog.source, earlier.name.start(), earlier.name.end()));
  return diagnostic;
}

// Files the entry under its identifier, or refuses it as defined twice or for a bidi literal.
std::optional<I18nDiagnostic> add_message(fluent::Message& message, ParsedCatalog& parsed,
                                          const CatalogText& catalog) {
  const std::string id(message.id.name.text());
  const fluent::Pattern* value = message.value ? &*message.value : nullptr;
  if (auto found = check_entry_literals(message, value, catalog, id)) return found;
  // One walk down the tree: the message is moved in only when its identifier is new.
  const auto [earlier, added] = parsed.messages.try_emplace(id, std::move(message));
  if (!added) {
    // try_emplace leaves its argument alone when the key is taken, so message.id can still be read
    // here for the second place.
    return duplicate_definition("I18N_DUPLICATE_MESSAGE",
                                fmt::format("message {} is defined twice", unicode::debug_quoted(id)), catalog,
                                message.id, earlier->second.id, id);
  }
  return std::nullopt;
}

// Works as add_message does, with two forms of the name: the term -brand is stored under "brand"
// but reported as "-brand". Messages have their own map, so a message brand does not clash with
// it.
std::optional<I18nDiagnostic> add_term(fluent::Term& term, ParsedCatalog& parsed, const CatalogText& catalog) {
  const std::string id(term.id.name.text());
  const std::string message_id = "-" + id;
  // Must come before the move below, which empties the term. It also means that a repeated term
  // with a bidi literal is refused for the literal.
  if (auto found = check_entry_literals(term, &term.value, catalog, message_id)) return found;
  const auto [earlier, added] = parsed.terms.try_emplace(id, std::move(term));
  if (!added) {
    return duplicate_definition("I18N_DUPLICATE_TERM", fmt::format("term -{} is defined twice", id), catalog,
                                term.id, earlier->second.id, message_id);
  }
  return std::nullopt;
}

}  // namespace

Result<ParsedCatalog> parse_authored_catalog(std::string_view path, std::string_view source) {
  const CatalogText catalog{path, source};
  if (auto refused = check_source_bidi(catalog)) return std::unexpected(std::move(*refused));

  // The parser gets its own copy, byte for byte, so the offsets in the tree also fit `source` and
  // can be used to place diagnostics in `catalog`.
  std::expected<fluent::Resource, fluent::ResourceWithErrors> resource =
      fluent::parse_resource(fluent::SourceSlice::whole(std::string(source)));
  if (!resource) {
    // Only the first error is reported; front() relies on a failed parse listing at least one.
    const fluent::ParseError& first = resource.error().errors.front();
    I18nDiagnostic refused =
        located("I18N_FTL_SYNTAX", first.description, catalog, first.position.start, first.position.end);
    // Both kinds of failure share one code, so this flag keeps nesting too deep for the stack
    // apart from ordinary syntax errors.
    refused.for_stack = first.kind == fluent::ParseErrorKind::too_deep_for_stack;
    return std::unexpected(std::move(refused));
  }

  ParsedCatalog parsed;
  for (fluent::Entry& entry : resource->body) {
    // Stays empty for an entry that matches none of the branches, such as a standalone comment,
    // which is then passed over.
    std::optional<I18nDiagnostic> refused;
    if (auto* message = std::get_if<fluent::Message>(&entry)) {
      refused = add_message(*message, parsed, catalog);
    } else if (auto* term = std::get_if<fluent::Term>(&entry)) {
      refused = add_term(*term, parsed, catalog);
    } else if (std::holds_alternative<fluent::Junk>(entry)) {
      // Made without a location, so the message itself names the catalog.
      refused = i18n_common::make_diagnostic(
          "I18N_FTL_JUNK", fmt::format("catalog {} contains an unparsed Junk entry", unicode::debug_quoted(path)));
    }
    if (refused) return std::unexpected(std::move(*refused));
  }
  parsed.digest = i18n_common::sha256_hex(source);
  catalog_records::index_message_attributes(parsed);
  return parsed;
}

Result<ParsedCatalog> parse_authored_catalog(const CatalogSpec& spec) {
  return parse_authored_catalog(spec.path, spec.source);
}

}  // namespace catalog_source
