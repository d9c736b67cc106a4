#include "template_parser/template_assembly.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "keyed_hash/keyed_hash.h"
#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/tag_kinds.h"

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

Node assemble_node(ParseArena& arena, ReadMasks& masks, HtmlStartTag&& start_tag, HtmlEndTag&& end_tag,
                   Template&& body, std::vector<Token>&& introduced) {
  SharedList<Comment> comments = body.comments;
  comments.append(end_tag.comments);
  for (const HtmlAttr& attr : start_tag.attrs) comments.append(attr.comments);
  comments.append(start_tag.comments);
  collect_used_variables(body);
  SharedList<Token> uses = node_uses(start_tag, introduced, exclude_introduced(body.used_variables, introduced, masks));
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

namespace {

// The names a tag introduces, compared in NFKC form as Python compares identifiers.
class IntroducedNames {
 public:
  explicit IntroducedNames(const std::vector<Token>& introduced) {
    names_.reserve(introduced.size());
    std::string storage;
    for (const Token& token : introduced) {
      names_.emplace_back(normalized_name(token.content, storage));
      mask_ |= ReadMasks::bit(names_.back());
    }
    // A tag introduces a handful of names: a scan beats hashing, until there are many.
    constexpr std::size_t kMostScanned = 8;
    if (names_.size() > kMostScanned) hashed_.insert(names_.begin(), names_.end());
  }

  bool contains(std::string_view name) const {
    std::string storage;
    name = normalized_name(name, storage);
    if (hashed_.empty()) return std::ranges::find(names_, name) != names_.end();
    return hashed_.contains(name);
  }

  // Whether a list of reads with this mask may hold one of the names.
  bool may_be_in(std::uint64_t reads_mask) const { return (reads_mask & mask_) != 0; }

 private:
  std::vector<std::string> names_;
  std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> hashed_;
  std::uint64_t mask_ = 0;
};

}  // namespace

std::vector<Token> exclude_introduced(std::vector<Token> tokens, const std::vector<Token>& introduced) {
  if (introduced.empty() || tokens.empty()) return tokens;
  const IntroducedNames names(introduced);
  std::erase_if(tokens, [&](const Token& token) { return names.contains(token.content); });
  return tokens;
}

SharedList<Token> exclude_introduced(const SharedList<Token>& tokens, const std::vector<Token>& introduced,
                                     ReadMasks& masks) {
  if (introduced.empty() || tokens.empty()) return tokens;
  const IntroducedNames names(introduced);
  const auto drop = [&](const Token& token) { return names.contains(token.content); };
  // A list of its own is read here once: a mask would not save reading it.
  if (tokens.parts().empty()) return tokens.without(drop);
  // Parts whose masks miss the names are kept shared, unread.
  return tokens.without(drop, [&](const SharedList<Token>& part) { return names.may_be_in(masks.of(part)); });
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
