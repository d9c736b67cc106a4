// What one catalog source defines and references, for editors.
#include <algorithm>

#include "catalog_source/catalog_source.h"

namespace catalog_source {
namespace {

// By start, then end, then token; equal keys keep their order.
void sort_tokens(std::vector<AnalysisToken>& tokens) {
  // Tokens are collected in the order of the catalog's maps, messages before terms, so this sort
  // is what puts them in source order: a term at byte 0 comes before a message at byte 40.
  std::ranges::stable_sort(tokens, [](const AnalysisToken& a, const AnalysisToken& b) {
    if (a.start != b.start) return a.start < b.start;
    if (a.end != b.end) return a.end < b.end;
    return a.token < b.token;
  });
}

// The span covers the bare identifier even where the token says more: "-brand" written at byte 0
// has the span 1 to 6, and "id.attribute" has the span of the attribute's name alone.
AnalysisToken definition(std::string_view kind, std::string token, const fluent::Identifier& id) {
  return {kind, std::move(token), id.name.start(), id.name.end()};
}

}  // namespace

void write_analysis_tokens_json(json::ObjectWriter& object, std::string_view key,
                                const std::vector<AnalysisToken>& tokens) {
  // The writers nest: each record is closed before the next element is opened, and the array
  // before the caller adds another member.
  json::ArrayWriter array(object.member(key));
  for (const AnalysisToken& token : tokens) {
    json::ObjectWriter record(array.element());
    json::write_string(record.member("kind"), token.kind);
    json::write_string(record.member("token"), token.token);
    json::write_integer(record.member("start"), token.start);
    json::write_integer(record.member("end"), token.end);
    record.close();
  }
  array.close();
}

Result<std::string> analyze_source(std::string_view path, std::string_view source) {
  // Only the path and the source matter: no locale, package or layer rule applies here.
  Result<ParsedCatalog> parsed = parse_authored_catalog(path, source);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  // With the parse attached, diagnostics find a message by its definition instead of searching the
  // lines for it.
  const CatalogText catalog{path, source, &*parsed};

  std::vector<AnalysisToken> definitions;
  std::vector<AnalysisToken> references;
  for (const auto& [id, message] : parsed->messages) {
    // A refusal here or in the next check ends the whole analysis, and the tokens gathered so far
    // are dropped.
    Result<ParamTypes> declarations = collect_param_declarations(message, catalog);
    if (!declarations) return std::unexpected(std::move(declarations.error()));
    if (auto unused = check_unused_params(message, *declarations, catalog)) return std::unexpected(std::move(*unused));
    definitions.push_back(definition("message", id, message.id));
    // A message may have attributes only, and then it adds its definition but no references of a
    // value.
    if (message.value) walk_pattern_references(*message.value, references);
    for (const fluent::Attribute& attribute : message.attributes) {
      definitions.push_back(definition("attribute", id + "." + std::string(attribute.id.name.text()), attribute.id));
      walk_pattern_references(attribute.value, references);
    }
  }
  for (const auto& [id, term] : parsed->terms) {
    definitions.push_back(definition("term", "-" + id, term.id));
    walk_pattern_references(term.value, references);
    // A term's attributes are searched for references but are not listed as definitions, unlike
    // those of a message.
    for (const fluent::Attribute& attribute : term.attributes) walk_pattern_references(attribute.value, references);
  }
  sort_tokens(definitions);
  sort_tokens(references);

  std::string out;
  json::ObjectWriter result(out);
  json::write_integer(result.member("schema_version"), 1);
  write_analysis_tokens_json(result, "definitions", definitions);
  write_analysis_tokens_json(result, "references", references);
  // `result` writes into `out`, so the object is closed before the string is returned.
  result.close();
  return out;
}

}  // namespace catalog_source
