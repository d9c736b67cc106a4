#pragma once
// How many placeables the runtime resolves, at most, when it formats an output's translation:
// the resolver gives up past fluent::kMaxPlaceables, so an output that can reach more never
// formats, and the compile refuses it.
#include <cstddef>
#include <expected>
#include <map>
#include <memory_resource>
#include <string>
#include <vector>

#include "catalog_lowering/pattern_lowering.h"
#include "catalog_records/catalog_input.h"
#include "catalog_records/output_key.h"
#include "i18n_common/diagnostic.h"
#include "translation_graph/translation_graph.h"

namespace catalog_lowering {

// Counts of the definitions met so far, by bundle locale: a definition's count depends only on
// the selections of its locale, so every output of one compile shares them, and a message
// reached from many outputs, or twice from one, is counted once.
using RememberedPlaceableCounts =
    std::pmr::map<std::string, translation_graph::ReferenceTable<std::size_t>, std::less<>>;

// The most placeables one formatting of `key`'s selected translation resolves, over every
// choice of variants, counted as the resolver counts them: each placeable, nested placeables
// and select expressions included, and inside each reference the placeables of the pattern it
// writes. Any count past the limit is reported as the limit plus one.
std::expected<std::size_t, i18n_common::I18nDiagnostic> count_output_placeables(
    const catalog_records::OutputKey& key, const translation_graph::LocaleGraph& closure,
    const std::vector<catalog_records::CatalogInput>& catalogs, RememberedPlaceableCounts& remembered);

}  // namespace catalog_lowering
