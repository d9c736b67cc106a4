/*
 * Walks a template tree body by body and fills an EditPlan with line breaks, expression edits,
 * protected ranges, comment associations and embedded regions; the text itself is not changed
 * here. build_source_model handles the items of one body and calls format_element_item for each
 * element, which handles the start tag, calls build_source_model for the element's body, then
 * handles the end tag. Tree offsets count from `context.source`, while the plan's offsets count
 * from `context.document`, `base_offset` further on. The walk runs in text order, because later
 * items are placed by what earlier ones planned.
 */
#include "template_formatter/source_model.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <string>
#include <vector>

#include "python_syntax/suppression.h"
#include "stack_guard/stack_guard.h"
#include "template_formatter/comment_association.h"
#include "template_formatter/embedded_element.h"
#include "template_formatter/layout_classes.h"
#include "template_formatter/python_expressions.h"
#include "template_formatter/source_spans.h"
#include "template_formatter/start_tag_layout.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"

namespace template_formatter {
namespace {

// Only Break leads to a planned line break; the other two leave the white space as it is.
enum class GapKind : std::uint8_t { Verbatim = 0, Keep = 1, Break = 2 };

// One item or comment of a body, in document offsets. Comments get transparent edges, so the
// choice of a gap's kind looks past them to the elements around.
struct BodyEntry {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  EdgeKind leading = EdgeKind::Transparent;
  EdgeKind trailing = EdgeKind::Transparent;
  std::optional<std::size_t> index;  // the element's item index; none for a comment
};

ByteRange shifted(const SourceModelContext& context, ByteRange span) {
  return ByteRange{span.start + context.base_offset, span.end + context.base_offset};
}

// Such an item gets no BodyEntry, so its bytes fall into the gap between its neighbours and can be
// replaced by a line break.
bool is_blank_text(const template_tree::TemplateElement& item) {
  const auto* text = std::get_if<template_tree::Text>(&item.payload);
  return text != nullptr && is_blank_gap(token_text(text->token));
}

// One range must hold the whole entry; an entry covered by two ranges together does not count.
bool inside_some_range(const BodyEntry& entry, std::span<const ProtectedRange> ranges) {
  return std::ranges::any_of(ranges, [&](const ProtectedRange& r) { return entry.start >= r.start && entry.end <= r.end; });
}

// Unlike `touches`, this does not count an empty span at either end of a range; one strictly
// inside still overlaps.
bool overlaps_any(ByteRange span, std::span<const ProtectedRange> ranges) {
  return std::ranges::any_of(ranges, [&](const ProtectedRange& r) { return r.start < span.end && span.start < r.end; });
}

// Where `offset` will stand after this pass, counted from the nearer of `anchor` and the last
// relaid start tag when it lies before `offset` on its line; else where it stands now.
FormatResult<LinePlace> place_after_pass(const SourceModelContext& context, std::optional<LinePlace> anchor,
                                         std::uint64_t offset) {
  // The relaid tag replaces the anchor only when it stands at or before `offset` and strictly
  // after the anchor, so the nearer known place wins.
  if (context.relaid_tag != nullptr && context.relaid_tag->has_value()) {
    const LinePlace& tag = **context.relaid_tag;
    if (tag.offset <= offset && (!anchor || tag.offset > anchor->offset)) anchor = tag;
  }
  // A line break between the anchor and `offset` makes the anchor's column useless, and the
  // index's present column and indentation are taken below instead.
  if (anchor && context.index->on_one_line(anchor->offset, offset)) {
    auto column = context.index->column_after(anchor->offset, anchor->column, offset);
    if (!column) return std::unexpected(std::move(column.error()));
    return LinePlace{offset, *column, anchor->line_indent};
  }
  auto column = context.index->column(offset);
  if (!column) return std::unexpected(std::move(column.error()));
  auto indentation = context.index->indentation(offset);
  if (!indentation) return std::unexpected(std::move(indentation.error()));
  return LinePlace{offset, *column, *indentation};
}

// The edges beside gap `gap`: the trailing edge of the nearest entry before it that is seen on
// both sides, and the leading edge of the nearest entry after it that is seen on its leading side.
std::pair<std::optional<EdgeKind>, std::optional<EdgeKind>> gap_edges(std::span<const BodyEntry> entries,
                                                                      std::size_t gap) {
  std::optional<EdgeKind> previous;
  // Gap `gap` lies just before entry `gap`, so the scan starts one entry earlier. For gap 0 the
  // loop does not run and `previous` stays empty, which gap_kind reads as nothing seen on that
  // side.
  for (std::size_t i = gap; i-- > 0;) {
    if (entries[i].leading != EdgeKind::Transparent && entries[i].trailing != EdgeKind::Transparent) {
      previous = entries[i].trailing;
      break;
    }
  }
  std::optional<EdgeKind> next;
  for (std::size_t i = gap; i < entries.size(); ++i) {
    if (entries[i].leading != EdgeKind::Transparent) {
      next = entries[i].leading;
      break;
    }
  }
  return {previous, next};
}

// An empty edge means that no visible entry lies on that side. An empty `parent_class` means the
// body has no enclosing element.
GapKind gap_kind(std::optional<ElementClass> parent_class, std::optional<EdgeKind> previous,
                 std::optional<EdgeKind> next, bool empty) {
  const auto is_block = [](std::optional<EdgeKind> edge) { return edge == EdgeKind::Block; };
  if (!parent_class) {
    // At the outer edges of a body without a parent, an empty gap is kept, so a text that starts
    // or ends directly with a block gains no line there. With no visible entry at all, this line
    // also gives Keep.
    if (!previous) return !empty && is_block(next) ? GapKind::Break : GapKind::Keep;
    if (!next) return !empty && is_block(previous) ? GapKind::Break : GapKind::Keep;
    return is_block(previous) && is_block(next) ? GapKind::Break : GapKind::Keep;
  }
  switch (*parent_class) {
    // A missing neighbour does not stand in the way here, so the gap between the parent's start
    // tag and a first block child breaks even when it is empty. At least one neighbour must exist;
    // a body without visible entries keeps its white space.
    case ElementClass::Block: {
      const bool some = previous || next;
      const bool all_block = (!previous || is_block(previous)) && (!next || is_block(next));
      return some && all_block ? GapKind::Break : GapKind::Keep;
    }
    case ElementClass::Inline:
      return GapKind::Keep;
    case ElementClass::Verbatim:
      return GapKind::Verbatim;
  }
  return GapKind::Keep;
}

// Plans at most one replacement, covering the whole interpolation with its braces. The token
// checks come before every early return, so a mismatch between tree and text is an error even
// where expressions are disabled or protected.
FormatResult<void> format_expression_item(const SourceModelContext& context, const template_tree::Expr& expr,
                                          std::uint64_t body_start, const ParentLayout& parent,
                                          std::uint64_t next_break, EditPlan& plan) {
  if (auto checked = check_source_span(context, "expression", expr.token); !checked) return checked;
  if (auto checked = check_source_span(context, "expression value", expr.value); !checked) return checked;
  const ByteRange span = token_span(expr.token, context.base_offset);
  const std::string_view value = token_text(expr.value);
  if (!context.expressions_enabled || overlaps_any(span, plan.protected_ranges)) return {};
  // A text the formatter leaves alone returns before any column is computed. A refusal is placed
  // on the value without its surrounding blanks.
  const FormatResult<bool> left = context.layouts->left_as_written(value);
  if (!left) return std::unexpected(placed_at(left.error(), trimmed_span(expr.value, context.base_offset)));
  if (*left) return {};
  auto place = place_after_pass(context, parent.name ? std::optional(parent.start) : std::nullopt, span.start);
  if (!place) return std::unexpected(std::move(place.error()));
  // An expression opening its parent's body counts from the parent; a block it becomes is
  // indented like the parent's body, and any other one like its own line.
  const bool opens_body = expr.token.start_index() == body_start && parent.name;
  const std::uint64_t c = opens_body ? parent.indent.column : place->column;
  const std::uint64_t block_indent = opens_body ? parent.indent.indent : place->line_indent;
  // What follows the expression on its line, up to the next planned break, takes room from the
  // expression's layout.
  auto suffix = context.index->chars_to_line_end(span.end, next_break);
  if (!suffix) return std::unexpected(std::move(suffix.error()));
  // With the expression at column 8 and 10 characters after it, `used` is 8 + 10 + 6 = 24, which
  // leaves kLineWidth - 24 for the Python.
  const std::uint64_t used = c + *suffix + 6;  // "{{ " and " }}"
  // The subtraction is unsigned and would wrap to a huge width, so an overfull line gives 0.
  const std::uint64_t width = used < kLineWidth ? kLineWidth - used : 0;
  const bool was_block = contains_line_break(token_text(expr.token));
  // The parser takes an interpolation without an expression (an empty tuple to Python), so the
  // formatter keeps it: "{{ }}", or its comments, one a line.
  if (const auto comments = comments_without_expression(value)) {
    // One suppression comment among them keeps the whole interpolation as written.
    if (std::ranges::any_of(*comments, python_syntax::is_suppression_comment)) return {};
    std::string replacement = comments->empty() ? "{{ }}"
                                                : render_expression_block(fmt::format("{}", fmt::join(*comments, "\n")),
                                                                          block_indent, context.line_ending, was_block);
    // Pushed straight into the plan instead of through add_edit, so a replacement equal to the
    // present text is recorded as well.
    plan.edits.push_back(SourceEdit{std::move(replacement), span.start, span.end});
    return {};
  }
  auto formatted = context.layouts->expression(value, width, context.line_ending);
  if (!formatted) {
    return std::unexpected(placed_at(std::move(formatted.error()), trimmed_span(expr.value, context.base_offset)));
  }
  plan.edits.push_back(SourceEdit{render_expression_block(*formatted, block_indent, context.line_ending, was_block),
                                  span.start, span.end});
  return {};
}

// Declared ahead because build_source_model calls it and its definition calls build_source_model
// in turn.
FormatResult<bool> format_element_item(const SourceModelContext& context, const template_tree::Node& node,
                                       const LinePlace& place, bool body_layout, bool enabled, std::uint64_t next_break,
                                       EditPlan& plan);

}  // namespace

// Compares the token's content with the text twice: at its own offsets in `context.source` and at
// the shifted ones in `context.document`. A wrong `base_offset` thus shows up here, before an edit
// is planned on the wrong bytes.
FormatResult<void> check_source_span(const SourceModelContext& context, std::string_view label, const template_tree::Token& token) {
  const std::string_view content = token_text(token);
  const ByteRange local = token_span(token);
  const ByteRange span = shifted(context, local);
  const auto holds = [&](std::string_view text, ByteRange at) {
    // The bounds and length tests stand before span_text, so it is asked only for a range that
    // lies inside the text.
    return is_well_formed_span(text, at) && at.end <= text.size() && at.end - at.start == content.size() &&
           span_text(text, at) == content;
  };
  if (!holds(context.source, local) || !holds(context.document, span)) {
    return std::unexpected(source_error(fmt::format("{} span does not match its source content", label), span));
  }
  return {};
}

// `body_start` and `body_end` are offsets in `context.source`, not in the document. The result
// tells whether formatting is enabled at the end of the body; format_element_item uses it for the
// end tag. On failure the plan keeps what was added so far, so it must not be applied.
FormatResult<bool> build_source_model(const SourceModelContext& context, std::span<const template_tree::TemplateElement> items,
                                      std::uint64_t body_start, std::uint64_t body_end, const ParentLayout& parent,
                                      bool enabled, EditPlan& plan) {
  const std::string_view document = context.document;
  const ByteRange body = shifted(context, ByteRange{body_start, body_end});
  if (body_end > context.source.size() || !is_well_formed_span(context.source, ByteRange{body_start, body_end})) {
    return std::unexpected(source_error("template body span is not valid UTF-8 source", body));
  }
  // All item spans are checked before any is used, so the steps below can read and compare them
  // without testing each again.
  for (const auto& item : items) {
    const ByteRange span = element_span(item, 0);
    if (span.end > context.source.size() || !is_well_formed_span(context.source, span)) {
      return std::unexpected(source_error("template element span is not valid UTF-8 source", shifted(context, span)));
    }
  }

  const std::vector<BodyComment> comments = context.comments->body_template_comments(items, body);
  // Runs before the gaps and items are handled, because both consult `plan.protected_ranges` to
  // decide what may change.
  auto suppression = apply_body_suppression(items, context.base_offset, comments, body, enabled, plan.protected_ranges);
  if (!suppression) return std::unexpected(std::move(suppression.error()));
  const std::vector<ByteRange> item_spans = nonblank_element_spans(items, context.base_offset);
  if (auto r = associate_body_comments(plan.comments, document, comments, item_spans, body); !r) {
    return std::unexpected(std::move(r.error()));
  }
  const std::vector<ItemLayout> layouts = classify_layout(items, parent.name);

  std::vector<BodyEntry> entries;
  entries.reserve(items.size() + comments.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (is_blank_text(items[i])) continue;
    const ByteRange span = element_span(items[i], context.base_offset);
    entries.push_back(BodyEntry{span.start, span.end, layouts[i].leading, layouts[i].trailing, i});
  }
  for (const BodyComment& comment : comments) {
    entries.push_back(BodyEntry{comment.span.start, comment.span.end, EdgeKind::Transparent, EdgeKind::Transparent, {}});
  }
  // Comments were appended after all the elements; sorting puts them back between the elements
  // they stand among in the text.
  std::ranges::stable_sort(entries, [](const BodyEntry& a, const BodyEntry& b) {
    return std::pair(a.start, a.end) < std::pair(b.start, b.end);
  });
  // Entries must follow each other without overlap inside the body. The gaps computed below rely
  // on it: each runs from one entry's end to the next one's start and would be reversed if they
  // overlapped.
  std::uint64_t previous_end = body.start;
  for (const BodyEntry& entry : entries) {
    const ByteRange span{entry.start, entry.end};
    if (entry.start < previous_end || entry.end > body.end) {
      return std::unexpected(source_error("body items overlap or lie outside their body", span));
    }
    if (!is_well_formed_span(document, span) || span.end > document.size()) {
      return std::unexpected(source_error("body item is not valid UTF-8 source", span));
    }
    previous_end = entry.end;
  }

  const std::optional<ElementClass> parent_class =
      parent.name ? std::optional(element_class(*parent.name)) : std::nullopt;
  // A control element with an edge that is not Block. One such item stops the breaks of this whole
  // body, and its own body is not laid out either.
  const auto is_mixed_control = [](const ItemLayout& layout) {
    return layout.is_control && (layout.leading != EdgeKind::Block || layout.trailing != EdgeKind::Block);
  };
  const bool control_mixed = std::ranges::any_of(layouts, is_mixed_control);
  // One visible item with an inline edge is enough to withhold breaks from the whole body, even
  // between two block neighbours, since white space beside inline content can show on the page.
  const bool inline_content = std::ranges::any_of(layouts, [](const ItemLayout& layout) {
    return layout.leading != EdgeKind::Transparent &&
           (layout.leading == EdgeKind::Inline || layout.trailing == EdgeKind::Inline);
  });
  bool interior_breaks = true;
  bool edge_breaks = true;
  {
    // When every visible entry lies inside a protected range, the gaps between them stay as they
    // are. The two edge gaps may still break, provided neither end of the body touches a range.
    // One visible entry outside the ranges leaves both flags true.
    bool any_seen = false;
    bool all_protected = true;
    for (const BodyEntry& entry : entries) {
      if (entry.leading == EdgeKind::Transparent) continue;
      any_seen = true;
      all_protected = all_protected && inside_some_range(entry, plan.protected_ranges);
    }
    if (any_seen && all_protected) {
      interior_breaks = false;
      edge_breaks = !touches_any(ByteRange{body.start, body.start}, plan.protected_ranges) &&
                    !touches_any(ByteRange{body.end, body.end}, plan.protected_ranges);
    }
  }
  // `interior_breaks` is left out because it concerns only the gaps between entries and is tested
  // for each gap. A false `edge_breaks` stops every break of the body.
  const bool breaks_allowed = edge_breaks && context.layout_enabled && !control_mixed && !inline_content;

  std::uint64_t child_indent = 0;
  std::uint64_t closing_indent = 0;
  // For a parent indented by 4, the children go to 4 + kIndentStep and the end tag to 4. Without a
  // parent, the given base indent is used, else the present column of the first entry, else 0.
  if (parent.name) {
    child_indent = parent.indent.indent + kIndentStep;
    closing_indent = parent.indent.indent;
  } else {
    if (context.base_indent) {
      child_indent = *context.base_indent;
    } else if (!entries.empty()) {
      child_indent = context.index->column(entries.front().start).value_or(0);
    }
    closing_indent = context.closing_indent.value_or(child_indent);
  }

  // n entries have n + 1 gaps: gap g lies before entry g, and the last one before the end of the
  // body. The kind is stored even where a break is not allowed, so later readers must test the
  // permission again.
  std::vector<GapKind> gaps(entries.size() + 1, GapKind::Keep);
  std::vector<std::uint64_t> planned_breaks;  // gap starts, in order
  for (std::size_t g = 0; g <= entries.size(); ++g) {
    const ByteRange gap{g == 0 ? body.start : entries[g - 1].end, g == entries.size() ? body.end : entries[g].start};
    if (gap.end > document.size() || !is_well_formed_span(document, gap)) {
      return std::unexpected(source_error("structural body gap is not valid UTF-8 source", gap));
    }
    // A line break replaces all the bytes of its gap, so a gap holding anything but white space
    // would lose text.
    if (!is_blank_gap(span_text(document, gap))) {
      return std::unexpected(source_error("body gap contains non-whitespace source", gap));
    }
    const auto [previous, next] = gap_edges(entries, g);
    gaps[g] = gap_kind(parent_class, previous, next, gap.start == gap.end);
    const bool edge_gap = g == 0 || g == entries.size();
    if (gaps[g] == GapKind::Break && breaks_allowed && (edge_gap || interior_breaks)) {
      // The last gap stands before the end tag or the end of the text, so it takes the closing
      // indent instead of the children's.
      plan.line_breaks.push_back(LineBreak{gap.start, gap.end, g == entries.size() ? closing_indent : child_indent});
      planned_breaks.push_back(gap.start);
    }
  }

  // Where each element will stand after this pass, and whether its own body may be laid out.
  // An element that starts no line is counted from the nearest place before it on its line whose
  // column this pass fixes (a line break of this body, the parent's start, or a start tag this
  // pass relays): counting from where its line starts now would, on one long line, lay it out far
  // to the right of where it will stand, and that layout would be thrown away by the next pass.
  // The anchors of this body are known before the walk; relaid tags only as it goes.
  std::vector<std::optional<LinePlace>> anchors(items.size());
  std::vector<bool> starts_line(items.size(), false);
  std::vector<bool> body_layout(items.size(), true);
  // A body without a parent but with a given indent places its elements at that indent even where
  // no break is planned before them.
  const bool forced_indent = !parent.name && context.base_indent.has_value();
  std::optional<LinePlace> anchor;
  if (parent.name) anchor = parent.start;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    // Must match the condition under which the break before entry e was planned above. The gap
    // after the last entry does not come up here, so e == 0 is the only edge case.
    const bool breaks_here = breaks_allowed && gaps[e] == GapKind::Break && (e == 0 || interior_breaks);
    // Set before comments are skipped: a break ahead of a comment also fixes the column of an
    // element after it on that line. The anchor then holds for the following entries until the
    // next break.
    if (breaks_here) anchor = LinePlace{entries[e].start, child_indent, child_indent};
    if (!entries[e].index) continue;
    const std::size_t i = *entries[e].index;
    if (!std::holds_alternative<template_tree::Node>(items[i].payload)) continue;
    anchors[i] = anchor;
    starts_line[i] = breaks_here || forced_indent;
    body_layout[i] = !is_mixed_control(layouts[i]);
  }

  // Where the line of each item ends after this pass, as far as the breaks planned so far tell.
  std::vector<std::uint64_t> next_breaks(items.size(), context.next_break);
  for (const BodyEntry& entry : entries) {
    if (!entry.index) continue;
    // Finds the first planned break at or after the entry's end; the list is ascending because
    // gaps were visited left to right. With breaks at 40 and 90, an entry ending at 40 gets 40,
    // one ending at 41 gets 90, and one ending at 95 keeps the enclosing body's `next_break`.
    const auto after = std::ranges::lower_bound(planned_breaks, entry.end);
    if (after != planned_breaks.end()) next_breaks[*entry.index] = *after;
  }

  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& payload = items[i].payload;
    if (const auto* text = std::get_if<template_tree::Text>(&payload)) {
      // Text is only checked against the source; the white space around it is dealt with through
      // the gaps.
      if (auto r = check_source_span(context, "text", text->token); !r) return std::unexpected(std::move(r.error()));
    } else if (const auto* expr = std::get_if<template_tree::Expr>(&payload)) {
      if (auto r = format_expression_item(context, *expr, body_start, parent, next_breaks[i], plan); !r) {
        return std::unexpected(std::move(r.error()));
      }
    } else {
      const auto& node = std::get<template_tree::Node>(payload);
      const std::uint64_t start = element_span(items[i], context.base_offset).start;
      LinePlace place{start, child_indent, child_indent};
      // If the place cannot be computed, the element is laid out as if it stood at the child
      // indent, and the error is not passed on.
      if (!starts_line[i]) place = place_after_pass(context, anchors[i], start).value_or(place);
      // Whether an item is enabled was settled for this body beforehand. The state returned by an
      // element is not carried to its next sibling, so a directive inside a child does not reach
      // past it by this way.
      auto r = format_element_item(context, node, place, body_layout[i], suppression->item_enabled[i], next_breaks[i],
                                   plan);
      if (!r) return std::unexpected(std::move(r.error()));
    }
  }
  return suppression->enabled_at_end;
}

namespace {

// Works in text order: start tag, embedded region, body, end tag. `place` is where the start tag
// will stand after the pass, and the indent that process_start_tag returns becomes the base for
// the body and the end tag.
FormatResult<bool> format_element_item(const SourceModelContext& context, const template_tree::Node& node,
                                       const LinePlace& place, bool body_layout, bool enabled, std::uint64_t next_break,
                                       EditPlan& plan) {
  // Every nesting level adds a call of this function and one of build_source_model, so the
  // remaining stack is tested before anything else and deep nesting ends in an error instead of an
  // overflow.
  if (stack_guard::exhausted()) {
    return std::unexpected(
        nesting_error(shifted(context, token_span(node.start_tag().token)), token_text(node.start_tag().name)));
  }
  const auto indent = process_start_tag(context, node, place, enabled, plan);
  if (!indent) return std::unexpected(std::move(indent.error()));
  const auto* with_body = std::get_if<template_tree::Node::WithBody>(&node.variant());
  // An element without a body has no end tag or items to visit, so the state passes through
  // unchanged.
  if (with_body == nullptr) return enabled;
  const template_tree::HtmlStartTag& start_tag = with_body->start_tag;
  const template_tree::HtmlEndTag& end_tag = with_body->end_tag;
  if (auto r = check_source_span(context, "end tag", end_tag.token); !r) return std::unexpected(std::move(r.error()));
  if (auto r = check_source_span(context, "end tag name", end_tag.name); !r) return std::unexpected(std::move(r.error()));
  if (auto r = associate_end_tag_comments(plan.comments, end_tag, context.base_offset); !r) {
    return std::unexpected(std::move(r.error()));
  }
  const std::string_view name = token_text(start_tag.name);
  const ByteRange body = shifted(context, ByteRange{start_tag.token.end_index(), end_tag.token.start_index()});
  const std::span<const template_tree::TemplateElement> items = with_body->body.elements;
  bool framed = false;
  if (const auto embedded = classify_embedded_element(name, start_tag.attrs)) {
    const bool has_expression = std::ranges::any_of(
        items, [](const template_tree::TemplateElement& item) { return std::holds_alternative<template_tree::Expr>(item.payload); });
    // The region's number is the count of regions recorded before it, and `framed_bodies` is read
    // by that same number. Each embedded element must therefore add exactly one region, in text
    // order and before its body is walked. A missing or shorter list means not framed.
    const std::size_t region = plan.embedded_regions.size();
    framed = context.framed_bodies != nullptr && region < context.framed_bodies->size() && (*context.framed_bodies)[region];
    plan.embedded_regions.push_back(
        EmbeddedRegion{body.start, body.end, indent->indent, embedded->language, embedded->kind, has_expression,
                       token_span(start_tag.token, context.base_offset).start});
  }
  const ElementClass element = element_class(name);
  if (element == ElementClass::Verbatim) {
    if (body.end > context.document.size() || !is_well_formed_span(context.document, body)) {
      return std::unexpected(source_error("verbatim body is not valid UTF-8 source", body));
    }
    plan.verbatim_bodies.emplace_back(span_text(context.document, body));
  }
  // The copy keeps changes for this body away from the siblings, but its pointers still lead to
  // shared state, such as the layouts and the relaid tag.
  SourceModelContext inner = context;
  // The two indents apply to a body without a parent; this one takes its indent from its element.
  inner.base_indent.reset();
  inner.closing_indent.reset();
  // Once switched off, layout and expressions stay off for everything nested deeper, because each
  // level can only narrow what it was given.
  inner.layout_enabled = context.layout_enabled && body_layout && element != ElementClass::Verbatim;
  inner.expressions_enabled = context.expressions_enabled && element != ElementClass::Verbatim;
  inner.next_break = next_break;
  auto state = build_source_model(inner, items, start_tag.token.end_index(), end_tag.token.start_index(),
                                  ParentLayout{name, *indent, place}, enabled, plan);
  if (!state) return state;
  // Uses the state reached at the end of the body, not the one at the start tag, since a directive
  // inside the body may have changed it.
  if (auto r = apply_end_tag_suppression(end_tag, context.base_offset, *state, plan.protected_ranges); !r) {
    return std::unexpected(std::move(r.error()));
  }
  // Set after the body so that it replaces any tag noted inside. What follows on the end tag's
  // line is then counted from the end tag at the element's indent, not from the start tag.
  if (framed && context.relaid_tag != nullptr) *context.relaid_tag = LinePlace{body.end, indent->indent, indent->indent};
  return *state;
}

}  // namespace

}  // namespace template_formatter
