#pragma once
// The directives "fmt: off", "fmt: on" and "fmt: skip", written as template comments, and the
// bytes they protect. A walk of one body, start tag or end tag starts from the enabled state its
// caller gives (a body and its start tag from their element's state, a template attribute value
// from its attribute's) and pushes unsorted protected ranges; the structural pass merges them.
// A disabled element is protected piecewise by its own walks, which start disabled.
// Offsets taken from the tree are shifted by `base_offset`, where the parsed text starts in the
// document; every range pushed is in document offsets.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "template_formatter/byte_range.h"
#include "template_formatter/format_error.h"
#include "template_formatter/source_edits.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

enum class Directive : std::uint8_t { None, Off, On, Skip };

// The comment's value trimmed of Unicode white space, matched exactly: one blank after the colon,
// lower case.
Directive directive_of(const template_tree::Comment& comment);

// A `{# #}` comment standing between the items of one body.
struct BodyComment {
  ByteRange span;
  const template_tree::Comment* comment;
};

// The template comments of a parse, each span once, by start: built once per parse, then asked
// for the comments of each body.
class TemplateCommentIndex {
 public:
  TemplateCommentIndex(std::span<const template_tree::Comment> comments, std::uint64_t base_offset);

  // The comments within `body` that lie inside none of its items.
  std::vector<BodyComment> body_template_comments(std::span<const template_tree::TemplateElement> items,
                                                  ByteRange body) const;

 private:
  std::uint64_t base_offset_;
  std::vector<BodyComment> comments_;
};

// The state after an "fmt: off" or "fmt: on" at `span`, or the refusal of a nested "fmt: off" or
// of an "fmt: on" with nothing to end.
FormatResult<bool> toggle_suppression(Directive directive, ByteRange span, bool enabled);

struct BodySuppression {
  bool enabled_at_end = true;
  std::vector<bool> item_enabled;  // per item; read for elements, whose walks start from it
};

FormatResult<BodySuppression> apply_body_suppression(std::span<const template_tree::TemplateElement> items,
                                                     std::uint64_t base_offset, std::span<const BodyComment> comments,
                                                     ByteRange body, bool enabled,
                                                     std::vector<ProtectedRange>& protected_ranges);

// The enabled state of every attribute, in attribute order.
FormatResult<std::vector<bool>> apply_start_tag_suppression(const template_tree::HtmlStartTag& start_tag,
                                                            std::uint64_t base_offset, bool enabled,
                                                            std::vector<ProtectedRange>& protected_ranges);

// `enabled` is the state at the end of the element's body.
FormatResult<void> apply_end_tag_suppression(const template_tree::HtmlEndTag& end_tag, std::uint64_t base_offset,
                                             bool enabled, std::vector<ProtectedRange>& protected_ranges);

}  // namespace template_formatter
