#include "catalog_source/catalog_source.h"

namespace catalog_source {
namespace {

i18n_common::IdentifierSpan identifier_span(const CatalogText& catalog, std::string_view identifier) {
  if (catalog.entry_index) {
    const auto indexed = catalog.entry_index->find(std::string(identifier));
    if (indexed != catalog.entry_index->end()) return indexed->second;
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

I18nDiagnostic diagnostic_at_comment_line(std::string_view code, std::string message, const CatalogText& catalog,
                                          const fluent::Message& message_entry, const fluent::SourceSlice& line) {
  I18nDiagnostic diagnostic = i18n_common::locate_diagnostic(i18n_common::make_diagnostic(code, std::move(message)),
                                                            catalog.path, catalog.source, line.start(), line.end());
  i18n_common::set_diagnostic_message_id(diagnostic, message_entry.id.name.text());
  return diagnostic;
}

}  // namespace catalog_source
