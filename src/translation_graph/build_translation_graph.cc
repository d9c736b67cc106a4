/*
 * Builds the graph of packages, message owners, catalogs and locale fallbacks for one compile
 * request, and refuses input that breaks its rules. The catalogs are moved in first, since handing
 * out owners reads them; the checks then run one after another over the filled graph. Each step
 * returns a diagnostic on its first failure, which ends the build, so a caller gets either a graph
 * that passed them all or a single error.
 */
#include <fmt/format.h>

#include <tuple>

#include "catalog_source/catalog_source.h"
#include "translation_graph/catalog_lookup.h"

namespace translation_graph {
namespace {

using i18n_common::make_diagnostic;

// Packages are handled in request order, and that order matters: an identifier taken implicitly by
// an earlier package makes a later package that exports it explicitly fail as a duplicate owner.
std::expected<void, I18nDiagnostic> add_packages(const CompileRequest& request, TranslationGraph& graph) {
  for (const catalog_records::PackageSpec& spec : request.packages) {
    auto [entry, inserted] = graph.packages.try_emplace(spec.name, PackageEntry{spec.name, spec.source_locale, spec.exports});
    if (!inserted) {
      return std::unexpected(
          make_diagnostic("I18N_DUPLICATE_PACKAGE", fmt::format("package {} is declared more than once", spec.name)));
    }
    for (const std::string& message_id : spec.exports) {
      // When the identifier is already owned, owner points at the existing entry, which supplies
      // the first package name in the message.
      auto [owner, owned] = graph.owners.try_emplace(message_id, spec.name);
      if (!owned) {
        return std::unexpected(make_diagnostic(
            "I18N_DUPLICATE_OWNER",
            fmt::format("message {} is exported by both {} and {}", quoted(message_id), owner->second, spec.name)));
      }
    }
    if (!spec.exports.empty()) continue;
    // Implicit exports take what nobody owns yet; the map visits the identifiers in byte order, so
    // an identifier past every owned one is placed at the end without a walk down the tree.
    for (const CatalogInput& catalog : graph.catalogs) {
      // Only catalogs in the package's own source locale give it implicit exports; a message found
      // solely in a translation gets no owner from this loop.
      if (catalog.package != spec.name || catalog.locale != spec.source_locale) continue;
      for (const auto& [message_id, message] : catalog.parsed->messages) {
        // The end position is just a hint. If the identifier has an owner already, try_emplace
        // leaves that entry alone and no error is raised, unlike for explicit exports.
        graph.owners.try_emplace(graph.owners.end(), message_id, spec.name);
      }
    }
  }
  return {};
}

std::expected<void, I18nDiagnostic> check_catalog_packages(const TranslationGraph& graph) {
  for (const CatalogInput& catalog : graph.catalogs) {
    if (!graph.packages.contains(catalog.package)) {
      return std::unexpected(make_diagnostic(
          "I18N_UNKNOWN_PACKAGE",
          fmt::format("catalog {} names unknown package {}", quoted(catalog.path), catalog.package)));
    }
  }
  return {};
}

std::expected<void, I18nDiagnostic> check_fallback_graph(const FallbackMap& fallbacks) {
  // Shared by the searches from all starting locales, whereas path starts empty for each of them.
  std::set<std::string> finished;
  for (const auto& [locale, targets] : fallbacks) {
    std::set<std::string> path;
    if (auto checked = check_fallback_cycles(locale, fallbacks, path, finished); !checked) return checked;
  }
  return {};
}

// No two catalogs of one locale, precedence and layer may define the same message. A catalog's
// own messages have distinct identifiers, so a catalog alone in its layer is not looked at.
std::expected<void, I18nDiagnostic> check_layer_outputs(const TranslationGraph& graph) {
  using Layer = std::tuple<std::string_view, std::int32_t, std::string_view>;
  using LayerOutput = std::tuple<std::string_view, std::int32_t, std::string_view, std::string_view>;
  const auto layer_of = [](const CatalogInput& catalog) {
    return Layer{catalog.locale, catalog.precedence, catalog.layer};
  };
  // Counts catalogs per layer first. With two catalogs at (fr, 0, base) and one at (fr, 1, base),
  // the first two are compared with each other and the third is skipped. The keys are views into
  // graph.catalogs, which stays unchanged while these maps live.
  std::map<Layer, std::size_t> catalogs_in_layer;
  for (const CatalogInput& catalog : graph.catalogs) ++catalogs_in_layer[layer_of(catalog)];
  std::map<LayerOutput, std::size_t> first_definition;
  for (std::size_t index = 0; index < graph.catalogs.size(); ++index) {
    const CatalogInput& catalog = graph.catalogs[index];
    if (catalogs_in_layer[layer_of(catalog)] == 1) continue;
    for (const auto& [message_id, message] : catalog.parsed->messages) {
      // Maps each output to the index of the catalog that defined it first, so a second definition
      // can point back to it.
      auto [earlier, inserted] = first_definition.try_emplace(
          LayerOutput{catalog.locale, catalog.precedence, catalog.layer, message_id}, index);
      if (inserted) continue;
      const CatalogInput& previous = graph.catalogs[earlier->second];
      // The lookup cannot come back null: the index was recorded while walking that same catalog's
      // messages, under this identifier.
      const fluent::SourceSlice& previous_id = find_message(*previous.parsed, message_id)->id.name;
      I18nDiagnostic diagnostic = i18n_common::locate_diagnostic(
          make_diagnostic("I18N_DUPLICATE_LAYER_OUTPUT",
                          fmt::format("message {} is defined more than once in locale {}, layer {}, precedence {}",
                                      quoted(message_id), catalog.locale, catalog.layer, catalog.precedence)),
          catalog.path, source_of(catalog), message.id.name.start(), message.id.name.end());
      i18n_common::set_diagnostic_message_id(diagnostic, message_id);
      i18n_common::add_related_note(diagnostic,
                                   i18n_common::previous_definition_note(previous.path, source_of(previous),
                                                                        previous_id.start(), previous_id.end()));
      // The diagnostic is placed at the later definition in catalog order, with the earlier one
      // attached as a note.
      return std::unexpected(std::move(diagnostic));
    }
  }
  return {};
}

// Matters for explicit exports: an implicit one was taken from a catalog of the owner in its
// source locale, so it passes.
std::expected<void, I18nDiagnostic> check_owner_sources(const TranslationGraph& graph) {
  for (const auto& [message_id, owner] : graph.owners) {
    // Every owner is the name of a package that add_packages had already entered, so at() finds
    // it.
    const PackageEntry& package = graph.packages.at(owner);
    bool defined = false;
    for (const CatalogInput& catalog : graph.catalogs) {
      // All three must hold for the same catalog; a definition in another package or another
      // locale does not count.
      if (catalog.package == owner && catalog.locale == package.source_locale &&
          find_message(*catalog.parsed, message_id) != nullptr) {
        defined = true;
        break;
      }
    }
    if (!defined) {
      return std::unexpected(make_diagnostic(
          "I18N_OWNER_SOURCE_MISSING", fmt::format("owner {} does not define exported message {} in source locale {}",
                                                   owner, quoted(message_id), package.source_locale)));
    }
  }
  return {};
}

// @param lines stand only on the owner's source message, or on an identical copy of it in another
// catalog of the source locale.
std::expected<void, I18nDiagnostic> check_param_placement(const TranslationGraph& graph) {
  for (std::size_t index = 0; index < graph.catalogs.size(); ++index) {
    const CatalogInput& catalog = graph.catalogs[index];
    for (const auto& [message_id, message] : catalog.parsed->messages) {
      auto declarations = catalog_source::collect_param_declarations(message, catalog_source::CatalogText::of(catalog));
      if (!declarations) return std::unexpected(std::move(declarations.error()));
      // The owner is looked up only for messages that carry declarations, but a failure to collect
      // them is returned for any message.
      if (declarations->empty()) continue;
      auto owner_source = find_owner_source(graph, message_id);
      if (!owner_source) return std::unexpected(std::move(owner_source.error()));
      // This catalog is itself the owner's source, where declarations belong.
      if (*owner_source == index) continue;
      const CatalogInput& source = graph.catalogs[*owner_source];
      // The test is on locale, not package, so a catalog of another package may repeat the
      // declarations too. In other locales even an identical copy is refused.
      if (catalog.locale == graph.packages.at(*find_owner(graph, message_id)).source_locale) {
        auto source_declarations = catalog_source::collect_param_declarations(
            *find_message(*source.parsed, message_id), catalog_source::CatalogText::of(source));
        if (!source_declarations) return std::unexpected(std::move(source_declarations.error()));
        // Equality is judged on the collected declarations, not on the text of the messages.
        if (*declarations == *source_declarations) continue;
      }
      return std::unexpected(diagnostic_at_message(
          "I18N_TRANSLATION_PARAM_DECLARATION",
          fmt::format("only the defining owner's source message or an exact source-locale override may declare "
                      "@param values for {}",
                      quoted(message_id)),
          catalog, message_id));
    }
  }
  return {};
}

}  // namespace

// Takes the catalogs by value and moves them into the graph, while the request is only read.
Result<TranslationGraph> build_translation_graph(const CompileRequest& request, std::vector<CatalogInput> catalogs) {
  TranslationGraph graph;
  graph.catalogs = std::move(catalogs);
  if (auto added = add_packages(request, graph); !added) return std::unexpected(std::move(added.error()));
  // Has to follow add_packages, which fills the owners.
  index_owners(graph);
  if (auto checked = check_catalog_packages(graph); !checked) return std::unexpected(std::move(checked.error()));
  if (auto checked = check_fallback_graph(request.fallbacks); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  // The fallbacks are copied in after their cycle check has passed, so a graph that is returned
  // holds no unchecked ones.
  graph.fallbacks = request.fallbacks;
  if (auto checked = check_layer_outputs(graph); !checked) return std::unexpected(std::move(checked.error()));
  if (auto checked = check_owner_sources(graph); !checked) return std::unexpected(std::move(checked.error()));
  if (auto checked = check_param_placement(graph); !checked) return std::unexpected(std::move(checked.error()));
  return graph;
}

}  // namespace translation_graph
