#include "python_safe_eval/rewritten_nesting.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "python_safe_eval/specifier_template.h"
#include "python_syntax/precedence.h"

namespace python_safe_eval {
namespace {

using namespace python_syntax;

// Python 3.11's parser levels, measured on the host: the most a bracket takes (24 to 30 by the
// rule it opens in; 29 for a list item, 30 for a parenthesised operand); an argument of a helper
// call after its first three, 28 (nested helper calls, a.b.c, take 28 per level); an item
// `*x` of a list or set, 23 in all, as it skips the rules from an expression down to `x`; the
// way from the top to the first node, about 25 (32 counted).
constexpr std::uint32_t kBracketLevels = 30;
constexpr std::uint32_t kHelperArgumentLevels = 28;
constexpr std::uint32_t kStarredItemLevels = 21;  // with the starred node's own 2
constexpr std::uint32_t kNestingLevels = 2;
constexpr std::uint32_t kUnaryLevels = 1;  // a unary operand, a conditional's parts
constexpr std::uint32_t kDefaultLevels = 8;
constexpr std::uint32_t kTopLevels = 32;

// No node adds more than 5 brackets, 150 parser levels or 4 levels of height to a path (a
// field in a format spec), so the rewrite of a tree this small stays well within the limits.
constexpr std::size_t kFewNodes = 32;

// One step down in the printed rewrite, from a node's form to one child's: what the node's
// own form puts around the child, and the precedence the child's place asks for (a child of
// lower precedence is printed in parentheses).
struct Step {
  RewrittenNesting around;
  Precedence place;
};

constexpr Step inside_brackets(std::uint32_t brackets, Precedence place, std::uint32_t extra_levels = 0) {
  return {{brackets, brackets * kBracketLevels + extra_levels, brackets}, place};
}
constexpr Step inside_one_bracket(std::uint32_t levels, Precedence place) { return {{1, levels, 1}, place}; }
constexpr Step nested(Precedence place, std::uint32_t levels = kNestingLevels) { return {{0, levels, 1}, place}; }

// A helper call, helper(context, source, (start, end), arguments...): its arguments inside
// its parentheses, its range a tuple of two numbers inside them.
constexpr Step kHelperArgument = inside_one_bracket(kHelperArgumentLevels, Precedence::Named);
constexpr Step kDisplayItem = inside_brackets(1, Precedence::Named);
constexpr Step kStarredItem = inside_one_bracket(kStarredItemLevels, Precedence::Named);
constexpr Step kHelperKeyword = inside_brackets(1, Precedence::Test, kNestingLevels);
constexpr RewrittenNesting kHelperRange{2, 2 * kBracketLevels + kNestingLevels, 3};
// A walrus becomes assign(.., value), or in a lambda stays (name := value).
constexpr Step kWalrusValue = inside_brackets(1, Precedence::Named, kNestingLevels);
// f'{x}' becomes format(.., 'text', (x, conversion, spec)); a field in a format spec is an
// item of the specifier's tuple ('template', values...), or of a 'template'.format(values...)
// inside it. A t-string's field is interpolation(.., x, ...) inside template(..), its spec
// fields in a 'template'.format(...) there, or one more level down.
constexpr Step kField = inside_brackets(2, Precedence::Named);
constexpr Step kSpecField = inside_brackets(4, Precedence::Named);
// A field in the specifier of an f-string's nested field that str.format cannot read there:
// an item of the field tuple of format(..) inside the specifier's tuple.
constexpr Step kApartSpecField = inside_brackets(5, Precedence::Named);
constexpr RewrittenNesting kInterpolationRange{3, 3 * kBracketLevels + kNestingLevels, 4};
constexpr RewrittenNesting kLeaf{0, kNestingLevels, 1};
constexpr RewrittenNesting kEmptyBrackets{1, kBracketLevels, 1};
constexpr RewrittenNesting kEmptySet{2, 2 * kBracketLevels + kNestingLevels, 3};  // {*()}

bool becomes_helper(NodeKind kind) {
  switch (kind) {
    case NodeKind::Name:
    case NodeKind::NamedExpression:
    case NodeKind::Call:
    case NodeKind::Attribute:
    case NodeKind::Subscript:
    case NodeKind::Slice:
    case NodeKind::FString:
    case NodeKind::TString: return true;
    default: return false;
  }
}

Precedence rewritten_precedence(const Node& node) {
  return becomes_helper(node.kind()) ? Precedence::Atom : precedence(node);
}

bool has_field(const std::vector<FormattedPart>& parts) {
  return std::ranges::any_of(parts, [](const FormattedPart& part) {
    return std::ranges::any_of(part.elements, &FStringElement::is_field);
  });
}

// What the node's own form nests apart from its children.
RewrittenNesting own_nesting(const Node& node) {
  if (const auto* tstring = std::get_if<TString>(&node.data); tstring && has_field(tstring->parts)) {
    return kInterpolationRange;
  }
  if (becomes_helper(node.kind())) return kHelperRange;
  switch (node.kind()) {
    case NodeKind::DictDisplay:
    case NodeKind::ListDisplay:
    case NodeKind::ListComprehension:
    case NodeKind::SetComprehension:
    case NodeKind::DictComprehension:
    case NodeKind::GeneratorExpression:
    case NodeKind::Yield:
    case NodeKind::YieldFrom: return kEmptyBrackets;
    case NodeKind::SetDisplay: return kEmptySet;
    default: return kLeaf;
  }
}

// The fields of a field's format specifier, and theirs, in source order, each with its step.
void spec_fields(const std::vector<FStringElement>& spec, bool fstring, std::vector<std::pair<NodeId, Step>>& out) {
  for (const FStringElement& element : spec) {
    if (!element.is_field) continue;
    out.emplace_back(element.expression, kSpecField);
    const Step inner = fstring && spec_formatted_apart(element) ? kApartSpecField : kSpecField;
    for (const FStringElement& nested : element.format_spec) {  // fields nest no deeper
      if (nested.is_field) out.emplace_back(nested.expression, inner);
    }
  }
}

// Calls `visit(child, step)` for every child of the node's rewritten, printed form.
template <class Visit>
void for_each_step(const Expression& tree, const Node& node, Visit&& visit) {
  std::visit(
      [&](const auto& data) {
        using T = std::decay_t<decltype(data)>;
        const auto each = [&](const std::vector<NodeId>& children, Step step) {
          for (NodeId child : children) visit(child, step);
        };
        const auto generators = [&](const std::vector<Comprehension>& items) {
          for (const Comprehension& generator : items) {
            visit(generator.target, inside_brackets(1, Precedence::BitOr));
            visit(generator.iterable, inside_brackets(1, Precedence::Or));
            each(generator.conditions, inside_brackets(1, Precedence::Or));
          }
        };
        const auto fields = [&](const std::vector<FormattedPart>& parts, bool fstring) {
          std::vector<std::pair<NodeId, Step>> nested_fields;
          for (const FormattedPart& part : parts) {
            for (const FStringElement& element : part.elements) {
              if (!element.is_field) continue;
              visit(element.expression, kField);
              spec_fields(element.format_spec, fstring, nested_fields);
            }
          }
          for (const auto& [field, step] : nested_fields) visit(field, step);
        };
        if constexpr (std::is_same_v<T, BooleanOperation>) {
          each(data.values, nested(next(precedence(node))));
        } else if constexpr (std::is_same_v<T, NamedExpression>) {
          visit(data.value, kWalrusValue);
        } else if constexpr (std::is_same_v<T, BinaryOperation>) {
          const Precedence own = binary_precedence(data.op);
          const bool power = data.op == BinaryOperator::Pow;
          if (chained_left(tree, data) != kNoNode) {
            visit(data.left, Step{{0, 0, 1}, own});  // a link, read in a loop
          } else {
            visit(data.left, nested(power ? Precedence::Await : own));
          }
          visit(data.right, nested(power ? Precedence::Factor : next(own)));
        } else if constexpr (std::is_same_v<T, UnaryOperation>) {
          visit(data.operand, nested(data.op == UnaryOperator::Not ? Precedence::Not : Precedence::Factor, kUnaryLevels));
        } else if constexpr (std::is_same_v<T, Lambda>) {
          for (std::size_t i = data.first_default; i < data.parameters.size(); ++i) {
            const NodeId default_value = data.parameters[i].default_value;
            if (default_value != kNoNode) visit(default_value, nested(Precedence::Test, kDefaultLevels));
          }
          visit(data.body, nested(Precedence::Test));
        } else if constexpr (std::is_same_v<T, Conditional>) {
          visit(data.test, nested(Precedence::Or, kUnaryLevels));
          visit(data.body, nested(Precedence::Or, kUnaryLevels));
          visit(data.orelse, nested(Precedence::Test, kUnaryLevels));
        } else if constexpr (std::is_same_v<T, DictDisplay>) {
          for (const DictItem& item : data.items) {
            if (item.key != kNoNode) visit(item.key, inside_brackets(1, Precedence::Test));
            visit(item.value, inside_brackets(1, item.key == kNoNode ? Precedence::BitOr : Precedence::Test));
          }
        } else if constexpr (std::is_same_v<T, SetDisplay> || std::is_same_v<T, ListDisplay>) {
          for (NodeId element : data.elements) {
            visit(element, tree[element].kind() == NodeKind::Starred ? kStarredItem : kDisplayItem);
          }
        } else if constexpr (std::is_same_v<T, TupleDisplay>) {
          each(data.elements, nested(Precedence::Test));  // its parentheses, when it has them, are its wrapping
        } else if constexpr (std::is_same_v<T, ListComprehension> || std::is_same_v<T, SetComprehension> ||
                             std::is_same_v<T, GeneratorExpression>) {
          visit(data.element, inside_brackets(1, Precedence::Named));
          generators(data.generators);
        } else if constexpr (std::is_same_v<T, DictComprehension>) {
          visit(data.key, inside_brackets(1, Precedence::Test));
          visit(data.value, inside_brackets(1, Precedence::Test));
          generators(data.generators);
        } else if constexpr (std::is_same_v<T, Await>) {
          visit(data.value, nested(Precedence::Atom));
        } else if constexpr (std::is_same_v<T, Yield> || std::is_same_v<T, YieldFrom>) {
          if (data.value != kNoNode) visit(data.value, inside_brackets(1, Precedence::Tuple, kNestingLevels));
        } else if constexpr (std::is_same_v<T, Comparison>) {
          visit(data.left, nested(Precedence::BitOr));
          each(data.comparators, nested(Precedence::BitOr));
        } else if constexpr (std::is_same_v<T, Call>) {
          visit(data.function, kHelperArgument);
          each(data.arguments, kHelperArgument);
          for (const Keyword& keyword : data.keywords) visit(keyword.value, kHelperKeyword);
        } else if constexpr (std::is_same_v<T, FString> || std::is_same_v<T, TString>) {
          fields(data.parts, std::is_same_v<T, FString>);
        } else if constexpr (std::is_same_v<T, Attribute>) {
          visit(data.value, kHelperArgument);
        } else if constexpr (std::is_same_v<T, Subscript>) {
          visit(data.value, kHelperArgument);
          visit(data.index, kHelperArgument);
        } else if constexpr (std::is_same_v<T, Slice>) {
          for (NodeId part : {data.lower, data.upper, data.step}) {
            if (part != kNoNode) visit(part, kHelperArgument);
          }
        } else if constexpr (std::is_same_v<T, Starred>) {
          visit(data.value, nested(Precedence::BitOr));
        }
      },
      node.data);
}

// What decides whether the printer puts parentheses around a node in a child's place, in a
// byte: a tuple's own rule, or the precedence of any other node as rewritten.
enum class PrintedForm : std::uint8_t { tuple = 0x40, empty_tuple = 0x41 };
static_assert(static_cast<std::uint8_t>(Precedence::Atom) < static_cast<std::uint8_t>(PrintedForm::tuple),
              "a precedence kept as a printed form must not read as a tuple's");

inline PrintedForm printed_form(const Node& node) {
  if (const auto* tuple = std::get_if<TupleDisplay>(&node.data)) {
    return tuple->elements.empty() ? PrintedForm::empty_tuple : PrintedForm::tuple;
  }
  return static_cast<PrintedForm>(rewritten_precedence(node));
}

// The parentheses the printer puts around a child in its place.
bool wrapped(PrintedForm child, Precedence place) {
  if (child == PrintedForm::empty_tuple) return true;
  if (child == PrintedForm::tuple) return place != Precedence::Tuple;
  return static_cast<Precedence>(child) < place;
}

RewrittenNesting plus(RewrittenNesting a, const RewrittenNesting& b) {
  return {a.brackets + b.brackets, a.parser_levels + b.parser_levels, a.height + b.height};
}

RewrittenNesting at_least(const RewrittenNesting& a, const RewrittenNesting& b) {
  return {std::max(a.brackets, b.brackets), std::max(a.parser_levels, b.parser_levels), std::max(a.height, b.height)};
}

// What one step to a child adds, the child's parentheses included.
RewrittenNesting step_nesting(PrintedForm child, const Step& step) {
  RewrittenNesting added = step.around;
  if (wrapped(child, step.place)) added = plus(added, RewrittenNesting{1, kBracketLevels, 0});
  return added;
}

Precedence root_place(const Expression& tree) {
  const auto* tuple = std::get_if<TupleDisplay>(&tree[tree.root].data);
  const bool starred = tuple && std::ranges::any_of(tuple->elements, [&](NodeId id) {
    return tree[id].kind() == NodeKind::Starred;
  });
  return starred ? Precedence::Named : Precedence::Tuple;
}

// The helper calls the rewrite makes of a node: one for a node that becomes a helper call, and
// for an f- or t-string one more per replacement field.
std::size_t helper_sites(const Node& node) {
  if (!becomes_helper(node.kind())) return 0;
  std::size_t sites = 1;
  if (node.kind() == NodeKind::FString || node.kind() == NodeKind::TString) {
    for_each_child(node, [&](NodeId) { ++sites; });
  }
  return sites;
}

// Whether the rewrite leaves a node of this kind as parsed when it leaves its children so: a
// literal, or an operation or display, whose children are those of its rewritten form.
bool passes_through(NodeKind kind) {
  switch (kind) {
    case NodeKind::StringLiteral:
    case NodeKind::BytesLiteral:
    case NodeKind::NumberLiteral:
    case NodeKind::BooleanLiteral:
    case NodeKind::NoneLiteral:
    case NodeKind::EllipsisLiteral:
    case NodeKind::BooleanOperation:
    case NodeKind::BinaryOperation:
    case NodeKind::UnaryOperation:
    case NodeKind::Conditional:
    case NodeKind::Comparison:
    case NodeKind::DictDisplay:
    case NodeKind::SetDisplay:
    case NodeKind::ListDisplay:
    case NodeKind::TupleDisplay:
    case NodeKind::Starred: return true;
    default: return false;
  }
}

struct Measured {
  std::vector<RewrittenNesting> below;  // by node
  RewriteOutline outline;
};

// The nesting under every node, children first: the parser makes a node after its children,
// so a child's id is below its parent's and one pass in id order needs no recursion. Each
// node's printed form is kept as it is passed, so that a step reads it instead of the child's
// node: a call of tens of thousands of arguments reads its arguments' nodes once, not twice.
// The same pass outlines the rewrite, so that the rewrite need not read every node again.
Measured nesting_below(const Expression& tree) {
  const std::size_t size = tree.nodes.size();
  Measured measured{std::vector<RewrittenNesting>(size), RewriteOutline{0, std::vector<bool>(size)}};
  std::vector<RewrittenNesting>& below = measured.below;
  std::vector<bool>& untouched = measured.outline.untouched;
  std::vector<PrintedForm> forms(size);
  for (NodeId id = 0; id < size; ++id) {
    const Node& node = tree.nodes[id];
    RewrittenNesting deepest = own_nesting(node);
    bool children_untouched = true;
    for_each_step(tree, node, [&](NodeId child, const Step& step) {
      if (child >= id) {
        children_untouched = false;
        return;
      }
      deepest = at_least(deepest, plus(step_nesting(forms[child], step), below[child]));
      children_untouched = children_untouched && untouched[child];
    });
    below[id] = deepest;
    forms[id] = printed_form(node);
    untouched[id] = children_untouched && passes_through(node.kind());
    measured.outline.helper_sites += helper_sites(node);
  }
  return measured;
}

RewrittenNesting whole_nesting(const Expression& tree, const std::vector<RewrittenNesting>& below) {
  const Step top{{0, kTopLevels, 0}, root_place(tree)};
  return plus(step_nesting(printed_form(tree[tree.root]), top), below[tree.root]);
}

std::uint32_t RewrittenNesting::*const kMeasures[] = {&RewrittenNesting::brackets, &RewrittenNesting::parser_levels,
                                                      &RewrittenNesting::height};

std::string too_deep_description(std::uint32_t RewrittenNesting::*measure) {
  if (measure == &RewrittenNesting::brackets) {
    return fmt::format("Expression is nested too deeply: its sandboxed form would open more than {} brackets",
                       kMostRewrittenNesting.brackets);
  }
  if (measure == &RewrittenNesting::parser_levels) {
    return "Expression is nested too deeply: its sandboxed form would be too complex for Python's parser";
  }
  return fmt::format("Expression is nested too deeply: its sandboxed form would be more than {} levels deep",
                     kMostRewrittenNesting.height);
}

// The node at the bottom of the deepest path of `measure`: where the nesting is deepest, and a
// small part of the text, whereas the nodes above it may span most of it.
ByteRange deepest_point(const Expression& tree, const std::vector<RewrittenNesting>& below,
                        std::uint32_t RewrittenNesting::*measure) {
  NodeId id = tree.root;
  while (true) {
    NodeId deepest = kNoNode;
    std::uint32_t deepest_reach = own_nesting(tree[id]).*measure;
    for_each_step(tree, tree[id], [&](NodeId child, const Step& step) {
      if (child >= id) return;
      const std::uint32_t reach = step_nesting(printed_form(tree[child]), step).*measure + below[child].*measure;
      if (reach > deepest_reach) {
        deepest_reach = reach;
        deepest = child;
      }
    });
    if (deepest == kNoNode) return tree[id].range;
    id = deepest;
  }
}

}  // namespace

RewrittenNesting measure_rewritten_nesting(const Expression& tree) {
  if (tree.root == kNoNode) return {};
  return whole_nesting(tree, nesting_below(tree).below);
}

std::expected<RewriteOutline, SyntaxError> check_rewritten_nesting(const Expression& tree) {
  if (tree.root == kNoNode || tree.nodes.size() <= kFewNodes) {
    RewriteOutline outline;
    for (const Node& node : tree.nodes) outline.helper_sites += helper_sites(node);
    return outline;
  }
  Measured measured = nesting_below(tree);
  const RewrittenNesting whole = whole_nesting(tree, measured.below);
  for (std::uint32_t RewrittenNesting::*measure : kMeasures) {
    if (whole.*measure > kMostRewrittenNesting.*measure) {
      return std::unexpected(SyntaxError{too_deep_description(measure), deepest_point(tree, measured.below, measure)});
    }
  }
  return std::move(measured.outline);
}

}  // namespace python_safe_eval
