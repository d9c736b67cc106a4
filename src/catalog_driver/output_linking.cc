#include "catalog_driver/driver_phases.h"
#include "catalog_lowering/linked_bundles.h"
#include "catalog_lowering/output_linking.h"

namespace catalog_driver {

Result<void> link_public_outputs(const translation_graph::TranslationGraph& graph,
                                 const format_registry::FormatRegistrySpec& registry,
                                 const std::vector<std::string>& locales,
                                 const std::vector<catalog_records::OutputKey>& outputs, LinkedOutputs kept,
                                 compiled_artifact::CompileResult& result) {
  catalog_lowering::LinkedBundles bundles;
  {
    catalog_lowering::CompileLinking linking;
    for (const std::string& locale : locales) {
      compiled_artifact::OrderedMap<compiled_artifact::ManifestEntry> entries;
      for (const catalog_records::OutputKey& key : outputs) {
        auto entry = catalog_lowering::link_public_output(graph, locale, key, linking);
        if (!entry) return std::unexpected(std::move(entry.error()));
        // The outputs come in key order, which is almost always their texts' order too: placed
        // after the last entry, an entry needs no walk down the tree.
        if (kept == LinkedOutputs::artifact) {
          entries.emplace_hint(entries.end(), catalog_records::output_key_text(key), std::move(*entry));
        }
        ++result.stats.linked_outputs;
      }
      if (kept == LinkedOutputs::artifact) result.manifest.insert_or_assign(locale, std::move(entries));
    }
    bundles = std::move(linking.bundles);
  }
  // The walks' memos and the record of what was linked are let go before the texts and source
  // maps are made: in a large compile they are many megabytes the heap would otherwise have to
  // hold besides.
  bundles.linked_definitions.clear();
  if (kept == LinkedOutputs::checks_only) return catalog_lowering::check_linked_artifacts(bundles, registry);
  auto linked = catalog_lowering::assemble_linked_artifacts(bundles, registry);
  if (!linked) return std::unexpected(std::move(linked.error()));
  result.artifacts = std::move(linked->artifacts);
  result.source_maps = std::move(linked->source_maps);
  return {};
}

}  // namespace catalog_driver
