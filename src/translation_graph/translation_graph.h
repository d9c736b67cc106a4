#pragma once
// Who owns which message in a compile, whether its catalogs and locales fit together, the typed
// interface of every public output, and the locale and catalogs that serve an output as a whole.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fluent/syntax_tree.h"
#include "nelvo_catalog_compiler/catalog_input.h"
#include "nelvo_catalog_compiler/compile_request.h"
#include "nelvo_catalog_compiler/output_key.h"
#include "nelvo_catalog_compiler/parsed_catalog.h"
#include "nelvo_i18n/compile_result.h"
#include "nelvo_i18n/diagnostic.h"
#include "nelvo_i18n/manifest.h"

namespace translation_graph {

using nelvo_catalog_compiler::CatalogInput;
using nelvo_catalog_compiler::CompileRequest;
using nelvo_catalog_compiler::OutputKey;
using nelvo_catalog_compiler::ParsedCatalog;
using nelvo_i18n::I18nDiagnostic;
using nelvo_i18n::IdentifierSpan;

template <class T>
using Result = std::expected<T, I18nDiagnostic>;

using FallbackMap = std::map<std::string, std::vector<std::string>>;

struct PackageEntry {
  std::string name;
  std::string source_locale;
  std::vector<std::string> exports;  // in the request's order, repeats included
  friend bool operator==(const PackageEntry&, const PackageEntry&) = default;
};

struct TranslationGraph {
  std::vector<CatalogInput> catalogs;  // a catalog index is a position here
  std::map<std::string, PackageEntry> packages;
  std::map<std::string, std::string> owners;  // message identifier -> owning package
  FallbackMap fallbacks;
};

// ---- The graph ----

// Checks packages, owners, catalog packages, fallback cycles, layer outputs, owner sources and
// @param placement, in that order, and takes the inputs over.
Result<TranslationGraph> build_translation_graph(const CompileRequest& request, std::vector<CatalogInput> catalogs);

// The warnings for variables used without an @param type in owner-source catalogs whose policy
// asks for them, sorted by path, start and message identifier.
Result<std::vector<nelvo_i18n::CompilerDiagnostic>> missing_param_type_warnings(const TranslationGraph& graph);

// The outputs (value, attributes) of every owned message, in OutputKey order.
std::vector<OutputKey> list_public_outputs(const TranslationGraph& graph);

// The owner-source catalog of a message, or of one output of it: among the owner package's
// catalogs in its source locale that define it, the greatest (precedence, layer, path), the
// later input on a full tie.
Result<std::size_t> find_owner_source(const TranslationGraph& graph, std::string_view message_id);
Result<std::size_t> select_owner_source_catalog(const TranslationGraph& graph, const OutputKey& key);

// The identifier span of the output: its attribute's name when the message has that attribute,
// else the message identifier's.
IdentifierSpan definition_span(const ParsedCatalog& catalog, const OutputKey& key);

// Walks the fallbacks from `locale`: a locale met again on the current path is a cycle; locales
// in `finished` are known to be free of cycles and are added to it when their walk ends.
std::expected<void, I18nDiagnostic> check_fallback_cycles(std::string_view locale, const FallbackMap& fallbacks,
                                                          std::set<std::string>& path,
                                                          std::set<std::string>& finished);

// ---- Locales ----

// The locale checks of a compile: active locales, every package's source locale (linked packages
// are already at the end of the request's list), the request's catalogs, then the linked ones
// among `inputs`, then the fallback keys and their targets.
std::expected<void, I18nDiagnostic> check_compile_locales(const CompileRequest& request,
                                                          std::span<const CatalogInput> inputs);

// Appends the fallbacks of `locale` depth first, each locale once, at its first position.
void expand_fallback_locales(const FallbackMap& fallbacks, std::string_view locale, std::vector<std::string>& list);

}  // namespace translation_graph
