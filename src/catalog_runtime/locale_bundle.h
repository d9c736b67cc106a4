#pragma once
// One bundle of a loaded catalog: its locale, the four message functions, its linked text.
#include <expected>
#include <string_view>

#include "fluent/bundle.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

namespace catalog_runtime {

// The bundle of `bundle_locale` holding `linked_text` (shared, not copied) as its only resource, with isolation off
// and NELVO_TEXT, SLOT, NUMBER (over `registry` and the full locale) and NELVO_PLURAL
// registered. I18N_ARTIFACT_LOCALE, I18N_PLURAL_DATA, I18N_ARTIFACT_SOURCE or
// I18N_ARTIFACT_CONFLICT otherwise.
std::expected<fluent::Bundle, i18n_common::I18nDiagnostic> build_locale_bundle(
    std::string_view bundle_locale, fluent::SourceSlice::Holder linked_text,
    const format_registry::FormatRegistrySpec& registry);

}  // namespace catalog_runtime
