#pragma once
// Nodes assembled from their parts, and the used-variable lists: the names each node and the
// template read from outside, with the names a tag introduces removed from what lies around it.
#include <vector>

#include "template_parser/read_masks.h"
#include "template_tree/syntax_tree.h"

namespace template_parser {

using template_tree::HtmlEndTag;
using template_tree::HtmlStartTag;
using template_tree::Node;
using template_tree::ParseArena;
using template_tree::SharedList;
using template_tree::Template;
using template_tree::Token;

// A node's used variables are settled when it is assembled: they depend on its subtree only,
// whose lists are settled by then.

// A node with a body; the body's own list is settled here too.
// Nodes are cut from `arena`; `masks` holds what the parse knows of its lists of reads.
Node assemble_node(ParseArena& arena, ReadMasks& masks, HtmlStartTag&& start_tag, HtmlEndTag&& end_tag,
                   Template&& body, std::vector<Token>&& introduced);

// A node without body, from a self-closing tag or a void start tag; its comments are the tag's
// own followed by its attributes'. (A void tag's attribute comments count too: without them they
// would be missing from every enclosing list, which the same tag written with "/>" fills.)
Node assemble_self_closing(ParseArena& arena, HtmlStartTag&& start_tag, std::vector<Token>&& introduced);

// `tokens` without the names (compared in NFKC form) that `introduced` holds.
std::vector<Token> exclude_introduced(std::vector<Token> tokens, const std::vector<Token>& introduced);
// The same for a shared list, whose parts that hold none of the names stay shared (the whole list
// when nothing is taken out).
SharedList<Token> exclude_introduced(const SharedList<Token>& tokens, const std::vector<Token>& introduced,
                                     ReadMasks& masks);

// Settles the used variables of `tree` itself from those of its elements: each interpolation's
// and each node's, in order.
void collect_used_variables(Template& tree);

}  // namespace template_parser
