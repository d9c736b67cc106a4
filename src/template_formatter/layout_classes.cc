/*
 * Works out how the two edges of each item in a body look to its neighbours: block, inline, bare
 * or transparent. `classify_layout` gives each item its first edges from its own kind, name and
 * parent, with control tags taking theirs from their already classified bodies.
 * `group_control_flow` then joins conditional and loop chains among the siblings and overwrites
 * the edges of their members. That second step must be finished for a body before its tag reads
 * it. `element_class` answers a separate question from the name alone and shares only the name
 * tables.
 */
#include "template_formatter/layout_classes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <ranges>

#include "tag_vocabulary/tag_tables.h"
#include "template_formatter/source_spans.h"
#include "template_formatter/tree_access.h"
#include "unicode/ascii.h"

namespace template_formatter {
namespace {

using template_tree::Expr;
using template_tree::Node;
using template_tree::TemplateElement;
using template_tree::Text;

// `control_kind` casts an index in this table straight to the enum, so reordering the names
// without the enum would silently turn one control into another.
static_assert(tag_vocabulary::kControlFlowTagNames ==
                  std::array<std::string_view, 5>{"n-if", "n-elif", "n-else", "n-for", "n-empty"},
              "ControlKind values follow the control-flow tag names");

bool name_is(std::string_view name, std::string_view expected) {
  return unicode::equals_ascii_case_insensitive(name, expected);
}

bool is_transparent_text(std::string_view text) {
  const bool markup_comment = text.size() >= 4 && text.starts_with("<!--") && text.ends_with("-->");
  return is_blank_gap(text) || markup_comment;
}

// A document type declaration or processing instruction, such as "<!DOCTYPE html>".
bool is_markup_declaration(std::string_view text) {
  // A markup comment such as "<!-- a -->" passes this test too, so `item_layout` asks
  // `is_transparent_text` first.
  return text.size() > 1 && (text.starts_with("<!") || text.starts_with("<?")) && text.ends_with('>');
}

// A conditional attribute wins over a loop attribute wherever it stands: n-for followed by n-if
// gives If. Within each of the two sets, the attribute written first decides; the order of the
// kinds in the braces has no effect.
ControlKind control_kind_of_attributes(const Node& node) {
  const auto& attrs = node.start_tag().attrs;
  const auto first_of = [&](std::initializer_list<ControlKind> kinds) {
    for (const auto& attr : attrs) {
      const ControlKind kind = control_kind(token_text(attr.key));
      if (std::ranges::find(kinds, kind) != kinds.end()) return kind;
    }
    return ControlKind::None;
  };
  const ControlKind conditional = first_of({ControlKind::If, ControlKind::Elif, ControlKind::Else});
  return conditional != ControlKind::None ? conditional : first_of({ControlKind::Empty, ControlKind::For});
}

bool has_loop_attribute(const Node& node) {
  return std::ranges::any_of(node.start_tag().attrs, [](const auto& attr) {
    const ControlKind kind = control_kind(token_text(attr.key));
    return kind == ControlKind::For || kind == ControlKind::Empty;
  });
}

bool is_conditional(ControlKind kind) {
  return kind == ControlKind::If || kind == ControlKind::Elif || kind == ControlKind::Else;
}

// The edges a control tag's body gives it: its first child's start and its last child's end
// that are seen by neighbours.
void take_body_edges(ItemLayout& layout, std::span<const ItemLayout> body) {
  const auto leading = std::ranges::find_if(body, [](const ItemLayout& child) {
    return child.leading != EdgeKind::Transparent;
  });
  // Both edges are tested because blank text and comments have a Block trailing edge: checking
  // `trailing` alone would let whitespace at the end of a body pass for block content.
  const auto trailing = std::ranges::find_if(body | std::views::reverse, [](const ItemLayout& child) {
    return child.leading != EdgeKind::Transparent && child.trailing != EdgeKind::Transparent;
  });
  layout.leading = leading != body.end() ? leading->leading : EdgeKind::Transparent;
  // With no visible child the tag gets Transparent and Block, the same pair as blank text.
  layout.trailing = trailing != body.rend() ? trailing->trailing : EdgeKind::Block;
}

// `body` holds the classified body of a control tag with a body, and only then.
ItemLayout node_layout(const Node& node, std::optional<std::string_view> parent_name,
                       const std::vector<ItemLayout>* body) {
  const std::string_view name = node.name();
  ItemLayout layout;
  const ControlKind own_kind = control_kind(name);
  layout.is_control = own_kind != ControlKind::None;
  // The tag's own name outranks its attributes: an n-for tag with an n-if attribute is a For.
  layout.control = layout.is_control ? own_kind : control_kind_of_attributes(node);
  const std::string_view parent = parent_name.value_or("");
  if (layout.is_control && body == nullptr) {
    layout.leading = EdgeKind::Transparent;
    layout.trailing = EdgeKind::Bare;
  } else if (layout.is_control) {
    take_body_edges(layout, *body);
  } else if ((name_is(parent, "select") && (name_is(name, "optgroup") || name_is(name, "option"))) ||
             (name_is(parent, "optgroup") && name_is(name, "option")) || is_block_element_name(name)) {
    layout.leading = layout.trailing = EdgeKind::Block;
  }
  // Overrides the edges set above. In `settle_group` a Transparent leading edge fails both the
  // leading and the trailing test, so one such member makes its whole chain inline, even when it
  // is a block element.
  if (is_conditional(layout.control) && has_loop_attribute(node)) layout.leading = EdgeKind::Transparent;
  return layout;
}

ItemLayout item_layout(const TemplateElement& item, std::optional<std::string_view> parent_name,
                       const std::vector<ItemLayout>* body) {
  if (const auto* node = std::get_if<Node>(&item.payload)) return node_layout(*node, parent_name, body);
  if (std::holds_alternative<Expr>(item.payload)) return ItemLayout{};
  const std::string_view text = token_text(std::get<Text>(item.payload).token);
  if (is_transparent_text(text)) return ItemLayout{.leading = EdgeKind::Transparent, .trailing = EdgeKind::Block};
  // Declarations count as blocks only where no parent name was given; inside an element the same
  // text gets the default layout.
  if (!parent_name && is_markup_declaration(text)) return ItemLayout{.leading = EdgeKind::Block, .trailing = EdgeKind::Block};
  return ItemLayout{};
}

// A chain counts as a block only when it is complete and every branch begins and ends with
// block content; otherwise all its members are inline.
void settle_group(std::span<ItemLayout* const> members, bool complete) {
  // The two edges are settled apart, so a complete chain may come out Block in front and Inline
  // behind. Starting from `complete` makes an unfinished chain inline at both ends without looking
  // at its members.
  bool leading_block = complete;
  bool trailing_block = complete;
  for (const ItemLayout* member : members) {
    leading_block = leading_block && member->leading == EdgeKind::Block;
    trailing_block = trailing_block && member->leading != EdgeKind::Transparent && member->trailing == EdgeKind::Block;
  }
  for (ItemLayout* member : members) {
    member->leading = leading_block ? EdgeKind::Block : EdgeKind::Inline;
    member->trailing = trailing_block ? EdgeKind::Block : EdgeKind::Inline;
  }
}

void group_control_flow(std::vector<ItemLayout>& layouts) {
  std::vector<ItemLayout*> significant;
  for (ItemLayout& layout : layouts) {
    // Blank text and comments drop out, so an n-if and an n-else with a line break between them
    // become adjacent. Control items stay even when Transparent, or a chain would lose a branch.
    // The pointers reach into `layouts`, which must not be resized here.
    if (layout.control != ControlKind::None || layout.leading != EdgeKind::Transparent) significant.push_back(&layout);
  }
  std::vector<ItemLayout*> group;
  for (std::size_t i = 0; i < significant.size();) {
    const ControlKind head = significant[i]->control;
    group.assign({significant[i++]});
    bool complete = false;
    // A loop takes at most one Empty after it; without one it is incomplete and becomes inline.
    if (head == ControlKind::For) {
      complete = i < significant.size() && significant[i]->control == ControlKind::Empty;
      if (complete) group.push_back(significant[i++]);
    } else if (head == ControlKind::If) {
      while (i < significant.size() && significant[i]->control == ControlKind::Elif) group.push_back(significant[i++]);
      // If, Elif, Elif, Else gives a complete group of four. If, Elif followed by a plain element
      // gives an incomplete group of two, and that element is then examined on its own.
      complete = i < significant.size() && significant[i]->control == ControlKind::Else;
      if (complete) group.push_back(significant[i++]);
    } else {
      // Plain items, and an Elif, Else or Empty with no head before it, keep the edges they came
      // with.
      continue;
    }
    settle_group(group, complete);
  }
}

}  // namespace

// The match is exact, unlike the case-insensitive one for element names: "n-for" is found at index
// 3, while "N-FOR" gives None.
ControlKind control_kind(std::string_view name) {
  const auto& names = tag_vocabulary::kControlFlowTagNames;
  const auto found = std::ranges::find(names, name);
  return found != names.end() ? static_cast<ControlKind>(found - names.begin()) : ControlKind::None;
}

namespace {

// A name of at most 10 bytes, lowered, packed into two integers with its length: asked for every
// element of every pass, the block names are found by comparing integers.
struct PackedName {
  // The defaulted comparison orders by `head`, then `tail`. This is not alphabetical order, which
  // does no harm since the table and the lookup both use it.
  std::uint64_t head = 0;
  std::uint32_t tail = 0;
  friend constexpr auto operator<=>(const PackedName&, const PackedName&) = default;
};

// Eight bytes fit in `head` and two in the low 16 bits of `tail`. An eleventh byte would overlap
// the length stored from bit 16.
constexpr std::size_t kLongestBlockName = 10;

constexpr PackedName packed_lower(std::string_view name) {
  PackedName packed;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Made unsigned before it is widened, so that a byte of 0x80 or more cannot spread sign bits
    // over its neighbours.
    const auto byte = static_cast<std::uint8_t>(unicode::to_ascii_lower(name[i]));
    if (i < 8) {
      packed.head |= std::uint64_t{byte} << (8 * i);
    } else {
      packed.tail |= std::uint32_t{byte} << (8 * (i - 8));
    }
  }
  // For "div", `head` is 0x766964 and `tail` is 0x30000.
  packed.tail |= static_cast<std::uint32_t>(name.size()) << 16;
  return packed;
}

// Sorted after packing, because `binary_search` needs the order of the packed values, not that of
// the source list.
constexpr auto kPackedBlockNames = [] {
  std::array<PackedName, kBlockElementNames.size()> packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = packed_lower(kBlockElementNames[i]);
  std::ranges::sort(packed);
  return packed;
}();

// A longer name added to the list could never be found, since the lookup rejects it by length.
static_assert(std::ranges::all_of(kBlockElementNames,
                                  [](std::string_view name) { return name.size() <= kLongestBlockName; }));

}  // namespace

bool is_block_element_name(std::string_view name) {
  // The length test must come first: from a thirteenth byte on, `packed_lower` would shift a
  // 32-bit value by 32 or more, which is undefined.
  return name.size() <= kLongestBlockName && std::ranges::binary_search(kPackedBlockNames, packed_lower(name));
}

ElementClass element_class(std::string_view name) {
  // Verbatim names are tested first, so a name that is also in the block list stays verbatim.
  if (name == "n-raw") return ElementClass::Verbatim;
  for (std::string_view verbatim : {"style", "script", "textarea", "pre"}) {
    if (name_is(name, verbatim)) return ElementClass::Verbatim;
  }
  if (control_kind(name) != ControlKind::None || name == "n-fill") return ElementClass::Block;
  if (is_block_element_name(name) || name_is(name, "optgroup") || name_is(name, "select")) return ElementClass::Block;
  return ElementClass::Inline;
}

// Bodies of control tags are classified before the tags themselves, deepest first, with an
// explicit stack: the tree may be as deep as the parser allows.
std::vector<ItemLayout> classify_layout(std::span<const TemplateElement> items, std::optional<std::string_view> parent_name) {
  struct Frame {
    std::span<const TemplateElement> items;
    std::optional<std::string_view> parent_name;
    std::vector<ItemLayout> layouts;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{items, parent_name, {}});
  std::optional<std::vector<ItemLayout>> finished_body;  // of the control tag the top frame is at
  while (true) {
    Frame& frame = stack.back();
    // The number of layouts made so far is also the index of the next item, so a frame resumes
    // where it stopped.
    if (frame.layouts.size() < frame.items.size()) {
      const TemplateElement& item = frame.items[frame.layouts.size()];
      const auto* node = std::get_if<Node>(&item.payload);
      // The same control tag is met twice: first without a finished body, which sends the walk
      // into its children, then with one, which lets it be classified.
      if (!finished_body && node != nullptr && node->body() != nullptr && control_kind(node->name()) != ControlKind::None) {
        stack.push_back(Frame{node->body()->elements, node->name(), {}});
        // `frame` may dangle after the push, since the vector can reallocate, so the loop starts
        // over and fetches it again.
        continue;
      }
      frame.layouts.push_back(item_layout(item, frame.parent_name, finished_body ? &*finished_body : nullptr));
      // Cleared so that the next control tag walks its own body instead of taking this one's.
      finished_body.reset();
      continue;
    }
    // Runs before the layouts go up to the parent, whose edges must come from settled chains.
    group_control_flow(frame.layouts);
    if (stack.size() == 1) return std::move(frame.layouts);
    finished_body = std::move(frame.layouts);
    stack.pop_back();
  }
}

}  // namespace template_formatter
