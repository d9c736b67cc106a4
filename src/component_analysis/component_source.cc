/*
 * Parses a JavaScript module and gathers facts about the initializer functions handed to calls of
 * an unbound `$component`. `run` visits each call expression; a matching call leads to its
 * initializers, whose spans, destructured parameters and direct writes to the `scope` binding
 * collect in the members of `ComponentAnalysis`. After that pass the lists are sorted, cleared of
 * repeats and joined with the scoping data to give the references of each parameter and the free
 * names used inside initializers. These closing steps move lists out, so one object serves for one
 * run.
 */
#include "component_analysis/component_source.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <tuple>

#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/static_names.h"

namespace component_analysis {
namespace {

using javascript_syntax::kNone;
using javascript_syntax::kNoSymbol;
using javascript_syntax::NodeKind;
namespace node_flags = javascript_syntax::node_flags;

// A parameter kept with the symbol its local name declares until `sorted_parameters` looks up the
// references. With kNoSymbol the reference list stays empty.
struct Candidate {
  InitParameter parameter;
  std::uint32_t symbol;
};

// The local name that holds the `scope` property, `s` for `{scope: s}`. Name and symbol are
// compared together, so an inner variable that shadows the name is not taken for it.
struct ScopeBinding {
  std::string name;
  std::uint32_t symbol;
};

// The first three children of a call (callee and up to two arguments), kNone where there are
// fewer; taken in one walk from the last child, without a list.
std::array<std::uint32_t, 3> call_parts(const javascript_syntax::Tree& tree, std::uint32_t call) {
  std::array<std::uint32_t, 3> parts{kNone, kNone, kNone};
  for (std::uint32_t c = tree.last_child(call); c != kNone; c = tree.previous_sibling(call, c)) {
    // Each step shifts the earlier parts right: for `f(a, b, c)` the array goes {c}, {b, c}, {a,
    // b, c} and ends as {f, a, b}, with c pushed off the end.
    parts = {c, parts[0], parts[1]};
  }
  return parts;
}

bool is_function_value(NodeKind kind) {
  return kind == NodeKind::function_expression || kind == NodeKind::arrow_function || kind == NodeKind::method;
}

// The state of one analysis. It refers to the tree and scoping data it was given, so both must
// outlive it; the facts it returns own their strings.
class ComponentAnalysis {
 public:
  ComponentAnalysis(const javascript_syntax::ParsedModule& module, const javascript_syntax::ScopingData& scoping)
      : tree_(module.tree()), text_(module.text()), scoping_(scoping) {
    // References are recorded as the walk meets them, in source order, which for identifiers
    // (leaves) is the order of their nodes; sorted here only should that ever not hold.
    reference_order_.resize(scoping_.references.size());
    for (std::uint32_t r = 0; r < reference_order_.size(); ++r) reference_order_[r] = r;
    auto by_node = [&](std::uint32_t a, std::uint32_t b) { return scoping_.references[a].node < scoping_.references[b].node; };
    if (!std::is_sorted(reference_order_.begin(), reference_order_.end(), by_node)) {
      std::sort(reference_order_.begin(), reference_order_.end(), by_node);
    }
  }

  // Scans all nodes by index, so a `$component` call nested in another initializer needs no
  // special handling. The conversions must come after the scan, since which spans are outermost is
  // known only once all initializers are recorded.
  ComponentSourceFacts run() {
    for (std::uint32_t index = 0; index < tree_.nodes.size(); ++index) {
      if (tree_[index].kind == NodeKind::call_expression) visit_component_call(index);
    }
    ComponentSourceFacts facts;
    facts.ok = true;
    facts.scope_writes = sorted_writes();
    facts.init_parameters = sorted_parameters();
    facts.free_references = free_references();
    return facts;
  }

 private:
  // The reference made by the identifier at `node`, or none.
  const javascript_syntax::Reference* reference_at(std::uint32_t node) const {
    auto found = std::lower_bound(reference_order_.begin(), reference_order_.end(), node,
                                  [&](std::uint32_t r, std::uint32_t n) { return scoping_.references[r].node < n; });
    if (found == reference_order_.end() || scoping_.references[*found].node != node) return nullptr;
    return &scoping_.references[*found];
  }

  // Gives kNoSymbol both for an identifier with no recorded reference and for a reference that
  // resolves to nothing. Testing `is_reference_named` first tells them apart, as it is true only
  // for a recorded reference.
  std::uint32_t resolved_symbol(std::uint32_t identifier) const {
    const javascript_syntax::Reference* reference = reference_at(identifier);
    return reference == nullptr ? kNoSymbol : reference->symbol;
  }

  bool is_reference_named(std::uint32_t index, std::string_view name) const {
    const javascript_syntax::Reference* reference = reference_at(index);
    return reference != nullptr && tree_.names[reference->name] == name;
  }

  // The symbol a binding identifier declares, or none.
  std::uint32_t symbol_at(std::uint32_t node) {
    if (symbol_order_.empty() && !scoping_.symbols.empty()) {
      for (std::uint32_t s = 0; s < scoping_.symbols.size(); ++s) {
        if (!scoping_.symbols[s].implicit_arguments) symbol_order_.emplace_back(scoping_.symbols[s].node, s);
      }
      std::sort(symbol_order_.begin(), symbol_order_.end());
    }
    // Pairs sort by node and then symbol, so searching for {node, 0} lands on the node's lowest
    // symbol if it has one.
    auto found = std::lower_bound(symbol_order_.begin(), symbol_order_.end(), std::pair{node, std::uint32_t{0}});
    return found != symbol_order_.end() && found->first == node ? found->second : kNoSymbol;
  }

  std::string_view key_text(std::uint32_t node) const {
    return text_.substr(tree_[node].start, tree_[node].end - tree_[node].start);
  }

  // Accepts a call only when its callee, parentheses removed, is the free name `$component`; where
  // the module declares its own `$component`, calls to that one are passed over.
  void visit_component_call(std::uint32_t call) {
    std::array<std::uint32_t, 3> parts = call_parts(tree_, call);
    if (parts[1] == kNone) return;
    std::uint32_t callee = javascript_syntax::without_parentheses(tree_, parts[0]);
    if (tree_[callee].kind != NodeKind::identifier_reference || !is_reference_named(callee, "$component") ||
        resolved_symbol(callee) != kNoSymbol) {
      return;
    }
    // A spread such as `$component(...args)` hides which value comes first, so nothing can be read
    // from it.
    if (tree_[parts[1]].kind == NodeKind::spread_element) return;
    collect_scope_writes(parts[1]);
  }

  // Finds the initializers in the argument: the argument itself when it is a function, or the
  // function under `init` in an object. For `{init: {init() {}}}` the outer object puts the inner
  // one on the list, and that one its method. Values of other kinds, such as an identifier naming
  // a function, are dropped.
  void collect_scope_writes(std::uint32_t expression) {
    // An object's `init` may hold another object with its own `init`: a list, not recursion.
    std::vector<std::uint32_t> pending{expression};
    while (!pending.empty()) {
      std::uint32_t index = javascript_syntax::without_parentheses(tree_, pending.back());
      pending.pop_back();
      NodeKind kind = tree_[index].kind;
      if (kind == NodeKind::object_literal) {
        std::vector<std::uint32_t> values;
        for (std::uint32_t p = tree_.last_child(index); p != kNone; p = tree_.previous_sibling(index, p)) {
          if (tree_[p].kind != NodeKind::property || tree_[p].has(node_flags::shorthand)) continue;
          std::uint32_t key = tree_.child_from_end(p, 1);
          if (javascript_syntax::static_key_name(tree_, text_, key) == "init") values.push_back(tree_.last_child(p));
        }
        pending.insert(pending.end(), values.begin(), values.end());  // found last first: taken first first
      } else if (is_function_value(kind)) {
        collect_initializer(index);
      }
    }
  }

  void collect_initializer(std::uint32_t function) {
    // Stored before the parameters are looked at, so a function without a destructured parameter
    // still counts for `free_references`, though it yields no parameters or writes.
    init_spans_.push_back({tree_[function].start, tree_[function].end});
    std::uint32_t body = tree_.last_child(function);
    std::uint32_t parameters = tree_.previous_sibling(function, body);
    std::uint32_t pattern = tree_.first_child(parameters);
    if (pattern == kNone || tree_[pattern].kind != NodeKind::object_pattern) return;
    std::optional<ScopeBinding> binding;
    std::vector<std::uint32_t> properties;
    tree_.children(pattern, properties);
    for (std::uint32_t p : properties) {
      auto [key, local] = plain_property(p);
      if (!key || local == kNone) continue;
      std::uint32_t symbol = symbol_at(local);
      std::string local_name(tree_.name(local));
      // The first `scope` property with a symbol wins; later ones are still listed as candidates,
      // but their writes are not followed.
      if (!binding && *key == "scope" && symbol != kNoSymbol) binding = ScopeBinding{local_name, symbol};
      candidates_.push_back({{*key, local_name, tree_[local].start, tree_[local].end, {}}, symbol});
    }
    if (binding) walk_scope_writes(body, *binding);
  }

  // The static key of a destructuring property and its local binding identifier, defaults
  // removed; no local when the value is a nested pattern.
  std::pair<std::optional<std::string>, std::uint32_t> plain_property(std::uint32_t property) const {
    const javascript_syntax::Node& node = tree_[property];
    if (node.kind != NodeKind::pattern_property) return {std::nullopt, kNone};
    if (node.has(node_flags::shorthand)) {
      // In `{a = 1}` the default is the last child and the binding comes before it; in `{a}` the
      // binding itself is last.
      std::uint32_t local = node.has(node_flags::has_default) ? tree_.child_from_end(property, 1) : tree_.last_child(property);
      return {std::string(tree_.name(local)), local};
    }
    std::uint32_t value = tree_.last_child(property);
    // In `{a: b = 1}` the value is an assignment pattern, whose target `b` is the child before the
    // default.
    if (tree_[value].kind == NodeKind::assignment_pattern) value = tree_.child_from_end(value, 1);
    if (tree_[value].kind != NodeKind::binding_identifier) return {std::nullopt, kNone};
    return {javascript_syntax::static_key_name(tree_, text_, tree_.child_from_end(property, 1)), value};
  }

  // True when the expression, parentheses removed, is a use of exactly this binding; the symbol
  // check rejects `scope` where an inner block declares its own.
  bool is_scope_reference(std::uint32_t expression, const ScopeBinding& binding) const {
    std::uint32_t index = javascript_syntax::without_parentheses(tree_, expression);
    return index != kNone && tree_[index].kind == NodeKind::identifier_reference &&
           is_reference_named(index, binding.name) && resolved_symbol(index) == binding.symbol;
  }

  // The body of one initializer: nested functions are skipped whole (their writes are neither
  // direct nor synchronous), and so are an object literal's methods; classes are entered for
  // what runs at once or on construction of the class itself (heritage, computed keys, static
  // blocks, field values).
  void walk_scope_writes(std::uint32_t body, const ScopeBinding& binding) {
    // Writes wait here until the walk ends, since whether one counts depends on the earliest
    // reassignment of the binding.
    std::vector<ScopeWrite> writes;
    bool reassigned = false;
    std::uint32_t first_reassignment = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> pending;
    if (tree_[body].kind == NodeKind::function_body) {
      push_children(body, pending);
    } else {
      pending.push_back(body);
    }
    while (!pending.empty()) {
      std::uint32_t index = pending.back();
      pending.pop_back();
      const javascript_syntax::Node& node = tree_[index];
      switch (node.kind) {
        case NodeKind::function_declaration:
        case NodeKind::function_expression:
        case NodeKind::arrow_function:
        case NodeKind::method: continue;
        case NodeKind::property:
          if (node.has(node_flags::is_method | node_flags::is_getter | node_flags::is_setter)) continue;
          break;
        case NodeKind::class_body:
          push_class_members(index, pending);
          continue;
        case NodeKind::assignment_expression:
          // Only plain `=` counts: `scope.a += 1` is not recorded, though its operands are still
          // walked.
          if (node.aux == static_cast<std::uint16_t>(javascript_syntax::TokenKind::equal)) {
            std::uint32_t right = tree_.last_child(index);
            std::uint32_t left = javascript_syntax::without_parentheses(tree_, tree_.previous_sibling(index, right));
            if (tree_[left].kind == NodeKind::identifier_reference && is_reference_named(left, binding.name) &&
                resolved_symbol(left) == binding.symbol) {
              reassigned = true;
              first_reassignment = std::min(first_reassignment, node.start);
            } else {
              record_member_write(left, right, binding, writes);
            }
          }
          break;
        case NodeKind::call_expression: record_object_assign(index, binding, writes); break;
        default: break;
      }
      // Reached also after a recorded write, so both `a` and `b` are found in `scope.a = scope.b =
      // 1`.
      push_children(index, pending);
    }
    // Keeps the writes whose key lies before the first reassignment by source position. In
    // `scope.a = 1; scope = {}; scope.b = 2`, counted from 0, the key `a` is at 6, the
    // reassignment at 13 and the key `b` at 31, so only `a` stays.
    for (ScopeWrite& write : writes) {
      if (!reassigned || write.key_start < first_reassignment) scope_writes_.push_back(std::move(write));
    }
  }

  // Children last first, so that they are taken in source order.
  void push_children(std::uint32_t index, std::vector<std::uint32_t>& pending) const {
    for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) pending.push_back(c);
  }

  // Picks what to walk in a class body, last member first so that the stack yields them in source
  // order. Method functions are left out, but their computed keys are pushed because they are
  // evaluated with the class definition.
  void push_class_members(std::uint32_t body, std::vector<std::uint32_t>& pending) const {
    for (std::uint32_t m = tree_.last_child(body); m != kNone; m = tree_.previous_sibling(body, m)) {
      const javascript_syntax::Node& member = tree_[m];
      if (member.kind == NodeKind::static_block) {
        pending.push_back(m);
      } else if (member.kind == NodeKind::class_field && member.has(node_flags::has_value)) {
        // The value goes on before the key so that the key is taken off first. A value that is
        // itself a function is dropped later by the walk.
        pending.push_back(tree_.last_child(m));
        push_computed(tree_.child_from_end(m, 1), pending);
      } else {
        push_computed(member.kind == NodeKind::class_method ? tree_.child_from_end(m, 1) : tree_.last_child(m), pending);
      }
    }
  }

  void push_computed(std::uint32_t key, std::vector<std::uint32_t>& pending) const {
    if (key != kNone && tree_[key].kind == NodeKind::computed_key) pending.push_back(key);
  }

  // Records `target = value` when `target` is a property of the scope binding with a static name.
  // Deeper paths do not count: in `scope.a.b = 1` the object is `scope.a`, which fails the
  // reference test.
  void record_member_write(std::uint32_t target, std::uint32_t value, const ScopeBinding& binding,
                           std::vector<ScopeWrite>& writes) const {
    NodeKind kind = tree_[target].kind;
    if (kind != NodeKind::member_expression && kind != NodeKind::computed_member_expression) return;
    if (!is_scope_reference(tree_.child_from_end(target, 1), binding)) return;
    std::uint32_t key = tree_.last_child(target);
    if (kind == NodeKind::computed_member_expression && tree_[key].kind != NodeKind::string_literal &&
        tree_[key].kind != NodeKind::template_literal) {
      return;
    }
    auto name = javascript_syntax::static_member_name(tree_, text_, target);
    if (!name) return;
    writes.push_back({std::move(*name), tree_[key].start, tree_[key].end, tree_[value].start, tree_[value].end});
  }

  // Treats `Object.assign(scope, {a: 1, b})` as one write for each property with a static name.
  // The source must be the second argument and written as an object literal; further arguments are
  // not read.
  void record_object_assign(std::uint32_t call, const ScopeBinding& binding, std::vector<ScopeWrite>& writes) const {
    std::array<std::uint32_t, 3> parts = call_parts(tree_, call);
    if (parts[2] == kNone) return;
    std::uint32_t callee = javascript_syntax::without_parentheses(tree_, parts[0]);
    NodeKind kind = tree_[callee].kind;
    if (kind != NodeKind::member_expression && kind != NodeKind::computed_member_expression) return;
    std::uint32_t object = tree_.child_from_end(callee, 1);
    if (tree_[object].kind != NodeKind::identifier_reference || !is_reference_named(object, "Object")) return;
    if (javascript_syntax::static_member_name(tree_, text_, callee) != "assign") return;
    if (tree_[parts[1]].kind == NodeKind::spread_element || !is_scope_reference(parts[1], binding)) return;
    if (tree_[parts[2]].kind != NodeKind::object_literal) return;
    std::vector<std::uint32_t> properties;
    tree_.children(parts[2], properties);
    for (std::uint32_t p : properties) {
      if (tree_[p].kind != NodeKind::property) continue;
      std::uint32_t value = tree_.last_child(p);
      // For a shorthand `{b}` the single identifier is both key and value, so both spans of the
      // write are the same.
      std::uint32_t key = tree_[p].has(node_flags::shorthand) ? value : tree_.child_from_end(p, 1);
      auto name = javascript_syntax::static_key_name(tree_, text_, key);
      if (!name) continue;
      writes.push_back({std::move(*name), tree_[key].start, tree_[key].end, tree_[value].start, tree_[value].end});
    }
  }

  std::vector<ScopeWrite> sorted_writes() {
    std::vector<ScopeWrite> writes = std::move(scope_writes_);
    std::stable_sort(writes.begin(), writes.end(), [](const ScopeWrite& a, const ScopeWrite& b) {
      return std::tie(a.key_start, a.key_end, a.name) < std::tie(b.key_start, b.key_end, b.name);
    });
    // Whole writes are compared, value span included, so two entries at one key that differ in
    // value both stay.
    writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
    return writes;
  }

  // Joins the candidates with the references in the scoping data. Candidates are sorted by symbol
  // first, so each reference costs a binary search instead of a scan of them all.
  std::vector<InitParameter> sorted_parameters() {
    std::vector<InitParameter> parameters;
    // The candidates' symbols and the positions of their parameters in `parameters`.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> wanted;
    for (std::uint32_t c = 0; c < candidates_.size(); ++c) {
      // Leaving out kNoSymbol also keeps free references, which carry that value, from matching a
      // candidate.
      if (candidates_[c].symbol != kNoSymbol) wanted.emplace_back(candidates_[c].symbol, c);
    }
    std::sort(wanted.begin(), wanted.end());
    if (!wanted.empty()) {
      for (const auto& reference : scoping_.references) {
        auto found = std::lower_bound(wanted.begin(), wanted.end(), std::pair{reference.symbol, std::uint32_t{0}});
        for (; found != wanted.end() && found->first == reference.symbol; ++found) {
          candidates_[found->second].parameter.references.emplace_back(reference.span.start, reference.span.end);
        }
      }
    }
    for (Candidate& candidate : candidates_) {
      auto& references = candidate.parameter.references;
      // Must be done before the parameters are compared below, since their equality includes the
      // reference lists.
      std::sort(references.begin(), references.end());
      references.erase(std::unique(references.begin(), references.end()), references.end());
      parameters.push_back(std::move(candidate.parameter));
    }
    std::stable_sort(parameters.begin(), parameters.end(), [](const InitParameter& a, const InitParameter& b) {
      return std::tie(a.start, a.end, a.local) < std::tie(b.start, b.end, b.local);
    });
    parameters.erase(std::unique(parameters.begin(), parameters.end()), parameters.end());
    return parameters;
  }

  // Initializers are functions, so two of them are nested or apart: the ones inside no other,
  // ascending.
  std::vector<javascript_syntax::Span> outermost_init_spans() const {
    std::vector<javascript_syntax::Span> spans = init_spans_;
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) {
      return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    std::vector<javascript_syntax::Span> outermost;
    for (const auto& span : spans) {
      // For spans 10-90, 20-40 and 95-120 the second is dropped because 20 lies before 90, and the
      // third is kept.
      if (outermost.empty() || span.start >= outermost.back().end) outermost.push_back(span);
    }
    return outermost;
  }

  // Collects references that resolve to no symbol and lie wholly within an initializer. Using only
  // outermost spans lets a single search decide, and a reference inside nested initializers is
  // added once.
  FreeReferences free_references() const {
    FreeReferences free;
    if (init_spans_.empty()) return free;
    std::vector<javascript_syntax::Span> outermost = outermost_init_spans();
    // Maps a name's index in the tree to its index in `free.names`, so a name is stored once, on
    // its first use.
    std::vector<std::uint32_t> listed(tree_.names.size(), kNone);  // by the tree's name
    for (const auto& reference : scoping_.references) {
      if (reference.symbol != kNoSymbol || reference.span.start >= reference.span.end) continue;
      // The one outermost initializer that may hold it: the last to start at or before it.
      auto after = std::upper_bound(outermost.begin(), outermost.end(), reference.span.start,
                                    [](std::uint32_t at, const javascript_syntax::Span& span) { return at < span.start; });
      // With spans 10-90 and 95-120, a reference at 50-55 finds the second span as `after` and
      // fits the first; one at 92-94 ends past 90 and is left out.
      if (after == outermost.begin() || reference.span.end > std::prev(after)->end) continue;
      if (listed[reference.name] == kNone) {
        listed[reference.name] = static_cast<std::uint32_t>(free.names.size());
        free.names.emplace_back(tree_.names[reference.name]);
      }
      free.references.push_back({listed[reference.name], reference.span.start, reference.span.end});
    }
    sort_free_references(free);
    return free;
  }

  const javascript_syntax::Tree& tree_;
  std::string_view text_;
  const javascript_syntax::ScopingData& scoping_;
  std::vector<std::uint32_t> reference_order_;
  // Pairs of declaring node and symbol, ascending; empty until `symbol_at` first needs them.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> symbol_order_;
  std::vector<javascript_syntax::Span> init_spans_;
  std::vector<Candidate> candidates_;
  std::vector<ScopeWrite> scope_writes_;
};

}  // namespace

std::expected<ComponentSourceFacts, TooDeepForStack> analyze_component_js(std::string_view source) {
  javascript_syntax::ParsedModule module = javascript_syntax::parse_module(source);
  // Tested before the plain error check, because a refusal also leaves its message among the
  // errors and would otherwise pass for malformed source.
  if (module.refused_for_stack()) return std::unexpected(TooDeepForStack{module.errors().front().message});
  if (!module.errors().empty()) return ComponentSourceFacts{};
  javascript_syntax::SemanticModel model = javascript_syntax::build_semantic_model(module);
  if (!model.errors.empty()) return ComponentSourceFacts{};
  return ComponentAnalysis(module, model.scoping).run();
}

}  // namespace component_analysis
