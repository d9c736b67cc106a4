#pragma once
// Nodes assembled from their parts, and the used-variable lists: the names each node and the
// template read from outside, with the names a tag introduces removed from what lies around it.
#include <vector>

#include "nelvo_template_parser/syntax_tree.h"

namespace nelvo_template_parser {

// Nodes are assembled with empty used-variable lists: what a node reads from outside depends on
// the whole tree around it, so `collect_used_variables` fills every list once the walk is done.

// A node with a body.
Node assemble_node(HtmlStartTag&& start_tag, HtmlEndTag&& end_tag, Template&& body, std::vector<Token>&& introduced);

// A node without body, from a self-closing tag (the attributes' comments follow the tag's own)
// or a void start tag (the tag's own comments only).
Node assemble_self_closing(HtmlStartTag&& start_tag, std::vector<Token>&& introduced, bool with_attribute_comments);

// `tokens` without the names (compared in NFKC form) that `introduced` holds.
std::vector<Token> exclude_introduced(std::vector<Token> tokens, const std::vector<Token>& introduced);

// Settles the used variables of every node inside `tree` and of `tree` itself. Iterative, so
// nesting depth costs no call depth.
void collect_used_variables(Template& tree);

}  // namespace nelvo_template_parser
