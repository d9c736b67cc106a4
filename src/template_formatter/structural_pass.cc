/*
 * Builds the edit plan of one pass over a whole text, leaving the text itself unchanged. The
 * tree's comments are checked and entered in the plan first, then the source model walks the tree
 * from its root, adding to the plan and settling where each comment belongs. A comment still
 * pending after the walk fails the pass. Finally the start tags, line breaks and edits are sorted
 * by where they start, and the protected ranges are merged.
 */
#include "template_formatter/structural_pass.h"

#include <fmt/format.h>

#include <algorithm>

#include "stack_guard/stack_guard.h"
#include "template_formatter/source_model.h"
#include "template_formatter/source_spans.h"
#include "template_formatter/suppression.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"

namespace template_formatter {

FormatResult<EditPlan> structural_pass(std::string_view text, const template_tree::Template& template_tree,
                                       ExpressionLayouts& layouts, const std::vector<bool>* framed_bodies) {
  // The pass takes frames of its own before the source model's first step asks for room.
  if (stack_guard::exhausted()) return std::unexpected(pass_stack_refusal());
  EditPlan plan;
  for (const template_tree::Comment& comment : template_tree.comments) {
    const std::string_view content = token_text(comment.token);
    const ByteRange span = token_span(comment.token);
    // The comparison of the bytes comes last, because a span may be read only once it is known to
    // be well formed.
    if (span.end > text.size() || !is_well_formed_span(text, span) || span.end - span.start != content.size() ||
        span_text(text, span) != content) {
      return std::unexpected(source_error("comment span does not match its source content", span));
    }
    const CommentProjectionKind kind = classify_comment(content);
    // A second comment with the same span and kind leaves the first entry as it is.
    plan.comments.try_emplace(CommentKey{span.start, span.end, kind},
                              CommentEntry{std::nullopt, ByteRange{}, std::string(content), kind,
                                           static_cast<std::uint8_t>(kind)});
  }
  const TemplateCommentIndex comments(template_tree.comments, 0);
  SourceModelContext context;
  context.document = text;
  context.source = text;
  context.line_ending = detect_line_ending(text);
  // The context holds bare pointers to this index, the comment index and the relaid-tag record, so
  // all three have to outlive the walk.
  const TextIndex index(text);
  context.index = &index;
  context.layouts = &layouts;
  context.comments = &comments;
  std::optional<LinePlace> relaid_tag;
  context.relaid_tag = &relaid_tag;
  context.framed_bodies = framed_bodies;
  auto state = build_source_model(context, template_tree.elements, 0, text.size(), ParentLayout{}, true, plan);
  if (!state) return std::unexpected(std::move(state.error()));
  const auto pending = std::ranges::count_if(plan.comments, [](const auto& entry) {
    return entry.second.relation == static_cast<std::uint8_t>(CommentRelation::Pending);
  });
  if (pending != 0) {
    return std::unexpected(invariant_error(fmt::format("formatter could not associate {} template comment(s)", pending)));
  }
  // The walk enters nested attribute values along the way, so entries need not arrive in document
  // order. Entries with the same start keep the order in which they were added.
  std::ranges::stable_sort(plan.start_tags, {}, &StartTagLayout::tag_start);
  std::ranges::stable_sort(plan.line_breaks, {}, &LineBreak::start);
  std::ranges::stable_sort(plan.edits, {}, &SourceEdit::start);
  plan.protected_ranges = merge_protected_ranges(std::move(plan.protected_ranges));
  return plan;
}

}  // namespace template_formatter
