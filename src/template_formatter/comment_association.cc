/*
 * Works out which item each template comment belongs with and writes owner, neighbour and relation
 * into the inventory entry of that comment. Comments of a body or a start tag are placed by the
 * source text between them and the nearest items, while those of attributes and end tags get a
 * fixed relation. Entries are found by start, end and kind, and a missing entry stops the pass
 * with an invariant error. Order matters between the passes: `associate_comment` overwrites what
 * is there, whereas `associate_attribute_comments` fills just the entries still Pending.
 */
#include "template_formatter/comment_association.h"

#include <algorithm>

#include "template_formatter/source_spans.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"

namespace template_formatter {
namespace {

using template_tree::Comment;
using template_tree::HtmlEndTag;
using template_tree::HtmlStartTag;
using template_tree::TemplateElement;
using template_tree::Text;

// The document's bytes from..to, or nothing when they are not a span of it.
std::optional<std::string_view> between(std::string_view document, std::uint64_t from, std::uint64_t to) {
  // Checked before the subtraction, which would wrap for a reversed pair. The caller treats
  // nothing as no relation on that side.
  if (from > to || to > document.size()) return std::nullopt;
  return document.substr(from, to - from);
}

struct Placement {
  CommentRelation relation;
  std::optional<ByteRange> neighbour;
};

// Where a comment stands among `items` (in source order): trailing the previous item, leading
// the next one, or alone.
Placement place_comment(std::string_view document, ByteRange comment, std::span<const ByteRange> items,
                        CommentRelation trailing, CommentRelation leading, CommentRelation standalone) {
  // A binary search, so the items must be in source order and must not overlap. For items 0..5 and
  // 10..15 and a comment at 6..9 it stops at 10..15, which makes 0..5 the previous item.
  const auto after_previous = std::ranges::partition_point(items, [&](ByteRange item) { return item.end <= comment.start; });
  if (after_previous != items.begin()) {
    const ByteRange previous = *std::prev(after_previous);
    const auto gap = between(document, previous.end, comment.start);
    // Only a line break in the gap prevents trailing; other text there does not. As this comes
    // first, a comment between two items on one line trails the earlier one.
    if (gap && !contains_line_break(*gap)) return {trailing, previous};
  }
  // Finds the first item starting at or after the comment's end, so an item that encloses the
  // comment is not taken as the next.
  const auto next = std::ranges::partition_point(items, [&](ByteRange item) { return item.start < comment.end; });
  if (next != items.end()) {
    const auto gap = between(document, comment.end, next->start);
    // The gap may hold line breaks but no other text. Of two comments on their own lines before an
    // item, the second leads it and the first stands alone.
    if (gap && is_blank_gap(*gap)) return {leading, *next};
  }
  return {standalone, std::nullopt};
}

}  // namespace

FormatResult<void> associate_comment(CommentInventory& inventory, std::string_view content, ByteRange span,
                                     CommentRelation relation, ByteRange owner, std::optional<ByteRange> neighbour) {
  // The kind in the key is derived from `content`, so that must be the comment's own text and not
  // its trimmed inside.
  const auto entry = inventory.find(CommentKey{span.start, span.end, classify_comment(content)});
  if (entry == inventory.end()) {
    return std::unexpected(invariant_error("formatter comment association did not match the parser inventory"));
  }
  entry->second.owner = owner;
  entry->second.neighbour = neighbour;
  entry->second.relation = static_cast<std::uint8_t>(relation);
  return {};
}

std::vector<ByteRange> nonblank_element_spans(std::span<const TemplateElement> items, std::uint64_t base_offset) {
  std::vector<ByteRange> spans;
  for (const TemplateElement& item : items) {
    // Blank text is left out because it would stand as the nearest item and hide the real one:
    // with an element at 0..5 and a line break at 5..6, a comment at 6..12 should find 0..5.
    const auto* text = std::get_if<Text>(&item.payload);
    if (text == nullptr || !is_blank_gap(token_text(text->token))) spans.push_back(element_span(item, base_offset));
  }
  return spans;
}

FormatResult<void> associate_body_comments(CommentInventory& inventory, std::string_view document,
                                           std::span<const BodyComment> comments, std::span<const ByteRange> items,
                                           ByteRange body) {
  for (const BodyComment& comment : comments) {
    const Placement placement = place_comment(document, comment.span, items, CommentRelation::TrailingItem,
                                              CommentRelation::LeadingItem, CommentRelation::StandaloneItem);
    auto associated = associate_comment(inventory, token_text(comment.comment->token), comment.span,
                                        placement.relation, body, placement.neighbour);
    // Stops at the first failure; attachments written for earlier comments remain in the
    // inventory.
    if (!associated) return associated;
  }
  return {};
}

FormatResult<void> associate_start_tag_comments(CommentInventory& inventory, std::string_view document,
                                                const HtmlStartTag& start_tag, std::uint64_t base_offset) {
  std::vector<ByteRange> attributes;
  attributes.reserve(start_tag.attrs.size());
  for (const auto& attr : start_tag.attrs) attributes.push_back(token_span(attr.token, base_offset));
  // The whole tag is the owner; an attribute appears only as the neighbour.
  const ByteRange owner = token_span(start_tag.token, base_offset);
  for (const Comment& comment : start_tag.comments) {
    const ByteRange span = token_span(comment.token, base_offset);
    const Placement placement = place_comment(document, span, attributes, CommentRelation::TrailingAttribute,
                                              CommentRelation::LeadingAttribute, CommentRelation::StandaloneAttribute);
    auto associated =
        associate_comment(inventory, token_text(comment.token), span, placement.relation, owner, placement.neighbour);
    if (!associated) return associated;
  }
  return {};
}

FormatResult<void> associate_attribute_comments(CommentInventory& inventory, const HtmlStartTag& start_tag,
                                                std::uint64_t base_offset) {
  for (const auto& attr : start_tag.attrs) {
    const ByteRange owner = token_span(attr.token, base_offset);
    for (const Comment& comment : attr.comments) {
      // Comments with another opening are passed over, which is why the lookup below can fix the
      // kind to Template.
      if (!token_text(comment.token).starts_with("{#")) continue;
      const ByteRange span = token_span(comment.token, base_offset);
      const auto entry = inventory.find(CommentKey{span.start, span.end, CommentProjectionKind::Template});
      if (entry == inventory.end()) {
        return std::unexpected(invariant_error("formatter attribute comment did not match the parser inventory"));
      }
      // An entry that already has a relation keeps it, so this pass never takes a comment from an
      // earlier one.
      if (entry->second.relation != static_cast<std::uint8_t>(CommentRelation::Pending)) continue;
      entry->second.owner = owner;
      entry->second.neighbour = owner;
      entry->second.relation = static_cast<std::uint8_t>(CommentRelation::InsideAttribute);
    }
  }
  return {};
}

FormatResult<void> associate_end_tag_comments(CommentInventory& inventory, const HtmlEndTag& end_tag,
                                              std::uint64_t base_offset) {
  const ByteRange owner = token_span(end_tag.token, base_offset);
  // The tag's name serves as the neighbour of each comment, as an end tag has no attributes to
  // place it by.
  const ByteRange name = token_span(end_tag.name, base_offset);
  for (const Comment& comment : end_tag.comments) {
    auto associated = associate_comment(inventory, token_text(comment.token), token_span(comment.token, base_offset),
                                        CommentRelation::EndTag, owner, name);
    if (!associated) return associated;
  }
  return {};
}

}  // namespace template_formatter
