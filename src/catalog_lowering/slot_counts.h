#pragma once
// How many placements of each Slot every path through an output's selected translation
// guarantees, following public references into the outputs the same candidate locale selected.
// Slots may only stand as placeables of their own: as selectors, function arguments or inside
// nested placeables they are refused.
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <vector>

#include "catalog_lowering/pattern_lowering.h"
#include "catalog_records/catalog_input.h"
#include "catalog_records/output_key.h"
#include "compiled_artifact/manifest.h"
#include "fluent/syntax_tree.h"
#include "i18n_common/diagnostic.h"

namespace catalog_lowering {

// Slot name -> placements on every path; absent and 0 mean the same. Counts saturate.
using SlotCounts = std::map<std::string, std::uint64_t>;

// Counts of outputs already counted: the same output reached again is not walked again, so
// chains of outputs that each place the next twice stay linear. Counts depend only on the
// output, the parameter types and the candidate locale's selections, so one map may serve every
// count with the same types in the same locale.
using RememberedSlotCounts = std::map<catalog_records::OutputKey, SlotCounts>;

struct SlotCountContext {
  const std::vector<catalog_records::CatalogInput>& catalogs;
  const SelectedOutputs& outputs;
  const compiled_artifact::TextMap& parameter_types;  // of the output counted, for every pattern reached
  RememberedSlotCounts& remembered;
};

// The counts of `key`'s selected pattern. `stack` holds the outputs being counted (a repeat is
// I18N_REFERENCE_CYCLE); it is as it was after a successful call. References are followed on
// `stack`, not by recursion, so chains of any length are counted.
std::expected<SlotCounts, i18n_common::I18nDiagnostic> count_output_slots(
    const catalog_records::OutputKey& key, SlotCountContext& context,
    std::vector<catalog_records::OutputKey>& stack);

// The same for a pattern, or an expression, of `key`'s selected definition.
std::expected<SlotCounts, i18n_common::I18nDiagnostic> count_pattern_slots(
    const fluent::Pattern& pattern, const catalog_records::OutputKey& key, SlotCountContext& context,
    std::vector<catalog_records::OutputKey>& stack);
std::expected<SlotCounts, i18n_common::I18nDiagnostic> count_expression_slots(
    const fluent::Expression& expression, const catalog_records::OutputKey& key, SlotCountContext& context,
    std::vector<catalog_records::OutputKey>& stack);

}  // namespace catalog_lowering
