/*
 * Builds nodes from parsed tags and works out, from the inside out, which names each one reads
 * from outside. A body's list is gathered from the lists its elements already hold, the names the
 * tag introduces are taken out, and what the attributes read is added. Each call looks one level
 * down, so child nodes must be assembled before their parent.
 */
#include "parser/template_assembly.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "parser/tag_classifiers.h"
#include "parser/tag_kinds.h"
#include "unicode/properties.h"

namespace nelvo_template_parser {
namespace {

// Copies the items, so the source keeps its own list. `from` must not be the same vector as `to`.
template <class T>
void append(std::vector<T>& to, const std::vector<T>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Returns a reference to avoid a copy; the static empty list gives elements that are neither
// expression nor node something lasting to refer to.
const std::vector<Token>& used_variables_of(const TemplateElement& element) {
  static const std::vector<Token> kNone;
  if (const auto* expr = std::get_if<Expr>(&element.payload)) return expr->used_variables;
  if (const auto* node = std::get_if<Node>(&element.payload)) {
    return node->used_variables();
  }
  return kNone;
}

// The node's own list: what its body needs (already filtered), then what its attributes read.
// An `n-for` attribute on an element also hides its loop variables from the element's other,
// non-control-flow attributes.
std::vector<Token> node_uses(const HtmlStartTag& start_tag, const std::vector<Token>& introduced,
                             std::vector<Token> from_body) {
  const bool loop_on_element = carries_own_loop(start_tag, introduced);
  std::vector<Token> uses = std::move(from_body);
  // An upper bound for the reserve, as excluded names may leave the list shorter.
  std::size_t count = uses.size();
  for (const HtmlAttr& attr : start_tag.attrs) count += attr.used_variables.size();
  uses.reserve(count);
  for (const HtmlAttr& attr : start_tag.attrs) {
    // Control-flow attributes keep their full lists, so the names the loop itself reads still
    // count as coming from outside. The other attributes are filtered on a copy, and their own
    // lists stay whole.
    if (loop_on_element && !is_control_flow_tag_name(attr.key.content)) {
      append(uses, exclude_introduced(attr.used_variables, introduced));
    } else {
      append(uses, attr.used_variables);
    }
  }
  return uses;
}

}  // namespace

// Comments are gathered in a fixed order: body, end tag, attributes, start tag. They and the used
// names are copied out before the parts are moved into the node, since a moved-from part can no
// longer be read.
Node assemble_node(HtmlStartTag&& start_tag, HtmlEndTag&& end_tag, Template&& body, std::vector<Token>&& introduced) {
  std::vector<Comment> comments;
  std::size_t count = body.comments.size() + end_tag.comments.size() + start_tag.comments.size();
  for (const HtmlAttr& attr : start_tag.attrs) count += attr.comments.size();
  comments.reserve(count);
  append(comments, body.comments);
  append(comments, end_tag.comments);
  for (const HtmlAttr& attr : start_tag.attrs) append(comments, attr.comments);
  append(comments, start_tag.comments);
  // Must run before the next line, which reads the list it fills. The body keeps the unfiltered
  // list, while the node gets the one without the introduced names.
  collect_used_variables(body);
  std::vector<Token> uses = node_uses(start_tag, introduced, exclude_introduced(body.used_variables, introduced));
  return Node(std::in_place_type<Node::WithBody>, std::move(start_tag), std::move(end_tag), std::move(body),
              std::move(uses), std::move(introduced), std::move(comments), false);
}

// Here the tag's own comments come before those of its attributes, the reverse of a node with a
// body.
Node assemble_self_closing(HtmlStartTag&& start_tag, std::vector<Token>&& introduced) {
  std::vector<Comment> comments;
  std::size_t count = start_tag.comments.size();
  for (const HtmlAttr& attr : start_tag.attrs) count += attr.comments.size();
  comments.reserve(count);
  append(comments, start_tag.comments);
  for (const HtmlAttr& attr : start_tag.attrs) append(comments, attr.comments);
  std::vector<Token> uses = node_uses(start_tag, introduced, {});
  return Node(std::in_place_type<Node::SelfClosing>, std::move(start_tag), std::move(uses), std::move(introduced),
              std::move(comments), false);
}

// Order and repeats among the remaining tokens are kept. Names match by normalised form, so a
// fullwidth "ｘ" is removed when "x" is introduced.
std::vector<Token> exclude_introduced(std::vector<Token> tokens, const std::vector<Token>& introduced) {
  if (introduced.empty() || tokens.empty()) return tokens;
  std::vector<std::string> names;
  names.reserve(introduced.size());
  for (const Token& token : introduced) names.push_back(unicode::nfkc(token.content));
  // A tag introduces a handful of names: a scan beats hashing, until there are many.
  constexpr std::size_t kMostScanned = 8;
  if (names.size() <= kMostScanned) {
    std::erase_if(tokens, [&](const Token& token) {
      return std::ranges::find(names, unicode::nfkc(token.content)) != names.end();
    });
    return tokens;
  }
  const std::unordered_set<std::string> hashed(names.begin(), names.end());
  std::erase_if(tokens, [&](const Token& token) { return hashed.contains(unicode::nfkc(token.content)); });
  return tokens;
}

// Replaces the old list instead of adding to it, so a second call gives the same result. Names
// stay in document order, and one read twice is listed twice.
void collect_used_variables(Template& tree) {
  std::size_t count = 0;
  for (const TemplateElement& element : tree.elements) count += used_variables_of(element).size();
  std::vector<Token> uses;
  uses.reserve(count);
  for (const TemplateElement& element : tree.elements) append(uses, used_variables_of(element));
  tree.used_variables = std::move(uses);
}

}  // namespace nelvo_template_parser
