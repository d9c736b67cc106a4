#include "component_analysis/component_source.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/static_names.h"
#include "javascript_syntax/syntax_tree.h"

namespace component_analysis {
namespace {

using javascript_syntax::Field;
using javascript_syntax::Kind;
using javascript_syntax::kNone;
using javascript_syntax::kNoSymbol;

struct Candidate {
  InitParameter parameter;
  std::uint32_t symbol;
};

struct ScopeBinding {
  std::string name;
  std::uint32_t symbol;
};

bool is_function_value(Kind kind) {
  return kind == Kind::function_expression || kind == Kind::generator_function || kind == Kind::arrow_function ||
         kind == Kind::method_definition;
}

bool is_nested_function(Kind kind) {
  return is_function_value(kind) || kind == Kind::function_declaration || kind == Kind::generator_function_declaration;
}

class ComponentAnalysis {
 public:
  ComponentAnalysis(const javascript_syntax::ParsedModule& module, const javascript_syntax::ScopingData& scoping)
      : tree_(module.tree()), text_(module.text()), scoping_(scoping) {
    reference_at_.assign(tree_.nodes.size(), kNone);
    symbol_at_.assign(tree_.nodes.size(), kNoSymbol);
    for (std::uint32_t r = 0; r < scoping_.references.size(); ++r) {
      if (scoping_.references[r].node < tree_.nodes.size()) reference_at_[scoping_.references[r].node] = r;
    }
    for (std::uint32_t s = 0; s < scoping_.symbols.size(); ++s) {
      const auto& symbol = scoping_.symbols[s];
      if (!symbol.implicit_arguments && symbol.node < tree_.nodes.size()) symbol_at_[symbol.node] = s;
    }
  }

  ComponentSourceFacts run() {
    // The flat tree is in document order: every call is met in the order of a full walk.
    for (std::uint32_t index = 0; index < tree_.nodes.size(); ++index) {
      if (tree_[index].kind == Kind::call_expression) visit_component_call(index);
    }
    ComponentSourceFacts facts;
    facts.ok = true;
    facts.scope_writes = sorted_writes();
    facts.init_parameters = sorted_parameters();
    facts.free_references = free_references();
    return facts;
  }

 private:
  std::uint32_t resolved_symbol(std::uint32_t identifier) const {
    std::uint32_t reference = identifier == kNone ? kNone : reference_at_[identifier];
    return reference == kNone ? kNoSymbol : scoping_.references[reference].symbol;
  }

  bool is_reference_named(std::uint32_t index, std::string_view name) const {
    std::uint32_t reference = index == kNone ? kNone : reference_at_[index];
    return reference != kNone && scoping_.references[reference].name == name;
  }

  // The arguments node of a real call: a tagged template is not one.
  std::uint32_t call_arguments(std::uint32_t call) const {
    std::uint32_t arguments = tree_.child(call, Field::arguments);
    return arguments != kNone && tree_[arguments].kind == Kind::arguments ? arguments : kNone;
  }

  std::vector<std::uint32_t> argument_list(std::uint32_t arguments) const {
    std::vector<std::uint32_t> list;
    for (std::uint32_t c = tree_[arguments].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind != Kind::token) list.push_back(c);
    }
    return list;
  }

  void visit_component_call(std::uint32_t call) {
    std::uint32_t arguments = call_arguments(call);
    if (arguments == kNone) return;
    std::uint32_t callee = javascript_syntax::without_parentheses(tree_, tree_.child(call, Field::function));
    if (callee == kNone || tree_[callee].kind != Kind::identifier || !is_reference_named(callee, "$component") ||
        resolved_symbol(callee) != kNoSymbol) {
      return;
    }
    std::uint32_t first = tree_.first_named_child(arguments);
    if (first == kNone || tree_[first].kind == Kind::spread_element) return;
    collect_scope_writes(first);
  }

  void collect_scope_writes(std::uint32_t expression) {
    // An object's `init` may hold another object with its own `init`: a list, not recursion.
    std::vector<std::uint32_t> pending{expression};
    while (!pending.empty()) {
      std::uint32_t index = javascript_syntax::without_parentheses(tree_, pending.back());
      pending.pop_back();
      if (index == kNone) continue;
      Kind kind = tree_[index].kind;
      if (kind == Kind::object) {
        std::vector<std::uint32_t> values;
        for (std::uint32_t p = tree_[index].first_child; p != kNone; p = tree_[p].next_sibling) {
          Kind property = tree_[p].kind;
          if (property != Kind::pair && property != Kind::method_definition) continue;
          std::uint32_t key = tree_.child(p, property == Kind::pair ? Field::key : Field::name);
          if (javascript_syntax::static_key_name(tree_, text_, key) != "init") continue;
          values.push_back(property == Kind::pair ? tree_.child(p, Field::value) : p);
        }
        pending.insert(pending.end(), values.rbegin(), values.rend());
      } else if (is_function_value(kind)) {
        collect_initializer(index);
      }
    }
  }

  // A method's function value starts at its parameters.
  javascript_syntax::Span function_span(std::uint32_t function) const {
    std::uint32_t start = tree_[function].start;
    if (tree_[function].kind == Kind::method_definition) {
      std::uint32_t parameters = tree_.child(function, Field::parameters);
      if (parameters != kNone) start = tree_[parameters].start;
    }
    return {start, tree_[function].end};
  }

  javascript_syntax::Span value_span(std::uint32_t value) const {
    return tree_[value].kind == Kind::method_definition ? function_span(value)
                                                        : javascript_syntax::Span{tree_[value].start, tree_[value].end};
  }

  void collect_initializer(std::uint32_t function) {
    init_spans_.push_back(function_span(function));
    std::uint32_t pattern = first_object_pattern(function);
    if (pattern == kNone) return;
    std::optional<ScopeBinding> binding;
    for (std::uint32_t p = tree_[pattern].first_child; p != kNone; p = tree_[p].next_sibling) {
      auto [key, local] = plain_property(p);
      if (!key || local == kNone) continue;
      std::uint32_t symbol = symbol_at_[local];
      std::string local_name(javascript_syntax::text_of(text_, tree_[local]));
      if (symbol != kNoSymbol) local_name = scoping_.symbols[symbol].name;
      if (!binding && *key == "scope" && symbol != kNoSymbol) binding = ScopeBinding{local_name, symbol};
      candidates_.push_back({{*key, local_name, tree_[local].start, tree_[local].end, {}}, symbol});
    }
    if (!binding) return;
    std::uint32_t body = tree_.child(function, Field::body);
    if (body != kNone) walk_scope_writes(body, *binding);
  }

  // The first parameter when it is an object pattern (a default makes it something else).
  std::uint32_t first_object_pattern(std::uint32_t function) const {
    std::uint32_t parameters = tree_.child(function, Field::parameters);
    if (parameters == kNone) return kNone;
    std::uint32_t first = tree_.first_named_child(parameters);
    return first != kNone && tree_[first].kind == Kind::object_pattern ? first : kNone;
  }

  // The static key of a destructuring property and its local binding identifier, defaults
  // removed; no local when the value is a nested pattern.
  std::pair<std::optional<std::string>, std::uint32_t> plain_property(std::uint32_t property) const {
    switch (tree_[property].kind) {
      case Kind::shorthand_property_identifier_pattern:
        return {javascript_syntax::static_key_name(tree_, text_, property), property};
      case Kind::object_assignment_pattern: {
        std::uint32_t left = tree_.child(property, Field::left);
        if (left == kNone || tree_[left].kind != Kind::shorthand_property_identifier_pattern) return {std::nullopt, kNone};
        return {javascript_syntax::static_key_name(tree_, text_, left), left};
      }
      case Kind::pair_pattern: {
        std::uint32_t value = tree_.child(property, Field::value);
        if (value != kNone && tree_[value].kind == Kind::assignment_pattern) value = tree_.child(value, Field::left);
        if (value == kNone || (tree_[value].kind != Kind::identifier && tree_[value].kind != Kind::undefined_name)) {
          return {std::nullopt, kNone};
        }
        return {javascript_syntax::static_key_name(tree_, text_, tree_.child(property, Field::key)), value};
      }
      default: return {std::nullopt, kNone};
    }
  }

  bool is_scope_reference(std::uint32_t expression, const ScopeBinding& binding) const {
    std::uint32_t index = javascript_syntax::without_parentheses(tree_, expression);
    return index != kNone && tree_[index].kind == Kind::identifier && is_reference_named(index, binding.name) &&
           resolved_symbol(index) == binding.symbol;
  }

  // The body of one initializer: nested functions are skipped whole (their writes are neither
  // direct nor synchronous); classes are entered for what runs at once or on construction of
  // the class itself (decorators, heritage, computed keys, static blocks, field values).
  void walk_scope_writes(std::uint32_t body, const ScopeBinding& binding) {
    std::vector<ScopeWrite> writes;
    bool reassigned = false;
    std::uint32_t first_reassignment = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> pending;
    if (tree_[body].kind == Kind::statement_block) {
      for (std::uint32_t c = tree_[body].first_child; c != kNone; c = tree_[c].next_sibling) pending.push_back(c);
    } else {
      pending.push_back(body);
    }
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
      std::uint32_t index = pending.back();
      pending.pop_back();
      Kind kind = tree_[index].kind;
      if (is_nested_function(kind)) continue;
      if (kind == Kind::class_body) {
        push_class_members(index, pending);
        continue;
      }
      if (kind == Kind::assignment_expression) {
        std::uint32_t left = javascript_syntax::without_parentheses(tree_, tree_.child(index, Field::left));
        std::uint32_t right = tree_.child(index, Field::right);
        if (left != kNone && tree_[left].kind == Kind::identifier && is_reference_named(left, binding.name) &&
            resolved_symbol(left) == binding.symbol) {
          reassigned = true;
          first_reassignment = std::min(first_reassignment, tree_[index].start);
        } else if (left != kNone && right != kNone) {
          record_member_write(left, right, binding, writes);
        }
      } else if (kind == Kind::call_expression) {
        record_object_assign(index, binding, writes);
      }
      std::size_t first = pending.size();
      for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
        if (tree_[c].kind != Kind::token) pending.push_back(c);
      }
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    }
    for (ScopeWrite& write : writes) {
      if (!reassigned || write.key_start < first_reassignment) scope_writes_.push_back(std::move(write));
    }
  }

  void push_class_members(std::uint32_t body, std::vector<std::uint32_t>& pending) {
    std::size_t first = pending.size();
    for (std::uint32_t m = tree_[body].first_child; m != kNone; m = tree_[m].next_sibling) {
      Kind kind = tree_[m].kind;
      if (kind == Kind::class_static_block) pending.push_back(m);
      if (kind != Kind::method_definition && kind != Kind::field_definition) continue;
      for (std::uint32_t c = tree_[m].first_child; c != kNone; c = tree_[c].next_sibling) {
        bool keep = tree_[c].kind == Kind::decorator || tree_[c].kind == Kind::computed_property_name ||
                    (kind == Kind::field_definition && tree_[c].field == Field::value);
        if (keep) pending.push_back(c);
      }
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }

  void record_member_write(std::uint32_t target, std::uint32_t value, const ScopeBinding& binding,
                           std::vector<ScopeWrite>& writes) const {
    Kind kind = tree_[target].kind;
    if (kind != Kind::member_expression && kind != Kind::subscript_expression) return;
    if (!is_scope_reference(tree_.child(target, Field::object), binding)) return;
    std::uint32_t key = tree_.child(target, kind == Kind::member_expression ? Field::property : Field::index);
    if (key == kNone) return;
    if (kind == Kind::subscript_expression && tree_[key].kind != Kind::string && tree_[key].kind != Kind::template_string) {
      return;
    }
    auto name = javascript_syntax::static_member_name(tree_, text_, target);
    if (!name) return;
    writes.push_back({std::move(*name), tree_[key].start, tree_[key].end, tree_[value].start, tree_[value].end});
  }

  void record_object_assign(std::uint32_t call, const ScopeBinding& binding, std::vector<ScopeWrite>& writes) const {
    std::uint32_t arguments = call_arguments(call);
    if (arguments == kNone) return;
    std::uint32_t callee = javascript_syntax::without_parentheses(tree_, tree_.child(call, Field::function));
    if (callee == kNone || (tree_[callee].kind != Kind::member_expression && tree_[callee].kind != Kind::subscript_expression)) {
      return;
    }
    std::uint32_t object = tree_.child(callee, Field::object);
    if (object == kNone || tree_[object].kind != Kind::identifier || !is_reference_named(object, "Object")) return;
    if (javascript_syntax::static_member_name(tree_, text_, callee) != "assign") return;
    std::vector<std::uint32_t> list = argument_list(arguments);
    if (list.size() < 2 || tree_[list[0]].kind == Kind::spread_element || !is_scope_reference(list[0], binding)) return;
    if (tree_[list[1]].kind != Kind::object) return;
    for (std::uint32_t p = tree_[list[1]].first_child; p != kNone; p = tree_[p].next_sibling) {
      Kind property = tree_[p].kind;
      std::uint32_t key = kNone;
      std::uint32_t value = kNone;
      if (property == Kind::pair) {
        key = tree_.child(p, Field::key);
        value = tree_.child(p, Field::value);
      } else if (property == Kind::method_definition) {
        key = tree_.child(p, Field::name);
        value = p;
      } else if (property == Kind::shorthand_property_identifier) {
        key = value = p;
      }
      if (key == kNone || value == kNone) continue;
      auto name = javascript_syntax::static_key_name(tree_, text_, key);
      if (!name) continue;
      javascript_syntax::Span span = value_span(value);
      writes.push_back({std::move(*name), tree_[key].start, tree_[key].end, span.start, span.end});
    }
  }

  std::vector<ScopeWrite> sorted_writes() {
    std::vector<ScopeWrite> writes = std::move(scope_writes_);
    std::stable_sort(writes.begin(), writes.end(), [](const ScopeWrite& a, const ScopeWrite& b) {
      return std::tie(a.key_start, a.key_end, a.name) < std::tie(b.key_start, b.key_end, b.name);
    });
    writes.erase(std::unique(writes.begin(), writes.end()), writes.end());
    return writes;
  }

  std::vector<InitParameter> sorted_parameters() {
    std::vector<InitParameter> parameters;
    for (Candidate& candidate : candidates_) {
      if (candidate.symbol != kNoSymbol) {
        for (std::uint32_t r : scoping_.symbols[candidate.symbol].references) {
          const auto& span = scoping_.references[r].span;
          candidate.parameter.references.emplace_back(span.start, span.end);
        }
      }
      auto& references = candidate.parameter.references;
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

  std::vector<FreeReference> free_references() const {
    std::vector<FreeReference> references;
    for (const auto& reference : scoping_.references) {
      if (reference.symbol != kNoSymbol || reference.span.start >= reference.span.end) continue;
      bool inside = std::any_of(init_spans_.begin(), init_spans_.end(), [&](const javascript_syntax::Span& span) {
        return reference.span.start >= span.start && reference.span.end <= span.end;
      });
      if (inside) references.push_back({reference.name, reference.span.start, reference.span.end});
    }
    std::sort(references.begin(), references.end(), [](const FreeReference& a, const FreeReference& b) {
      return std::tie(a.start, a.end, a.name) < std::tie(b.start, b.end, b.name);
    });
    references.erase(std::unique(references.begin(), references.end()), references.end());
    return references;
  }

  const javascript_syntax::SyntaxTree& tree_;
  std::string_view text_;
  const javascript_syntax::ScopingData& scoping_;
  std::vector<std::uint32_t> reference_at_;
  std::vector<std::uint32_t> symbol_at_;
  std::vector<javascript_syntax::Span> init_spans_;
  std::vector<Candidate> candidates_;
  std::vector<ScopeWrite> scope_writes_;
};

}  // namespace

ComponentSourceFacts analyze_component_js(std::string_view source) {
  javascript_syntax::ParsedModule module = javascript_syntax::parse_module(source);
  if (!module.syntax_errors().empty()) return {};
  javascript_syntax::SemanticModel model = javascript_syntax::build_semantic_model(module);
  if (!model.errors.empty()) return {};
  return ComponentAnalysis(module, model.scoping).run();
}

}  // namespace component_analysis
