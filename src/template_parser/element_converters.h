#pragma once
// Converters from one match node of the grammar to one record of the syntax tree.
#include <vector>

#include "template_parser/conversion.h"
#include "template_parser/significant_children.h"
#include "template_tree/syntax_tree.h"

namespace template_parser {

using template_tree::Comment;
using template_tree::Expr;
using template_tree::HtmlEndTag;
using template_tree::HtmlStartTag;
using template_tree::StaticNamedSlot;
using template_tree::Text;

// The children of a composite node that matter, and the template comments that stood
// between them, converted first, in document order.
struct SplitChildren {
  SignificantChildren significant;
  std::vector<Comment> comments;
};
ParseResult<SplitChildren> split_comments(const GrammarNode& node, Conversion& conversion);

// When `child` is spacing or a template comment, appends the template comments it holds to
// `comments` and gives true; a significant child gives false.
ParseResult<bool> take_comments(const GrammarNode& child, Conversion& conversion, std::vector<Comment>& comments);

// A `template_comment` node met between the parts of a tag or at the top level.
ParseResult<Comment> comment_from_element(const GrammarNode& node, Conversion& conversion);
// A `template_comment` node in the body of a raw-text element.
ParseResult<Comment> convert_template_comment(const GrammarNode& node, Conversion& conversion);

struct HtmlCommentConversion {
  Text text;
  Comment comment;
};
ParseResult<HtmlCommentConversion> convert_html_comment(const GrammarNode& node, Conversion& conversion);

Text convert_text(const GrammarNode& node, Conversion& conversion);
ParseResult<Expr> convert_expression(const GrammarNode& node, Conversion& conversion);

// A start tag with what its attributes bring along: the variables its bindings introduce and
// the static named slots of the templates nested in its attribute values.
struct StartTagConversion {
  HtmlStartTag tag;
  std::vector<Token> introduced_variables;
  std::vector<StaticNamedSlot> pending_slots;
};
ParseResult<StartTagConversion> convert_start_tag(const GrammarNode& node, Conversion& conversion);
ParseResult<HtmlEndTag> convert_end_tag(const GrammarNode& node, Conversion& conversion);

// The refusal of a tag named exactly `n-raw` outside the raw-block syntax.
ParseError reserved_raw_name_error(const GrammarNode& name, const Conversion& conversion);

}  // namespace template_parser
