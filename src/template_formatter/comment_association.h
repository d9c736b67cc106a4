#pragma once
// Every `{# #}` template comment is attached to an owner (a body, a start tag, an end tag or an
// attribute) and, where it has one, to the item it belongs with. The attachments are written
// into the plan's comment inventory; a template comment left unattached fails the pass.
// Offsets taken from the tree are shifted by `base_offset`; `document` is the whole text.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "template_formatter/byte_range.h"
#include "template_formatter/edit_plan.h"
#include "template_formatter/format_error.h"
#include "template_formatter/suppression.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

// Writes the attachment into the inventory entry of the comment, overwriting an earlier one.
FormatResult<void> associate_comment(CommentInventory& inventory, std::string_view content, ByteRange span,
                                     CommentRelation relation, ByteRange owner, std::optional<ByteRange> neighbour);

// The spans of the items that hold more than whitespace, in item order.
std::vector<ByteRange> nonblank_element_spans(std::span<const template_tree::TemplateElement> items,
                                              std::uint64_t base_offset);

// A comment on the line where the previous item ends trails it; otherwise one followed by only
// whitespace before an item leads that item; any other stands alone.
FormatResult<void> associate_body_comments(CommentInventory& inventory, std::string_view document,
                                           std::span<const BodyComment> comments, std::span<const ByteRange> items,
                                           ByteRange body);

// The same rules, with the tag's attributes as the items.
FormatResult<void> associate_start_tag_comments(CommentInventory& inventory, std::string_view document,
                                                const template_tree::HtmlStartTag& start_tag,
                                                std::uint64_t base_offset);

// Template comments inside attribute values that nothing else attached belong to the attribute.
FormatResult<void> associate_attribute_comments(CommentInventory& inventory,
                                                const template_tree::HtmlStartTag& start_tag,
                                                std::uint64_t base_offset);

FormatResult<void> associate_end_tag_comments(CommentInventory& inventory,
                                              const template_tree::HtmlEndTag& end_tag,
                                              std::uint64_t base_offset);

}  // namespace template_formatter
