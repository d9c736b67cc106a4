#pragma once
// Who owns which message in a compile, whether its catalogs and locales fit together, the typed
// interface of every public output, and the locale and catalogs that serve an output as a whole.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <memory_resource>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "catalog_records/catalog_input.h"
#include "catalog_records/compile_request.h"
#include "catalog_records/output_key.h"
#include "catalog_records/parsed_catalog.h"
#include "compiled_artifact/compile_result.h"
#include "compiled_artifact/manifest.h"
#include "fluent/syntax_tree.h"
#include "hash_index/hash_index.h"
#include "i18n_common/diagnostic.h"
#include "unicode/line_column.h"

namespace translation_graph {

using catalog_records::CatalogInput;
using catalog_records::CompileRequest;
using catalog_records::OutputKey;
using catalog_records::ParsedCatalog;
using i18n_common::I18nDiagnostic;
using i18n_common::IdentifierSpan;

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
  TranslationGraph() = default;
  // Not copied: the owner index points into the owners. A move keeps them in place.
  TranslationGraph(const TranslationGraph&) = delete;
  TranslationGraph& operator=(const TranslationGraph&) = delete;
  TranslationGraph(TranslationGraph&&) noexcept = default;
  TranslationGraph& operator=(TranslationGraph&&) noexcept = default;

  std::vector<CatalogInput> catalogs;  // a catalog index is a position here
  std::map<std::string, PackageEntry> packages;
  std::map<std::string, std::string> owners;  // message identifier -> owning package
  FallbackMap fallbacks;
  // The owners by hash, made by index_owners once they are complete; empty until then. A compile
  // looks the owner of each of its outputs up several times.
  hash_index::MapIndex<std::map<std::string, std::string>> owner_index;
};

// ---- The graph ----

// Checks packages, owners, catalog packages, fallback cycles, layer outputs, owner sources and
// @param placement, in that order, and takes the inputs over.
Result<TranslationGraph> build_translation_graph(const CompileRequest& request, std::vector<CatalogInput> catalogs);

// The warnings for variables used without an @param type in owner-source catalogs whose policy
// asks for them, sorted by path, start and message identifier.
Result<std::vector<compiled_artifact::CompilerDiagnostic>> missing_param_type_warnings(const TranslationGraph& graph);

// Fills the graph's owner index from its owners.
void index_owners(TranslationGraph& graph);

// The package that owns the message; null when no package does.
const std::string* find_owner(const TranslationGraph& graph, std::string_view message_id);

// The outputs (value, attributes) of every owned message, in OutputKey order.
std::vector<OutputKey> list_public_outputs(const TranslationGraph& graph);

// The owner-source catalog of a message, or of one output of it: among the owner package's
// catalogs in its source locale that define it, the greatest (precedence, layer, path), the
// later input on a full tie.
Result<std::size_t> find_owner_source(const TranslationGraph& graph, std::string_view message_id);
// The same for a message whose owning package the caller holds already: walking the graph's
// owners, a lookup per message in that tree of every message is a string of cache misses.
Result<std::size_t> find_owner_source(const TranslationGraph& graph, std::string_view message_id,
                                      const std::string& owner);
Result<std::size_t> select_owner_source_catalog(const TranslationGraph& graph, const OutputKey& key);

// The value of the message, or the pattern of its attribute; null when the catalog does not
// define that output.
const fluent::Pattern* output_pattern(const ParsedCatalog& catalog, const OutputKey& key);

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

// ---- Message interfaces ----

// The variables a caller passes to one output, by name (without "$"), in byte order.
using SourceInterface = compiled_artifact::OrderedMap<compiled_artifact::ParameterMetadata>;
// Its name-to-type view.
using InterfaceContract = compiled_artifact::TextMap;

// A private term of one catalog (its index), by identifier without "-".
struct TermKey {
  std::size_t catalog = 0;
  std::string term;
  friend auto operator<=>(const TermKey&, const TermKey&) = default;
};

// The outputs and terms whose inference or check is under way, outermost first; a key met again
// is a reference cycle. Every successful call leaves the stack as it found it.
using ReferenceKey = std::variant<OutputKey, TermKey>;
using ReferenceStack = std::vector<ReferenceKey>;

// For the tables of one compile that every output looks definitions up in. The tables keep 32
// bits of each hash beside the entry's position, so a lookup compares those before any key and a
// rehash hashes no stored key again: with tens of thousands of outputs the keys are out of cache.
struct ReferenceKeyHash {
  std::size_t operator()(const OutputKey& key) const;
  std::size_t operator()(const TermKey& key) const;
  std::size_t operator()(const ReferenceKey& key) const;
};
// Polymorphic, so that the memo tables of a compile can take their entries from one arena: made
// close together, and released at once when the compile ends instead of one free at a time.
// Flat: a compile looks each of its outputs up in several of these tables, and once they outgrow
// the cache every node a lookup reads is a miss.
template <class Key, class Value>
using KeyedTable = hash_index::KeyedTable<Key, Value, ReferenceKeyHash>;
template <class Value>
using ReferenceTable = KeyedTable<ReferenceKey, Value>;
using ReferenceSet = KeyedTable<ReferenceKey, std::monostate>;  // a key is in the set when it has an entry

bool reference_stack_contains(std::span<const ReferenceKey> stack, const ReferenceKey& key);

// Message identifier -> the indexes of the catalogs that define it, ascending. The views point
// into the parses the graph's catalogs hold.
struct DefiningCatalogs {
  std::vector<std::string_view> ids;       // each identifier once
  hash_index::HashIndex positions;         // by identifier, into `ids`
  std::vector<std::size_t> starts;         // of each identifier's catalogs in `catalogs`, and the end
  std::vector<std::size_t> catalogs;       // grouped by identifier, ascending within each
};

// Interfaces that inferred without error, kept for the rest of one compile (one graph): every output is
// asked for again by the contract checks, the lowering and the translation checks, and a chain
// of messages that each reference the next twice would otherwise cost 2^n inferences. Failures
// are not kept: the first one ends the compile.
struct InterfaceMemo {
  explicit InterfaceMemo(std::pmr::memory_resource* nodes = std::pmr::get_default_resource())
      : outputs(nodes), terms(nodes) {}
  KeyedTable<OutputKey, SourceInterface> outputs;
  KeyedTable<TermKey, SourceInterface> terms;
  std::map<std::size_t, unicode::LineIndex> lines;  // by catalog index, for placing declarations
  // Built on first use: every output of every locale looks its message up, and most catalogs of
  // a compile do not define it.
  std::optional<DefiningCatalogs> defining;
};

// The catalogs of the graph that define the message, ascending; the index is made once per memo.
std::span<const std::size_t> catalogs_defining(const TranslationGraph& graph, std::string_view message_id,
                                               InterfaceMemo& memo);

// select_owner_source_catalog through the memo's index, for the many lookups of one compile.
Result<std::size_t> select_owner_source_catalog(const TranslationGraph& graph, const OutputKey& key,
                                                InterfaceMemo& memo);

// The interface of an output of a public message, inferred from its owner-source definition:
// its @param declarations, the variables its own pattern uses, and what the messages and private
// terms it references require. The result lives in `memo`.
Result<const SourceInterface*> infer_source_interface(const TranslationGraph& graph, const OutputKey& key,
                                                      ReferenceStack& stack, InterfaceMemo& memo);
// What the private term `term` of catalog `catalog` requires of a message that references it;
// `message` is the referring message, where its diagnostics are placed.
Result<const SourceInterface*> infer_term_interface(const TranslationGraph& graph, std::size_t catalog,
                                                    std::string_view term, ReferenceStack& stack,
                                                    std::string_view message, InterfaceMemo& memo);

// Adds one variable to an interface: a new name is inserted; the same type joins the flags and
// the declarations (sorted, each once); another type is a conflict, placed at `message` in
// `catalog`.
std::expected<void, I18nDiagnostic> merge_interface_entry(SourceInterface& interface, std::string_view name,
                                                          compiled_artifact::ParameterMetadata entry,
                                                          const CatalogInput& catalog, std::string_view message);

InterfaceContract interface_contract(const SourceInterface& interface);

// What one walk over a pattern finds. One walk rather than one for each: a pattern of
// thousands of placeables has left the cache again by the time a second walk would start.
struct PatternReferences {
  std::vector<std::string> variables;  // names without "$", sorted, each once
  std::vector<OutputKey> messages;     // message references as output keys, in walk order with repeats
  std::vector<std::string> terms;      // term references by identifier (without "-"), likewise
};
PatternReferences collect_pattern_references(const fluent::Pattern& pattern);
// The span of the name (without "$") of the first reference to the variable, in walk order.
std::optional<IdentifierSpan> find_variable_span(const fluent::Pattern& pattern, std::string_view name);

// ---- Translation candidates ----

// Output -> index of the defining catalog a candidate locale selected. Hashed: the complete
// translations of a locale hold every output of a compile, and each output's checks and
// lowering look up every definition they reach.
using SelectedOutputs = KeyedTable<OutputKey, std::size_t>;

// What one candidate locale's translation of an output is made of.
struct LocaleGraph {
  std::string locale;
  SelectedOutputs outputs;  // every output reached -> the catalog that defines it
  std::set<TermKey> terms;  // every private term reached
  friend bool operator==(const LocaleGraph&, const LocaleGraph&) = default;
};

// The entries of `outputs` in OutputKey order, the order their checks report and their
// definitions are lowered in.
std::vector<const SelectedOutputs::value_type*> outputs_in_key_order(const SelectedOutputs& outputs);

// Walks the references of `key` in `locale`, selecting the defining catalog of each output
// reached (greatest precedence, layer, path; the later input on a tie) and checking that no
// definition uses a variable outside the output's interface. I18N_CANDIDATE_INCOMPLETE when a
// definition is missing in this locale.
std::expected<void, I18nDiagnostic> check_translation_graph(const TranslationGraph& graph, std::string_view locale,
                                                            const OutputKey& key, LocaleGraph& locale_graph,
                                                            ReferenceStack& stack, InterfaceMemo& memo);
// The same for a private term, looked up only in `catalog`, the one whose definition refers to it.
std::expected<void, I18nDiagnostic> check_translation_term(const TranslationGraph& graph, std::string_view locale,
                                                           std::size_t catalog, std::string_view term,
                                                           LocaleGraph& locale_graph, ReferenceStack& stack,
                                                           std::string_view message, InterfaceMemo& memo);

// The translation that serves `key` for the requested locale: the first complete one along the
// requested locale, its fallbacks depth first, and the owner's source locale.
Result<LocaleGraph> select_output_candidate(const TranslationGraph& graph, std::string_view locale,
                                            const OutputKey& key, InterfaceMemo& memo);

// What the candidate walks of one compile found, kept so that a definition reached by many
// outputs is walked once per locale, and the fallbacks of a locale are searched once per output.
// A definition is complete in a locale when its whole translation is there: that holds whatever
// walk reached it, so walks from later outputs stop at it.
struct CandidateMemo {
  struct Locale {
    // Every definition found complete, each output with its selected catalog: the union of the
    // closures of every output whose translation this locale holds.
    LocaleGraph complete;
    // The references of each complete definition: its message references, then its private
    // terms in the catalog selected for it, in walk order with repeats; each definition's are a
    // range (start, count) of one list, not an array of their own.
    ReferenceTable<std::pair<std::size_t, std::size_t>> references;
    std::vector<ReferenceKey> reference_list;
    // Definitions whose walk met a missing definition, with that diagnostic.
    std::map<ReferenceKey, I18nDiagnostic> incomplete;
    // For an output this locale lacks: the first of its fallbacks, depth first, that holds the
    // output's whole translation; null when none does.
    std::map<OutputKey, const Locale*> first_complete;

    // The references of a complete definition; none for any other. Valid until the locale
    // settles more definitions.
    std::span<const ReferenceKey> references_of(const ReferenceKey& key) const;
  };
  std::map<std::string, Locale, std::less<>> locales;
  // Where each locale's tables take their nodes.
  std::pmr::memory_resource* nodes = std::pmr::get_default_resource();
};

// Whether `locale` holds the whole translation of `key`: check_translation_graph, walking only
// the definitions no earlier call settled. I18N_CANDIDATE_INCOMPLETE is a false result, kept in
// `candidates`; any other failure is returned.
Result<bool> check_candidate_locale(const TranslationGraph& graph, std::string_view locale, const OutputKey& key,
                                    InterfaceMemo& memo, CandidateMemo& candidates);

// select_output_candidate through the memo. The result is what the bundle locale settled: its
// complete translations hold the output's closure and serve every output of that locale.
Result<const CandidateMemo::Locale*> select_output_candidate(const TranslationGraph& graph, std::string_view locale,
                                                             const OutputKey& key, InterfaceMemo& memo,
                                                             CandidateMemo& candidates);

}  // namespace translation_graph
