/*
 * Gives a warning for each variable that a message uses without declaring its type, where the
 * owner's source catalog has the warning policy. For each owned message it picks that catalog,
 * collects the names used in the value and attributes, and walks them along the declarations. An
 * owner source that cannot be found or declarations that cannot be read end it with an error
 * instead of a partial list.
 */
#include <fmt/format.h>

#include <algorithm>
#include <tuple>

#include "catalog_source/catalog_source.h"
#include "translation_graph/catalog_lookup.h"

namespace translation_graph {

Result<std::vector<compiled_artifact::CompilerDiagnostic>> missing_param_type_warnings(const TranslationGraph& graph) {
  std::vector<compiled_artifact::CompilerDiagnostic> warnings;
  std::map<std::size_t, unicode::LineIndex> lines;  // by catalog index
  for (const auto& [message_id, owner] : graph.owners) {
    auto owner_source = find_owner_source(graph, message_id, owner);
    if (!owner_source) return std::unexpected(std::move(owner_source.error()));
    const CatalogInput& catalog = graph.catalogs[*owner_source];
    // Comes after the owner lookup, so a missing source is an error whatever the policy.
    if (catalog.missing_param_type != catalog_records::MissingParamPolicy::warning) continue;
    const fluent::Message& message = *find_message(*catalog.parsed, message_id);
    auto declared = catalog_source::collect_param_declarations(message, catalog_source::CatalogText::of(catalog));
    if (!declared) return std::unexpected(std::move(declared.error()));
    std::vector<std::string> used;
    if (message.value) used = catalog_source::list_pattern_variables(*message.value);
    for (const fluent::Attribute& attribute : message.attributes) {
      std::vector<std::string> more = catalog_source::list_pattern_variables(attribute.value);
      used.insert(used.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    catalog_source::sort_source_names(used);
    // A variable used in both the value and an attribute is warned about once.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Both in name order: one walk along the two.
    auto declaration = declared->begin();
    for (const std::string& name : used) {
      while (declaration != declared->end() && declaration->first < name) ++declaration;
      if (declaration != declared->end() && declaration->first == name) continue;
      const IdentifierSpan span = first_variable_reference(message, name);
      // A catalog's line index is built at its first warning and reused.
      const unicode::LineColumn where =
          lines.try_emplace(*owner_source, source_of(catalog)).first->second.at(span.start);
      warnings.push_back({"nelvo.i18n.missing-param-type", "warning",
                          fmt::format("Message {} uses ${} without an @param type declaration.", quoted(message_id),
                                      name),
                          catalog.path, span.start, span.end, where.line, where.column, message_id});
    }
  }
  // Warnings were gathered by message identifier; the result follows their place in the sources.
  std::stable_sort(warnings.begin(), warnings.end(), [](const auto& a, const auto& b) {
    return std::tie(a.path, a.start, a.message_id) < std::tie(b.path, b.start, b.message_id);
  });
  return warnings;
}

}  // namespace translation_graph
