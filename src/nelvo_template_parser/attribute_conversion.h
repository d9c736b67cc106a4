#pragma once
// Attributes of one start or self-closing tag: their kind, their value forms, the analysis of
// expression values, and the templates nested in template values.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "nelvo_template_parser/conversion.h"

namespace nelvo_template_parser {

struct AttributeConversion {
  std::vector<HtmlAttr> attrs;
  // The static named slots of the templates nested in the values, in attribute order.
  std::vector<StaticNamedSlot> slots;
};

// `nodes`: the significant children of the tag after its name.
ParseResult<AttributeConversion> convert_attributes(std::span<const GrammarNode> nodes, Conversion& conversion);

// The text between `<>` and `</>` of a value of the fragment form (white space around it
// allowed), with its byte range in the value.
struct Fragment {
  std::string_view inner;
  std::size_t start;
  std::size_t end;
};
std::optional<Fragment> strip_fragment_delimiters(std::string_view value);

}  // namespace nelvo_template_parser
