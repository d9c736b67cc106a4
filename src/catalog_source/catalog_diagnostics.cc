#include "catalog_source/catalog_source.h"

namespace catalog_source {
namespace {

i18n_common::IdentifierSpan identifier_span(const CatalogText& catalog, std::string_view identifier) {
  // Looked up in the parse rather than in a table of every identifier made for each compile: only
  // a failing compile places a diagnostic, and such a table of a large catalog costs more to make
  // and to free than the rest of the catalog's checks.
  if (catalog.parsed != nullptr) {
    const fluent::SourceSlice* name = nullptr;
    if (identifier.starts_with('-')) {
      const auto term = catalog.parsed->terms.find(identifier.substr(1));
      if (term != catalog.parsed->terms.end()) name = &term->second.id.name;
    } else if (const fluent::Message* message = catalog_records::find_catalog_message(*catalog.parsed, identifier)) {
      name = &message->id.name;
    }
    if (name != nullptr) return {name->start(), name->end()};
  }
  return i18n_common::find_identifier_line(catalog.source, identifier);
}

}  // namespace

I18nDiagnostic diagnostic_at_message(std::string_view code, std::string message, const CatalogText& catalog,
                                     std::string_view identifier) {
  const i18n_common::IdentifierSpan span = identifier_span(catalog, identifier);
  I18nDiagnostic diagnostic = i18n_common::locate_diagnostic(i18n_common::make_diagnostic(code, std::move(message)),
                                                            catalog.path, catalog.source, span.start, span.end);
  i18n_common::set_diagnostic_message_id(diagnostic, identifier);
  return diagnostic;
}

I18nDiagnostic placed_at_message(I18nDiagnostic diagnostic, const CatalogText& catalog, std::string_view identifier) {
  if (diagnostic.path || diagnostic.code.starts_with("I18N_INTERNAL_")) return diagnostic;
  I18nDiagnostic placed = diagnostic_at_message(diagnostic.code, std::move(diagnostic.message), catalog, identifier);
  placed.related = std::move(diagnostic.related);
  placed.for_stack = diagnostic.for_stack;
  return placed;
}

I18nDiagnostic diagnostic_at_comment_line(std::string_view code, std::string message, const CatalogText& catalog,
                                          const fluent::Message& message_entry, const fluent::SourceSlice& line) {
  I18nDiagnostic diagnostic = i18n_common::locate_diagnostic(i18n_common::make_diagnostic(code, std::move(message)),
                                                            catalog.path, catalog.source, line.start(), line.end());
  i18n_common::set_diagnostic_message_id(diagnostic, message_entry.id.name.text());
  return diagnostic;
}

}  // namespace catalog_source
