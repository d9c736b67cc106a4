/*
 * Turns short Fluent sources into the catalog inputs and graphs that the translation graph tests
 * work on, and builds the diagnostics they expect. A test describes its catalogs as plain records;
 * each is parsed, its messages and terms are indexed by name, and the resulting inputs go with the
 * packages and fallbacks into one graph build. Parse and build failures are recorded as test
 * failures, but a value is still returned, so the calling test runs on. The printers make failed
 * comparisons readable.
 */
#pragma once
// Catalog inputs made from Fluent text, for the tests of the translation graph.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fluent/parser.h"
#include "translation_graph/translation_graph.h"

namespace i18n_common {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type it prints. Absent numbers print as 0, so a diagnostic without a span looks like one at
// 0..0, and related diagnostics show as a count.
inline void PrintTo(const I18nDiagnostic& d, std::ostream* os) {
  *os << d.code << " \"" << d.message << "\" path=" << d.path.value_or("-") << " span=" << d.start.value_or(0) << ".."
      << d.end.value_or(0) << " at " << d.line.value_or(0) << ":" << d.column.value_or(0)
      << " id=" << d.message_id.value_or("-") << " related=" << d.related.size();
}

}  // namespace i18n_common

namespace compiled_artifact {

inline void PrintTo(const ParameterMetadata& m, std::ostream* os) {
  *os << m.type_name << (m.direct ? " direct" : " inherited") << " [";
  // A missing description prints as "-", the same as a description that is a single dash.
  for (const auto& d : m.declarations) {
    *os << " {" << d.path << " " << d.start << ".." << d.end << " " << d.line << ":" << d.column << " "
        << d.description.value_or("-") << (d.annotated ? " annotated" : "") << "}";
  }
  *os << " ]";
}

}  // namespace compiled_artifact

namespace graph_fixtures {

using catalog_records::CatalogInput;
using catalog_records::CompileRequest;
using catalog_records::MissingParamPolicy;
using catalog_records::PackageSpec;
using catalog_records::ParsedCatalog;
using i18n_common::I18nDiagnostic;

// Tests fill this by position, as in {"en.ftl", "app", "en", source, "app", 0, policy}, so
// reordering the fields or inserting one before the end changes what those lists mean.
struct Catalog {
  std::string path;
  std::string package;
  std::string locale;
  std::string source;
  std::string layer = "app";
  std::int32_t precedence = 0;
  MissingParamPolicy policy = MissingParamPolicy::warning;
};

// Text that fails to parse is reported under its path and yields an input whose message and term
// maps are empty.
inline CatalogInput make_input(const Catalog& catalog) {
  auto source = std::make_shared<const std::string>(catalog.source);
  auto text = fluent::SourceSlice::whole(source);
  auto resource = fluent::parse_resource(text);
  EXPECT_TRUE(resource.has_value()) << catalog.path;
  auto parsed = std::make_shared<ParsedCatalog>();
  if (resource) {
    for (auto& entry : resource->body) {
      if (auto* message = std::get_if<fluent::Message>(&entry)) {
        // The key string is built from the name before emplace moves the message away. A second
        // message of the same name is dropped, as emplace keeps the entry already there. Entries
        // that are neither messages nor terms are skipped.
        parsed->messages.emplace(std::string(message->id.name.text()), std::move(*message));
      } else if (auto* term = std::get_if<fluent::Term>(&entry)) {
        parsed->terms.emplace(std::string(term->id.name.text()), std::move(*term));
      }
    }
  }
  CatalogInput input;
  input.path = catalog.path;
  input.package = catalog.package;
  input.layer = catalog.layer;
  input.locale = catalog.locale;
  // This is the same string the parser was given, so byte spans found in the parsed entries can be
  // checked against it.
  input.source = source;
  input.precedence = catalog.precedence;
  input.missing_param_type = catalog.policy;
  input.parsed = std::move(parsed);
  return input;
}

// The order is kept because tests address a catalog by its position in this list, as with index 1
// for the second one.
inline std::vector<CatalogInput> make_inputs(const std::vector<Catalog>& catalogs) {
  std::vector<CatalogInput> inputs;
  for (const Catalog& catalog : catalogs) inputs.push_back(make_input(catalog));
  return inputs;
}

inline I18nDiagnostic diagnostic(std::string_view code, std::string message) {
  return i18n_common::make_diagnostic(code, std::move(message));
}

// A diagnostic located at [start, end) of `path`, with its line and column and message identifier.
inline I18nDiagnostic located(std::string_view code, std::string message, std::string path, std::uint64_t start,
                              std::uint64_t end, std::uint64_t line, std::uint64_t column,
                              std::optional<std::string> message_id) {
  I18nDiagnostic result = i18n_common::make_diagnostic(code, std::move(message));
  result.path = std::move(path);
  result.start = start;
  result.end = end;
  result.line = line;
  result.column = column;
  result.message_id = std::move(message_id);
  return result;
}

}  // namespace graph_fixtures

namespace graph_fixtures {

// Builds the graph of one request: packages and catalogs; the build must succeed.
inline translation_graph::TranslationGraph make_graph(const std::vector<PackageSpec>& packages,
                                                      const std::vector<Catalog>& catalogs,
                                                      translation_graph::FallbackMap fallbacks = {}) {
  CompileRequest request;
  request.packages = packages;
  request.fallbacks = std::move(fallbacks);
  auto graph = translation_graph::build_translation_graph(request, make_inputs(catalogs));
  // A fatal assertion cannot be used in a function that returns a value, so a failed build is
  // recorded here and an empty graph goes back to the test.
  EXPECT_TRUE(graph.has_value()) << graph.error().message;
  return graph ? std::move(*graph) : translation_graph::TranslationGraph{};
}

// The byte offset of the `occurrence`-th (0-based) `needle` in `text`, plus `skip`.
inline std::uint64_t offset_of(std::string_view text, std::string_view needle, std::size_t skip = 0,
                               int occurrence = 0) {
  // Each further search starts one byte after the last match, so overlapping matches count: "aa"
  // in "aaa" is at 0 and then at 1. A skip of 1 steps over the "$" of a variable to the start of
  // its name.
  std::size_t at = text.find(needle);
  for (int i = 0; i < occurrence && at != std::string_view::npos; ++i) at = text.find(needle, at + 1);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return at + skip;
}

}  // namespace graph_fixtures
