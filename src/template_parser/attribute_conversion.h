#pragma once
// Attributes of one start or self-closing tag: their kind, their value forms, the analysis of
// expression values, and the templates nested in template values.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "template_parser/conversion.h"
#include "template_parser/significant_children.h"

namespace template_parser {

using template_tree::HtmlAttr;
using template_tree::StaticNamedSlot;

struct AttributeConversion {
  std::vector<HtmlAttr> attrs;
  // The static named slots of the templates nested in the values, in attribute order.
  std::vector<StaticNamedSlot> slots;
};

// `nodes`: the significant children of the tag after its name.
ParseResult<AttributeConversion> convert_attributes(const SignificantChildren& nodes, Conversion& conversion);

}  // namespace template_parser
