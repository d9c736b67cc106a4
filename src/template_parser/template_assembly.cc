#include "template_parser/template_assembly.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>

#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"
#include "unicode/properties.h"

namespace template_parser {

using tag_vocabulary::carries_own_loop;
using tag_vocabulary::is_control_flow_tag_name;
using template_tree::Comment;
using template_tree::Expr;
using template_tree::HtmlAttr;
using template_tree::TemplateElement;

namespace {

// The node's own list: what its body needs (already filtered), then what its attributes read.
// An `n-for` attribute on an element also hides its loop variables from the element's other,
// non-control-flow attributes. A node whose attributes read nothing shares its body's list.
SharedList<Token> node_uses(const HtmlStartTag& start_tag, const std::vector<Token>& introduced,
                            SharedList<Token> from_body) {
  const bool loop_on_element = carries_own_loop(start_tag, introduced);
  SharedList<Token> uses = std::move(from_body);
  for (const HtmlAttr& attr : start_tag.attrs) {
    if (loop_on_element && !is_control_flow_tag_name(attr.key.content)) {
      uses.append(exclude_introduced(attr.used_variables, introduced));
    } else {
      uses.append(attr.used_variables);
    }
  }
  return uses;
}

}  // namespace

Node assemble_node(ParseArena& arena, HtmlStartTag&& start_tag, HtmlEndTag&& end_tag, Template&& body,
                   std::vector<Token>&& introduced) {
  SharedList<Comment> comments = body.comments;
  comments.append(end_tag.comments);
  for (const HtmlAttr& attr : start_tag.attrs) comments.append(attr.comments);
  comments.append(start_tag.comments);
  collect_used_variables(body);
  SharedList<Token> uses = node_uses(start_tag, introduced, exclude_introduced(body.used_variables, introduced));
  return Node(std::in_place_type<Node::WithBody>, arena, std::move(start_tag), std::move(end_tag), std::move(body),
              std::move(uses), std::move(introduced), std::move(comments), false);
}

Node assemble_self_closing(ParseArena& arena, HtmlStartTag&& start_tag, std::vector<Token>&& introduced) {
  SharedList<Comment> comments;
  comments.append(start_tag.comments);
  for (const HtmlAttr& attr : start_tag.attrs) comments.append(attr.comments);
  SharedList<Token> uses = node_uses(start_tag, introduced, {});
  return Node(std::in_place_type<Node::SelfClosing>, arena, std::move(start_tag), std::move(uses),
              std::move(introduced), std::move(comments), false);
}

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

SharedList<Token> exclude_introduced(const SharedList<Token>& tokens, const std::vector<Token>& introduced) {
  if (introduced.empty() || tokens.empty()) return tokens;
  std::vector<Token> all;
  all.reserve(tokens.size());
  tokens.for_each([&all](const Token& token) { all.push_back(token); });
  std::vector<Token> kept = exclude_introduced(std::move(all), introduced);
  if (kept.size() == tokens.size()) return tokens;
  return kept;
}

// A body with one element that uses anything shares that element's list.
void collect_used_variables(Template& tree) {
  SharedList<Token> uses;
  for (const TemplateElement& element : tree.elements) {
    if (const auto* expr = std::get_if<Expr>(&element.payload)) {
      uses.append(expr->used_variables);
    } else if (const auto* node = std::get_if<Node>(&element.payload)) {
      uses.append(node->used_variables());
    }
  }
  tree.used_variables = std::move(uses);
}

}  // namespace template_parser
