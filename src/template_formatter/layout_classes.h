#pragma once
// Two judgements of the layout: from a tag name alone, whether an element's body is laid out as
// a block, kept inline or kept verbatim; and, for every item of one body, whether its start and
// its end let a line break in beside them. Control flow counts as one unit per complete chain.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "template_tree/syntax_tree.h"

namespace template_formatter {

enum class ElementClass : std::uint8_t { Block = 1, Inline = 2, Verbatim = 3 };

// The values follow the order of the parser's control-flow tag names.
enum class ControlKind : std::uint8_t { If = 0, Elif = 1, Else = 2, For = 3, Empty = 4, None = 5 };

enum class EdgeKind : std::uint8_t {
  Block = 0,        // a line break may come on this side
  Inline = 1,       // none may
  Bare = 2,         // the end of a self-closing control tag
  Transparent = 3,  // not seen by the neighbour search
};

struct ItemLayout {
  bool is_control = false;  // an element whose tag is a control tag
  EdgeKind leading = EdgeKind::Inline;
  EdgeKind trailing = EdgeKind::Inline;
  ControlKind control = ControlKind::None;  // from the tag name, else from control attributes
  friend bool operator==(const ItemLayout&, const ItemLayout&) = default;
};

// Elements laid out as blocks, compared ASCII case-insensitively.
inline constexpr std::array<std::string_view, 50> kBlockElementNames = {
    "address", "article", "aside", "blockquote", "body", "caption", "colgroup", "dd", "details", "dialog", "dir",
    "div", "dl", "dt", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
    "head", "header", "hgroup", "hr", "html", "li", "main", "menu", "nav", "ol", "p", "pre", "script", "search",
    "section", "style", "summary", "table", "tbody", "td", "tfoot", "th", "thead", "tr", "ul",
};

// Exact, case-sensitive: "n-if" is `If`, "N-if" is `None`.
ControlKind control_kind(std::string_view name);

bool is_block_element_name(std::string_view name);

ElementClass element_class(std::string_view name);

// One layout per item, in item order. `parent_name` is the tag of the element whose body the
// items form, absent at the top of a walk.
std::vector<ItemLayout> classify_layout(std::span<const template_tree::TemplateElement> items,
                                        std::optional<std::string_view> parent_name);

}  // namespace template_formatter
