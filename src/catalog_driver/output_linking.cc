#include "catalog_driver/driver_phases.h"

namespace catalog_driver {

Result<void> link_public_outputs(const translation_graph::TranslationGraph& /*graph*/,
                                 const nelvo_i18n::FormatRegistrySpec& /*registry*/,
                                 const std::vector<std::string>& locales,
                                 const std::vector<nelvo_catalog_compiler::OutputKey>& outputs,
                                 nelvo_i18n::CompileResult& result) {
  if (!outputs.empty()) {
    return std::unexpected(nelvo_i18n::make_diagnostic(
        "I18N_INTERNAL_CONTRACT", "Internal error: linking public messages into bundles is not built yet"));
  }
  for (const std::string& locale : locales) result.manifest[locale];
  return {};
}

}  // namespace catalog_driver
