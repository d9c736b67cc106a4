/*
 * Infers which parameters a source output or term needs, with their types and declarations,
 * including those inherited through references. InterfaceWalk opens a frame for each definition:
 * enter_output enters the variables the pattern itself uses, run follows the references, and
 * close_top stores the finished interface in the memo, from where it is merged into the frame that
 * referred to it. An interface reaches the memo only after its references were followed, so cycles
 * are caught by the reference stack and not by the memo. The infer functions start a walk or
 * return what is known.
 */
#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <tuple>

#include "catalog_source/catalog_source.h"
#include "translation_graph/catalog_lookup.h"

namespace translation_graph {
namespace {

using compiled_artifact::ParameterDeclarationMetadata;
using compiled_artifact::ParameterMetadata;

// Fields left out here, such as the line, do not affect the order, so the stable sort and merge
// below keep entries that tie in the order they came.
bool declaration_order(const ParameterDeclarationMetadata& a, const ParameterDeclarationMetadata& b) {
  return std::tie(a.path, a.start, a.end, a.description) < std::tie(b.path, b.start, b.end, b.description);
}

// One output or term whose references are being followed. Merges into its interface are placed
// at `message_id` in `catalog`.
struct Frame {
  std::size_t catalog = 0;
  // For a term this is the message that led to it, passed down from frame to frame, so that
  // diagnostics have a message to be placed at.
  std::string message_id;
  SourceInterface interface;
  std::vector<OutputKey> messages;
  std::vector<std::string> terms;
  std::size_t next = 0;  // over `messages`, then `terms`
};

// The inference as a loop over explicit frames, so a long chain of references cannot exhaust
// the native stack. Each frame's key is on the reference stack while the frame is open.
class InterfaceWalk {
 public:
  InterfaceWalk(const TranslationGraph& graph, ReferenceStack& stack, InterfaceMemo& memo)
      : graph_(graph), stack_(stack), memo_(memo) {}

  // A finished interface (remembered earlier), or null when a frame was opened for the key.
  Result<const SourceInterface*> enter_output(const OutputKey& key) {
    // The stack is asked before the memo, so an open key is a cycle even if its interface is
    // known.
    if (stack_.contains(key)) {
      return std::unexpected(i18n_common::make_diagnostic(
          "I18N_REFERENCE_CYCLE",
          fmt::format("public reference cycle reaches {}", quoted(catalog_records::output_key_text(key)))));
    }
    if (auto known = memo_.outputs.find(key); known != memo_.outputs.end()) return &known->second;
    stack_.push(key);
    // A catalog is selected only if output_pattern finds this output in it, which is why the
    // message and the pattern are dereferenced below without a test.
    auto owner_source = select_owner_source_catalog(graph_, key, memo_);
    if (!owner_source) return std::unexpected(std::move(owner_source.error()));
    const CatalogInput& catalog = graph_.catalogs[*owner_source];
    const fluent::Message& message = *find_message(*catalog.parsed, key.message_id);
    const fluent::Pattern& pattern = *output_pattern(*catalog.parsed, key);
    const auto text = catalog_source::CatalogText::of(catalog);
    auto declared = catalog_source::parse_param_declarations(message, text);
    if (!declared) return std::unexpected(std::move(declared.error()));
    catalog_source::ParamTypes types;
    for (const auto& [name, declaration] : *declared) types.emplace_hint(types.end(), name, declaration.type_name);
    // The check gets the whole message and not just this output's pattern, because the
    // declarations belong to the message and may serve another of its outputs.
    if (auto unused = catalog_source::check_unused_params(message, types, text)) return std::unexpected(*unused);

    Frame frame{*owner_source, key.message_id};
    PatternReferences found = collect_pattern_references(pattern);
    // The variables and the declarations are both in name order: one walk along the two.
    auto declaration = declared->begin();
    // With variables a, c and declarations b, c: a stops at b, which is not smaller, and counts as
    // undeclared; c then steps past b and matches. Both sequences must be sorted for this.
    for (const std::string& name : found.variables) {
      ParameterMetadata entry;
      entry.direct = true;
      while (declaration != declared->end() && declaration->first < name) ++declaration;
      if (declaration != declared->end() && declaration->first == name) {
        // This `found` is the declaration and hides the pattern references of the same name, which
        // are needed again after the loop.
        const catalog_source::ParamDeclaration& found = declaration->second;
        entry.type_name = found.type_name;
        entry.declarations.push_back(declaration_at(*owner_source, found.start, found.end, found.description, true));
      } else if (catalog.missing_param_type == catalog_records::MissingParamPolicy::error) {
        return std::unexpected(diagnostic_at_message(
            "I18N_PARAM_MISSING",
            fmt::format("message {} uses ${} without an @param declaration", quoted(key.message_id), name), catalog,
            key.message_id));
      } else {
        // Under a policy other than error, an undeclared variable gets the type scalar, and its
        // declaration entry points at a use in the message, marked as not annotated.
        const IdentifierSpan span = first_variable_reference(message, name);
        entry.type_name = "scalar";
        entry.declarations.push_back(declaration_at(*owner_source, span.start, span.end, std::nullopt, false));
      }
      if (auto merged = merge_interface_entry(frame.interface, name, std::move(entry), catalog, key.message_id);
          !merged) {
        return std::unexpected(std::move(merged.error()));
      }
    }
    frame.messages = std::move(found.messages);
    frame.terms = std::move(found.terms);
    // The frame is opened last, once its own variables are merged; `top` in run stays valid
    // because this is a deque.
    frames_.push_back(std::move(frame));
    return nullptr;
  }

  Result<const SourceInterface*> enter_term(std::size_t catalog_index, std::string_view term_id,
                                            std::string_view message_id) {
    // The key includes the catalog, so terms of the same name in two catalogs have separate
    // interfaces. A term is looked up in the catalog of the frame that refers to it, with no
    // choice of owner.
    TermKey key{catalog_index, std::string(term_id)};
    if (stack_.contains(key)) {
      return std::unexpected(i18n_common::make_diagnostic(
          "I18N_REFERENCE_CYCLE", fmt::format("message/term reference cycle reaches -{}", term_id)));
    }
    if (auto known = memo_.terms.find(key); known != memo_.terms.end()) return &known->second;
    const CatalogInput& catalog = graph_.catalogs[catalog_index];
    const fluent::Term* term = find_term(*catalog.parsed, term_id);
    if (term == nullptr) {
      return std::unexpected(diagnostic_at_message(
          "I18N_OWNER_SOURCE_OUTPUT_MISSING", fmt::format("source message references missing private term -{}", term_id),
          catalog, message_id));
    }
    PatternReferences found = collect_pattern_references(term->value);
    // A term may not use variables itself, so its interface holds only what it inherits through
    // its references.
    if (!found.variables.empty()) return std::unexpected(unsupported_term_variable(catalog, term_id, message_id));
    // `key` is moved from here, so the stack and memo lookups have to come before it.
    stack_.push(std::move(key));
    frames_.push_back({catalog_index, std::string(message_id), {}, std::move(found.messages), std::move(found.terms)});
    return nullptr;
  }

  // Follows the references of the open frames until the first one closes; its interface.
  Result<const SourceInterface*> run() {
    // Needs an open frame on entry, which the callers ensure by coming here only after an enter
    // call returned null.
    while (true) {
      Frame& top = frames_.back();
      Result<const SourceInterface*> reached = nullptr;
      if (top.next < top.messages.size()) {
        reached = enter_output(top.messages[top.next++]);
      } else if (top.next < top.messages.size() + top.terms.size()) {
        // `next` counts through both lists: with two messages and three terms, next == 3 picks
        // terms[3 - 2], the second term.
        const std::string& term = top.terms[top.next++ - top.messages.size()];
        reached = enter_term(top.catalog, term, top.message_id);
      } else {
        // Destroys the frame behind `top`, which must not be used after this. The closed interface
        // then goes to the frame below, just as a remembered one would.
        reached = close_top();
        if (frames_.empty()) return reached;
      }
      if (!reached) return reached;
      // A new frame was opened; its interface is merged into this one when it closes.
      if (*reached == nullptr) continue;
      Frame& into = frames_.back();
      for (const auto& [name, inherited] : **reached) {
        // Works on a copy, since the memo's entry also serves other references. The copy is not
        // direct, but merging combines the flags with or, so a variable the frame uses itself
        // stays direct.
        ParameterMetadata entry = inherited;
        entry.direct = false;
        auto merged = merge_interface_entry(into.interface, name, std::move(entry), graph_.catalogs[into.catalog],
                                            into.message_id);
        if (!merged) return std::unexpected(std::move(merged.error()));
      }
    }
  }

 private:
  ParameterDeclarationMetadata declaration_at(std::size_t catalog_index, std::uint64_t start, std::uint64_t end,
                                              std::optional<std::string> description, bool annotated) {
    const CatalogInput& catalog = graph_.catalogs[catalog_index];
    // The line index of a catalog is built at the first declaration placed in it and kept in the
    // memo for later walks.
    unicode::LineIndex& lines = memo_.lines.try_emplace(catalog_index, source_of(catalog)).first->second;
    const unicode::LineColumn where = lines.at(start);
    return {catalog.path, start, end, where.line, where.column, std::move(description), annotated};
  }

  const SourceInterface* close_top() {
    // The top key belongs to the top frame, so the two are popped together; the interface is moved
    // out before its frame goes.
    ReferenceKey key = stack_.pop();
    SourceInterface interface = std::move(frames_.back().interface);
    frames_.pop_back();
    if (auto* output = std::get_if<OutputKey>(&key)) {
      // Handed out by address and not copied, so the result must not be used after the memo is
      // gone.
      return &memo_.outputs.insert_or_assign(std::move(*output), std::move(interface)).first->second;
    }
    return &memo_.terms.insert_or_assign(std::get<TermKey>(std::move(key)), std::move(interface)).first->second;
  }

  const TranslationGraph& graph_;
  WalkStack stack_;
  InterfaceMemo& memo_;
  std::deque<Frame> frames_;  // a deque: opening a frame leaves references to the others valid
};

void sort_declarations(std::vector<ParameterDeclarationMetadata>& declarations) {
  // Testing first costs one pass, while a stable sort may allocate a buffer even for a sorted
  // list.
  if (!std::is_sorted(declarations.begin(), declarations.end(), declaration_order)) {
    std::stable_sort(declarations.begin(), declarations.end(), declaration_order);
  }
}

}  // namespace

bool reference_stack_contains(std::span<const ReferenceKey> stack, const ReferenceKey& key) {
  return std::find(stack.begin(), stack.end(), key) != stack.end();
}

Result<const SourceInterface*> infer_source_interface(const TranslationGraph& graph, const OutputKey& key,
                                                      ReferenceStack& stack, InterfaceMemo& memo) {
  // Most calls find the interface inferred already; with no walk under way the key cannot be on
  // a cycle, and no walk needs to be set up to say so.
  if (stack.empty()) {
    if (const auto known = memo.outputs.find(key); known != memo.outputs.end()) return &known->second;
  }
  InterfaceWalk walk(graph, stack, memo);
  auto entered = walk.enter_output(key);
  // A non-null pointer means the interface was remembered and no frame is open, so run would have
  // nothing to work on.
  if (!entered || *entered != nullptr) return entered;
  return walk.run();
}

// `catalog` is used as an index without a range check. `message` only places diagnostics; it is no
// part of the memo key.
Result<const SourceInterface*> infer_term_interface(const TranslationGraph& graph, std::size_t catalog,
                                                    std::string_view term, ReferenceStack& stack,
                                                    std::string_view message, InterfaceMemo& memo) {
  InterfaceWalk walk(graph, stack, memo);
  auto entered = walk.enter_term(catalog, term, message);
  if (!entered || *entered != nullptr) return entered;
  return walk.run();
}

std::expected<void, I18nDiagnostic> merge_interface_entry(SourceInterface& interface, std::string_view name,
                                                          ParameterMetadata entry, const CatalogInput& catalog,
                                                          std::string_view message) {
  // Entries mostly come in name order (a pattern's sorted variables, another interface's
  // entries), so a name after the last one is added at the end without a search.
  if (interface.empty() || interface.rbegin()->first < name) {
    interface.emplace_hint(interface.end(), std::string(name), std::move(entry));
    return {};
  }
  auto held = interface.find(name);
  if (held == interface.end()) {
    interface.emplace(std::string(name), std::move(entry));
    return {};
  }
  ParameterMetadata& existing = held->second;
  // On a conflict the held entry stays as it was, and the message names its type first. Nothing is
  // merged, not even the direct flag.
  if (existing.type_name != entry.type_name) {
    return std::unexpected(diagnostic_at_message(
        "I18N_TRANSITIVE_TYPE_CONFLICT",
        fmt::format("${} is inherited as both {} and {}", name, existing.type_name, entry.type_name), catalog, message));
  }
  existing.direct = existing.direct || entry.direct;
  // Both lists are normally sorted already (every interface keeps its lists sorted), and a stable
  // merge of sorted lists is the stable sort of their concatenation.
  auto& declarations = existing.declarations;
  std::vector<ParameterDeclarationMetadata> added = std::move(entry.declarations);
  sort_declarations(declarations);
  sort_declarations(added);
  std::vector<ParameterDeclarationMetadata> merged;
  merged.reserve(declarations.size() + added.size());
  std::merge(std::make_move_iterator(declarations.begin()), std::make_move_iterator(declarations.end()),
             std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
             declaration_order);
  // A parameter inherited by two routes brings the same declaration twice. Sorting has put such
  // equals side by side, so lists x, y and y, z become x, y, y, z and then x, y, z.
  merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
  declarations = std::move(merged);
  return {};
}

// Keeps names and types alone, so interfaces that differ only in declarations or direct flags give
// equal contracts.
InterfaceContract interface_contract(const SourceInterface& interface) {
  InterfaceContract contract;
  for (const auto& [name, entry] : interface) contract.emplace_hint(contract.end(), name, entry.type_name);
  return contract;
}

}  // namespace translation_graph
