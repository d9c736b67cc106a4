#include "python_syntax/compile_checks.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "hash_index/hash_index.h"
#include "keyed_hash/keyed_hash.h"

namespace python_syntax {
namespace {

constexpr std::string_view kDebugName = "__debug__";
constexpr std::string_view kAssignToDebug = "cannot assign to __debug__";
constexpr std::string_view kStarredField = "can't use starred expression here";

// Python unpacks with one instruction whose argument holds the counts before and after the
// starred target in 8 and 23 bits.
constexpr std::size_t kMostTargetsBeforeStar = 255;
constexpr std::size_t kMostTargetsAfterStar = (INT_MAX >> 8) - 1;

// ----- the checks of one node, each giving the error Python reports first for it

// Lists this short are searched pairwise; longer ones through a hash index, so that a text of
// many parameters or keywords costs time in proportion to its size. Their places fit the index's
// 32 bits, as a text is shorter than kMaxTextSize.
constexpr std::size_t kMostSearchedPairwise = 8;

// Python binds positional-only, regular and keyword-only parameters, then *args, then **kwargs;
// the second binding of a name is the error. The parser keeps them in source order, where only
// *args comes before the keyword-only ones, so one pass binds all but the starred ones. The same
// pass notes in `names_debug`, when given, whether a parameter it read is named __debug__.
std::optional<SyntaxError> repeated_parameter(const Lambda& lambda, bool* names_debug = nullptr) {
  const std::vector<Parameter>& parameters = lambda.parameters;
  const bool pairwise = parameters.size() <= kMostSearchedPairwise;
  std::array<std::size_t, kMostSearchedPairwise> bound_pairwise{};
  std::size_t bound_count = 0;
  hash_index::HashIndex bound(pairwise ? 0 : parameters.size());  // nothing allocated for 0
  const auto name_of = [&](std::size_t i) { return lambda.name_of(parameters[i]); };
  const auto hash_of = [&](std::size_t i) { return pairwise ? 0 : keyed_hash::hash_text(name_of(i)); };
  const auto rebinds = [&](std::size_t i, std::uint64_t hash) {
    const std::string_view name = name_of(i);
    if (names_debug != nullptr && name == kDebugName) *names_debug = true;
    if (pairwise) {
      const bool repeated = std::any_of(bound_pairwise.begin(), bound_pairwise.begin() + bound_count,
                                        [&](std::size_t earlier) { return name_of(earlier) == name; });
      bound_pairwise[bound_count++] = i;
      return repeated;
    }
    const auto same = [&](std::size_t earlier) { return name_of(earlier) == name; };
    return !bound.try_insert(hash, static_cast<std::uint32_t>(i), same).second;
  };
  const auto duplicate = [&](std::size_t i) {
    return SyntaxError{fmt::format("duplicate argument '{}' in function definition", name_of(i)),
                       parameters[i].range};
  };
  std::vector<std::size_t> var_positional, var_keyword;
  // The index of a lambda of tens of thousands of parameters is larger than the cache: each
  // name's slot is asked for some names ahead.
  const std::size_t stopped = bound.visit_ahead(parameters.size(), hash_of, [&](std::size_t i, std::uint64_t hash) {
    switch (parameters[i].kind) {
      case ParameterKind::VarPositional: var_positional.push_back(i); return true;
      case ParameterKind::VarKeyword: var_keyword.push_back(i); return true;
      default: return !rebinds(i, hash);
    }
  });
  if (stopped < parameters.size()) return duplicate(stopped);
  for (const std::vector<std::size_t>* starred : {&var_positional, &var_keyword}) {
    for (std::size_t i : *starred) {
      if (rebinds(i, hash_of(i))) return duplicate(i);
    }
  }
  return std::nullopt;
}

std::optional<SyntaxError> debug_parameter(const Lambda& lambda) {
  for (const Parameter& parameter : lambda.parameters) {
    if (lambda.name_of(parameter) == kDebugName) return SyntaxError{std::string(kAssignToDebug), parameter.range};
  }
  return std::nullopt;
}

// Python checks each keyword in turn: its own name, then whether a later keyword repeats it
// (the error is at the repeat). So the error is at the earliest keyword that names __debug__ or
// has a repeat; one pass finds both, remembering each name's first keyword.
std::optional<SyntaxError> keyword_error(const Expression& tree, const Call& call) {
  const std::vector<Keyword>& keywords = call.keywords;
  const auto name_of = [&](std::size_t i) { return tree.name_of(keywords[i]); };
  std::size_t first_debug = SIZE_MAX, first_repeated = SIZE_MAX, its_repeat = SIZE_MAX;
  const auto note_repeat = [&](std::size_t first, std::size_t i) {
    if (first < first_repeated) {
      first_repeated = first;
      its_repeat = i;
    }
  };
  if (keywords.size() <= kMostSearchedPairwise) {
    for (std::size_t i = 0; i < keywords.size(); ++i) {
      const std::string_view name = name_of(i);
      if (name.empty()) continue;  // a ** argument
      if (name == kDebugName && first_debug == SIZE_MAX) first_debug = i;
      for (std::size_t earlier = 0; earlier < i; ++earlier) {
        if (name_of(earlier) == name) {
          note_repeat(earlier, i);
          break;
        }
      }
    }
  } else {
    // The index of a call of tens of thousands of keywords is larger than the cache: each
    // name's slot is asked for some names ahead.
    hash_index::HashIndex first_of_name(keywords.size());
    const auto hash_of = [&](std::size_t i) { return keyed_hash::hash_text(name_of(i)); };
    first_of_name.visit_ahead(keywords.size(), hash_of, [&](std::size_t i, std::uint64_t hash) {
      const std::string_view name = name_of(i);
      if (name.empty()) return true;  // a ** argument
      if (name == kDebugName && first_debug == SIZE_MAX) first_debug = i;
      const auto same = [&](std::size_t earlier) { return name_of(earlier) == name; };
      const auto [stored, fresh] = first_of_name.try_insert(hash, static_cast<std::uint32_t>(i), same);
      if (!fresh) note_repeat(*stored, i);
      return true;
    });
  }
  // At one keyword, its own name is checked first.
  if (first_debug != SIZE_MAX && first_debug <= first_repeated) {
    return SyntaxError{std::string(kAssignToDebug), keywords[first_debug].range};
  }
  if (first_repeated != SIZE_MAX) {
    return SyntaxError{fmt::format("keyword argument repeated: {}", name_of(first_repeated)),
                       keywords[its_repeat].range};
  }
  return std::nullopt;
}

bool is_debug_name(const Expression& tree, NodeId id) {
  const auto* name = std::get_if<Name>(&tree[id].data);
  return name != nullptr && name->id == kDebugName;
}

const std::vector<NodeId>* unpacked_targets(const Node& node) {
  if (const auto* tuple = std::get_if<TupleDisplay>(&node.data)) return &tuple->elements;
  if (const auto* list = std::get_if<ListDisplay>(&node.data)) return &list->elements;
  return nullptr;
}

// A tuple or list of targets: at most one starred, with few enough targets around it.
std::optional<SyntaxError> unpacking_error(const Expression& tree, NodeId id, const std::vector<NodeId>& targets) {
  std::optional<std::size_t> star;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (tree[targets[i]].kind() != NodeKind::Starred) continue;
    if (star) return SyntaxError{"multiple starred expressions in assignment", tree[id].range};
    if (i > kMostTargetsBeforeStar || targets.size() - i - 1 > kMostTargetsAfterStar) {
      return SyntaxError{"too many expressions in star-unpacking assignment", tree[id].range};
    }
    star = i;
  }
  return std::nullopt;
}

// The check of a target Python makes as it assigns to it, before its parts.
std::optional<SyntaxError> store_error(const Expression& tree, NodeId id) {
  const Node& node = tree[id];
  if (const std::vector<NodeId>* targets = unpacked_targets(node)) return unpacking_error(tree, id, *targets);
  switch (node.kind()) {
    case NodeKind::Starred: return SyntaxError{"starred assignment target must be in a list or tuple", node.range};
    case NodeKind::Name:
      if (is_debug_name(tree, id)) return SyntaxError{std::string(kAssignToDebug), node.range};
      return std::nullopt;
    default: return std::nullopt;
  }
}

// An attribute target is checked after its object is evaluated.
std::optional<SyntaxError> attribute_store_error(const Expression& tree, NodeId id) {
  const auto* attribute = std::get_if<Attribute>(&tree[id].data);
  if (attribute == nullptr || attribute->name != kDebugName) return std::nullopt;
  return SyntaxError{std::string(kAssignToDebug), tree[id].range};
}

// The expressions of replacement fields, those in format specs included, in source order.
void field_expressions(const std::vector<FStringElement>& elements, std::vector<NodeId>& out) {
  for (const FStringElement& element : elements) {
    if (!element.is_field) continue;
    out.push_back(element.expression);
    field_expressions(element.format_spec, out);  // specs nest at most three fields deep
  }
}

std::vector<NodeId> field_expressions(const std::vector<FormattedPart>& parts) {
  std::vector<NodeId> expressions;
  for (const FormattedPart& part : parts) field_expressions(part.elements, expressions);
  return expressions;
}

bool has_starred_field(const Expression& tree, const std::vector<FStringElement>& elements) {
  return std::ranges::any_of(elements, [&](const FStringElement& element) {
    return element.is_field &&
           (tree[element.expression].kind() == NodeKind::Starred || has_starred_field(tree, element.format_spec));
  });
}

const std::vector<FormattedPart>* formatted_parts(const Node& node) {
  if (const auto* fstring = std::get_if<FString>(&node.data)) return &fstring->parts;
  if (const auto* tstring = std::get_if<TString>(&node.data)) return &tstring->parts;
  return nullptr;
}

template <class T>
const std::vector<Comprehension>* generators_of(const Node& node) {
  const auto* comprehension = std::get_if<T>(&node.data);
  return comprehension ? &comprehension->generators : nullptr;
}

const std::vector<Comprehension>* comprehension_generators(const Node& node) {
  if (const auto* generators = generators_of<ListComprehension>(node)) return generators;
  if (const auto* generators = generators_of<SetComprehension>(node)) return generators;
  if (const auto* generators = generators_of<DictComprehension>(node)) return generators;
  return generators_of<GeneratorExpression>(node);
}

// Whether assigning to the target fails anywhere in it, its parts that are read aside.
bool target_fails(const Expression& tree, NodeId target) {
  if (tree[target].kind() == NodeKind::Name) return is_debug_name(tree, target);  // the usual target
  std::vector<NodeId> pending{target};
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    if (store_error(tree, id) || attribute_store_error(tree, id)) return true;
    const Node& node = tree[id];
    if (const std::vector<NodeId>* targets = unpacked_targets(node)) {
      for (NodeId element : *targets) {
        const auto* starred = std::get_if<Starred>(&tree[element].data);
        pending.push_back(starred ? starred->value : element);
      }
    }
  }
  return false;
}

// Whether the node, apart from its children, holds an error: most expressions hold none, and
// then no walk in Python's order is needed.
bool holds_error(const Expression& tree, const Node& node) {
  switch (node.kind()) {
    case NodeKind::Lambda: {
      const Lambda& lambda = std::get<Lambda>(node.data);
      // One pass over the parameters, which may number tens of thousands, finds either error.
      bool names_debug = false;
      return lambda.parameters.size() > 0 && (repeated_parameter(lambda, &names_debug) || names_debug);
    }
    case NodeKind::Call: return !std::get<Call>(node.data).keywords.empty() && keyword_error(tree, std::get<Call>(node.data));
    case NodeKind::NamedExpression: return is_debug_name(tree, std::get<NamedExpression>(node.data).target);
    case NodeKind::FString:
    case NodeKind::TString:
      return std::ranges::any_of(*formatted_parts(node), [&](const FormattedPart& part) {
        return has_starred_field(tree, part.elements);
      });
    default:
      if (const std::vector<Comprehension>* generators = comprehension_generators(node)) {
        for (const Comprehension& generator : *generators) {
          if (target_fails(tree, generator.target)) return true;
        }
      }
      return false;
  }
}

// ----- the walks in Python's order

NodeId comprehension_element(const Node& node) {
  if (const auto* list = std::get_if<ListComprehension>(&node.data)) return list->element;
  if (const auto* set = std::get_if<SetComprehension>(&node.data)) return set->element;
  if (const auto* generator = std::get_if<GeneratorExpression>(&node.data)) return generator->element;
  return kNoNode;
}

// Repeated parameters are found while Python collects the names of each scope, before it
// compiles anything. It visits a lambda's defaults before the lambda, and the fields of each
// node in their order: a conditional's test first, all keys of a dict before its values, the
// first iterable of a comprehension before its targets, a dict comprehension's value before
// its key.
void scope_children(const Node& node, std::vector<NodeId>& children) {
  if (const auto* conditional = std::get_if<Conditional>(&node.data)) {
    children = {conditional->test, conditional->body, conditional->orelse};
  } else if (const auto* dict = std::get_if<DictDisplay>(&node.data)) {
    for (const DictItem& item : dict->items) {
      if (item.key != kNoNode) children.push_back(item.key);
    }
    for (const DictItem& item : dict->items) children.push_back(item.value);
  } else if (const auto* walrus = std::get_if<NamedExpression>(&node.data)) {
    children = {walrus->value, walrus->target};
  } else if (const std::vector<Comprehension>* generators = comprehension_generators(node)) {
    for (std::size_t i = 0; i < generators->size(); ++i) {
      const Comprehension& generator = (*generators)[i];
      if (i == 0) children.push_back(generator.iterable);
      children.push_back(generator.target);
      if (i > 0) children.push_back(generator.iterable);
      children.insert(children.end(), generator.conditions.begin(), generator.conditions.end());
    }
    if (const auto* dict_comprehension = std::get_if<DictComprehension>(&node.data)) {
      children.push_back(dict_comprehension->value);
      children.push_back(dict_comprehension->key);
    } else {
      children.push_back(comprehension_element(node));
    }
  } else {
    for_each_child(node, [&](NodeId child) { children.push_back(child); });
  }
}

std::optional<SyntaxError> first_repeated_parameter(const Expression& tree) {
  struct Step {
    NodeId id;
    bool parameters;  // the lambda's own parameters, after its defaults
  };
  std::vector<Step> pending{{tree.root, false}};
  std::vector<NodeId> children;
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    const Node& node = tree[step.id];
    if (const auto* lambda = std::get_if<Lambda>(&node.data)) {
      if (step.parameters) {
        if (auto error = repeated_parameter(*lambda)) return error;
        continue;
      }
      pending.push_back({lambda->body, false});
      pending.push_back({step.id, true});
      for (auto parameter = lambda->parameters.rbegin(); parameter != lambda->parameters.rend(); ++parameter) {
        if (parameter->default_value != kNoNode) pending.push_back({parameter->default_value, false});
      }
      continue;
    }
    children.clear();
    scope_children(node, children);
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, false});
  }
  return std::nullopt;
}

// The other errors come as Python compiles the expression: a call's keywords and a lambda's
// parameters before anything in them, a walrus target after its value, each target of a
// comprehension after its iterable and before its conditions, the parts of a tuple or list of
// targets after the check of their number. (Python 3.11 compiled the first iterable of every
// comprehension last; the order here is that of Python 3.12 on.)
std::optional<SyntaxError> first_error_in_compile_order(const Expression& tree) {
  enum class Role : std::uint8_t { read, assigned, walrus_target, attribute_assigned, field };
  struct Step {
    NodeId id;
    Role role;
  };
  std::vector<Step> pending{{tree.root, Role::read}};
  std::vector<Step> children;
  while (!pending.empty()) {
    const Step step = pending.back();
    pending.pop_back();
    const Node& node = tree[step.id];
    children.clear();
    const auto read = [&](NodeId id) { children.push_back({id, Role::read}); };
    switch (step.role) {
      case Role::walrus_target:
        if (is_debug_name(tree, step.id)) return SyntaxError{std::string(kAssignToDebug), node.range};
        continue;
      case Role::attribute_assigned:
        if (auto error = attribute_store_error(tree, step.id)) return error;
        continue;
      case Role::assigned:
        if (auto error = store_error(tree, step.id)) return error;
        if (const std::vector<NodeId>* targets = unpacked_targets(node)) {
          for (NodeId element : *targets) {
            const auto* starred = std::get_if<Starred>(&tree[element].data);
            children.push_back({starred ? starred->value : element, Role::assigned});
          }
        } else if (const auto* attribute = std::get_if<Attribute>(&node.data)) {
          read(attribute->value);
          children.push_back({step.id, Role::attribute_assigned});
        } else if (const auto* subscript = std::get_if<Subscript>(&node.data)) {
          read(subscript->value);
          read(subscript->index);
        }
        break;
      case Role::field:
        if (node.kind() == NodeKind::Starred) return SyntaxError{std::string(kStarredField), node.range};
        [[fallthrough]];
      case Role::read:
        if (const auto* lambda = std::get_if<Lambda>(&node.data)) {
          if (auto error = debug_parameter(*lambda)) return error;
          for (const Parameter& parameter : lambda->parameters) {
            if (parameter.default_value != kNoNode) read(parameter.default_value);
          }
          read(lambda->body);
        } else if (const auto* call = std::get_if<Call>(&node.data)) {
          if (auto error = keyword_error(tree, *call)) return error;
          for_each_child(node, read);
        } else if (const auto* walrus = std::get_if<NamedExpression>(&node.data)) {
          read(walrus->value);
          children.push_back({walrus->target, Role::walrus_target});
        } else if (const auto* conditional = std::get_if<Conditional>(&node.data)) {
          read(conditional->test);
          read(conditional->body);
          read(conditional->orelse);
        } else if (const std::vector<Comprehension>* generators = comprehension_generators(node)) {
          // A generator expression's function is compiled before its first iterable, which
          // the other comprehensions, compiled in line, evaluate first.
          const bool generator_function = node.kind() == NodeKind::GeneratorExpression;
          for (std::size_t i = 0; i < generators->size(); ++i) {
            const Comprehension& generator = (*generators)[i];
            if (i > 0 || !generator_function) read(generator.iterable);
            children.push_back({generator.target, Role::assigned});
            for (NodeId condition : generator.conditions) read(condition);
          }
          if (const auto* dict_comprehension = std::get_if<DictComprehension>(&node.data)) {
            read(dict_comprehension->key);
            read(dict_comprehension->value);
          } else {
            read(comprehension_element(node));
          }
          if (generator_function && !generators->empty()) read(generators->front().iterable);
        } else if (const std::vector<FormattedPart>* parts = formatted_parts(node)) {
          for (NodeId expression : field_expressions(*parts)) children.push_back({expression, Role::field});
        } else {
          for_each_child(node, read);
        }
        break;
    }
    for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back(*child);
  }
  return std::nullopt;
}


// The kinds of node that can hold an error of their own; a text has few of them.
constexpr std::uint64_t kind_bit(NodeKind kind) { return std::uint64_t{1} << static_cast<unsigned>(kind); }
constexpr std::uint64_t kKindsWithChecks =
    kind_bit(NodeKind::Lambda) | kind_bit(NodeKind::Call) | kind_bit(NodeKind::NamedExpression) |
    kind_bit(NodeKind::FString) | kind_bit(NodeKind::TString) | kind_bit(NodeKind::ListComprehension) |
    kind_bit(NodeKind::SetComprehension) | kind_bit(NodeKind::DictComprehension) |
    kind_bit(NodeKind::GeneratorExpression);

}  // namespace

std::optional<SyntaxError> find_compile_error(const Expression& tree) {
  if (tree.root == kNoNode || tree.may_not_compile_from >= tree.nodes.size()) return std::nullopt;
  const auto holds = [&](const Node& node) { return (kKindsWithChecks & kind_bit(node.kind())) && holds_error(tree, node); };
  // The nodes made before the parser saw the first part of a suspect are not read again: in a
  // call of many keywords, only the call is.
  if (std::ranges::none_of(std::span(tree.nodes).subspan(tree.may_not_compile_from), holds)) return std::nullopt;
  if (auto repeated = first_repeated_parameter(tree)) return repeated;
  return first_error_in_compile_order(tree);
}

}  // namespace python_syntax
