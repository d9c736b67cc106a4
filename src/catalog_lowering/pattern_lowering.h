#pragma once
// Lowering: an authored pattern rewritten into the runtime Fluent of a compiled bundle. Every
// variable goes through the runtime function of its type, references name internal
// identifiers, numeric selectors call NELVO_PLURAL, and the subset of Fluent the runtime does not
// offer is refused with a diagnostic located in the authored catalog.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog_lowering/internal_ids.h"
#include "catalog_lowering/lowered_fragment.h"
#include "catalog_records/catalog_input.h"
#include "catalog_records/output_key.h"
#include "compiled_artifact/manifest.h"
#include "fluent/syntax_tree.h"
#include "i18n_common/diagnostic.h"
#include "translation_graph/translation_graph.h"

namespace catalog_lowering {

// The outputs one candidate locale selected: output -> index of the defining catalog.
using SelectedOutputs = translation_graph::SelectedOutputs;

// What a lowering reads besides the pattern. Borrowed: everything must outlive the lowering.
struct LoweringContext {
  const catalog_records::OutputKey& key;  // its identifier goes into located diagnostics
  const std::vector<catalog_records::CatalogInput>& catalogs;
  std::size_t catalog;        // the catalog the pattern comes from
  std::string_view locale;    // the candidate (bundle) locale
  const SelectedOutputs& outputs;
  const compiled_artifact::TextMap& parameter_types;  // variable name -> type name
  InternalIds* ids = nullptr;  // the compile's, when it lowers many patterns
};

// A whole pattern: text copied (after every line feed four spaces, so continuation lines stay
// indented in the bundle; a pattern whose text spans lines starts on a line of its own, so the
// runtime's dedent gives back the authored text), placeables as "{ ", the lowered expression
// and " }".
std::expected<LoweredFragment, i18n_common::I18nDiagnostic> lower_pattern(const fluent::Pattern& pattern,
                                                                         const LoweringContext& context);

// The string-literal placeables lowering adds to a pattern's own (a leading `.`, `[` or `*` of a
// multi-line value, a final lone CR): the runtime counts them as it counts the authored ones.
std::size_t literal_placeables(const fluent::Pattern& pattern);

// One inline expression.
std::expected<LoweredFragment, i18n_common::I18nDiagnostic> lower_inline_expression(
    const fluent::InlineExpression& expression, const LoweringContext& context);

// A select expression, without the braces around it, appended to `fragment`: a selector of
// thousands of variants lowers to megabytes, written once in place rather than copied into its
// placeable. On failure the fragment holds part of it.
std::expected<void, i18n_common::I18nDiagnostic> append_select_expression(
    LoweredFragment& fragment, const fluent::InlineExpression& selector, const std::vector<fluent::Variant>& variants,
    const LoweringContext& context);

// Where the number-literal keys of a numeric selector lie in the text of its NELVO_PLURAL call,
// in variant order: each one's canonical value at `start`, then ":" and its variant name.
struct ExactKey {
  std::uint64_t start = 0;
  std::uint32_t size = 0;  // of the canonical value
};
using ExactMapping = std::vector<ExactKey>;

// Appends "exact-" and the hexadecimal SHA-256 of the canonical value: a number key's variant name.
void append_exact_variant_name(std::string& out, std::string_view canonical_value);
inline constexpr std::size_t kExactVariantNameSize = 70;
// The canonical values of `mapping`, found in `text`, joined with ",".
std::string exact_values_detail(std::string_view text, const ExactMapping& mapping);

// I18N_BIDI_CONTROL_CATALOG for the first text element (variant values included) or string
// literal of a pattern read back from a link unit that holds a bidi control.
std::expected<void, i18n_common::I18nDiagnostic> check_compiled_text_bidi(
    const fluent::Pattern& pattern, const catalog_records::CatalogInput& catalog, std::string_view message);

}  // namespace catalog_lowering
