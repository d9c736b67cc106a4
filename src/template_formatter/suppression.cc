/*
 * Turns the suppression directives found in comments into byte ranges to protect. The body walk
 * and the start tag walk each merge parts and comments into one source-ordered list, while the end
 * tag walk orders comments alone. They then step through it with a `ProtectionWalk`, which carries
 * the current state and the end of the previous item. Ranges are appended to the caller's vector,
 * and an error ends a walk with the ranges pushed so far still in it. A body's comments come from
 * `TemplateCommentIndex`, and the state a body ends in is the one its end tag starts from.
 */
#include "template_formatter/suppression.h"

#include <algorithm>
#include <array>
#include <utility>

#include "tag_vocabulary/white_space.h"
#include "template_formatter/source_spans.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"

namespace template_formatter {
namespace {

using template_tree::Comment;
using template_tree::HtmlAttr;
using template_tree::HtmlAttrKind;
using template_tree::HtmlEndTag;
using template_tree::HtmlStartTag;
using template_tree::Node;
using template_tree::TemplateElement;
using template_tree::Text;

constexpr std::array<std::pair<std::string_view, Directive>, 3> kDirectiveSpellings = {{
    {"fmt: off", Directive::Off},
    {"fmt: on", Directive::On},
    {"fmt: skip", Directive::Skip},
}};

// Only the comment index filters by this opener. The tag walks take every comment their tag
// records.
bool is_template_comment(std::string_view content) { return content.starts_with("{#"); }

// One walk's protected ranges: the gaps it passes while disabled and what it protects outright.
class ProtectionWalk {
 public:
  // `start` counts as the end of an imaginary previous item, so a walk that begins disabled
  // protects from there on.
  ProtectionWalk(std::vector<ProtectedRange>& ranges, std::uint64_t start, bool enabled)
      : ranges_(ranges), previous_end_(start), enabled_(enabled) {}

  bool enabled() const { return enabled_; }

  // Protects the gap up to `span` when disabled; `span` becomes the previous item.
  void pass_gap_before(ByteRange span) {
    // The gap is judged by the state before the item, so this must run before `pass_comment`
    // toggles. With "fmt: off" at 10-22 and "fmt: on" at 40-51 and nothing between, the range
    // pushed is 22-40.
    if (!enabled_) protect({previous_end_, span.start});
    // Moves on even while enabled, so that a later "fmt: off" starts protecting at its own end and
    // not at some earlier item.
    previous_end_ = span.end;
  }
  void protect_if_disabled(ByteRange span) {
    if (!enabled_) protect(span);
  }
  void protect(ByteRange span, bool open_end = false) {
    // An inverted range, as when `finish` gets an end before the last item's end, is dropped. An
    // empty one, as between two adjacent items, is kept.
    if (span.start <= span.end) ranges_.push_back(ProtectedRange{span.start, span.end, open_end});
  }
  // A comment other than "fmt: skip", whose target each walk finds its own way: a directive
  // toggles, an ordinary comment is protected while disabled.
  FormatResult<void> pass_comment(Directive directive, ByteRange span) {
    // Only `Off` and `On` may reach `toggle_suppression`, which would read any other directive as
    // a switch to disabled.
    if (directive != Directive::Off && directive != Directive::On) {
      protect_if_disabled(span);
      return {};
    }
    auto toggled = toggle_suppression(directive, span, enabled_);
    if (!toggled) return std::unexpected(std::move(toggled.error()));
    enabled_ = *toggled;
    return {};
  }
  // Protects the rest of the walk, up to `end`, when disabled.
  void finish(std::uint64_t end) { protect_if_disabled({previous_end_, end}); }

 private:
  std::vector<ProtectedRange>& ranges_;
  std::uint64_t previous_end_;
  bool enabled_;
};

// For each position, the first position from it on that `is_target` accepts, or `size()`.
template <class Entry, class Predicate>
std::vector<std::size_t> next_targets(std::span<const Entry> entries, Predicate is_target) {
  // The extra last entry lets a caller ask for the position after the final one and get `size()`,
  // meaning no target.
  std::vector<std::size_t> next(entries.size() + 1, entries.size());
  // Filled from the back, so each lookup is one read however many directives there are. With four
  // entries and targets at 1 and 3 the result is 1, 1, 3, 3, 4.
  for (std::size_t i = entries.size(); i-- > 0;) next[i] = is_target(entries[i]) ? i : next[i + 1];
  return next;
}

// One item or comment of a body, in source order.
struct BodyPosition {
  ByteRange span;
  const TemplateElement* item = nullptr;  // or
  const Comment* comment = nullptr;
  std::size_t index = 0;  // of the item
};

// Comments and blank text are passed over, so "fmt: skip" reaches across them to the next element,
// expression or text with content.
bool is_skip_target(const BodyPosition& position) {
  if (position.item == nullptr) return false;
  const auto* text = std::get_if<Text>(&position.item->payload);
  return text == nullptr || !is_blank_gap(token_text(text->token));
}

// One attribute or comment of a start tag, in source order.
struct TagPosition {
  ByteRange span;
  const HtmlAttr* attr = nullptr;  // or
  const Comment* comment = nullptr;
  std::size_t index = 0;  // of the attribute
};

// Protects a disabled attribute. A template value is walked by its own nested model, so only the
// bytes around its template text are protected here.
void protect_disabled_attribute(ProtectionWalk& walk, const HtmlAttr& attr, ByteRange span, std::uint64_t base_offset) {
  // Without template text inside there is no nested walk to leave room for, so the attribute is
  // protected whole.
  if (attr.kind != HtmlAttrKind::Template || !attr.inner_value) {
    walk.protect(span);
    return;
  }
  const TemplateFragment fragment = find_template_fragment(token_text(*attr.inner_value));
  // `fragment.offset` counts from the start of the value, so the value's document offset is added.
  // For a value starting at 100 whose text "ab" sits at offset 2, the text is 102-104, and the
  // ranges pushed end at 102 and resume at 104.
  const std::uint64_t text_start = token_span(*attr.inner_value, base_offset).start + fragment.offset;
  walk.protect({span.start, text_start});
  walk.protect({text_start + fragment.text.size(), span.end});
}

}  // namespace

Directive directive_of(const Comment& comment) {
  const std::string_view value = tag_vocabulary::trim_white_space(token_text(comment.value));
  for (const auto& [spelling, directive] : kDirectiveSpellings) {
    if (value == spelling) return directive;
  }
  // A near miss such as "fmt:off" ends here and is then treated as an ordinary comment, with no
  // error.
  return Directive::None;
}

TemplateCommentIndex::TemplateCommentIndex(std::span<const Comment> comments, std::uint64_t base_offset)
    : base_offset_(base_offset) {
  for (const Comment& comment : comments) {
    if (is_template_comment(token_text(comment.token))) {
      comments_.push_back(BodyComment{token_span(comment.token, base_offset), &comment});
    }
  }
  const auto span_key = [](const BodyComment& comment) { return std::pair(comment.span.start, comment.span.end); };
  // `unique` only removes neighbours, so equal spans must be brought together first. A comment
  // left in twice would toggle twice, and the second "fmt: off" would be refused as nested.
  // Lookups by body also rely on this order.
  std::ranges::stable_sort(comments_, {}, span_key);
  const auto duplicates = std::ranges::unique(comments_, {}, span_key);
  comments_.erase(duplicates.begin(), duplicates.end());
}

std::vector<BodyComment> TemplateCommentIndex::body_template_comments(std::span<const TemplateElement> items,
                                                                      ByteRange body) const {
  // Items by start, each with the furthest end reached so far: a comment lies inside an item
  // exactly when some item starting at or before it reaches past it.
  std::vector<ByteRange> reach;
  reach.reserve(items.size());
  for (const TemplateElement& item : items) reach.push_back(element_span(item, base_offset_));
  std::ranges::sort(reach, {}, &ByteRange::start);
  // The running maximum makes one lookup enough when items overlap. With items 0-50 and 10-20, a
  // comment at 30-35 finds the second item, whose reach has become 50, and so counts as inside.
  for (std::size_t i = 1; i < reach.size(); ++i) reach[i].end = std::max(reach[i].end, reach[i - 1].end);
  const auto inside_an_item = [&](ByteRange span) {
    // Finds the first item starting after the comment, so the one before it is the last that
    // starts at or before it. With no such item the comment is outside.
    const auto after = std::ranges::upper_bound(reach, span.start, {}, &ByteRange::start);
    return after != reach.begin() && std::prev(after)->end >= span.end;
  };

  std::vector<BodyComment> found;
  auto at = std::ranges::lower_bound(comments_, body.start, {}, [](const BodyComment& c) { return c.span.start; });
  for (; at != comments_.end() && at->span.start <= body.end; ++at) {
    // The loop bounds only the start, so a comment that begins in the body but ends beyond it is
    // rejected here.
    if (at->span.end <= body.end && !inside_an_item(at->span)) found.push_back(*at);
  }
  return found;
}

// Takes only `Off` or `On`. An `On` is accepted when the disabled state was inherited, so a nested
// scope can enable formatting again for itself.
FormatResult<bool> toggle_suppression(Directive directive, ByteRange span, bool enabled) {
  if (directive == Directive::Off && !enabled) {
    return std::unexpected(
        suppression_error("nested 'fmt: off' directives are not allowed in an inherited disabled scope", span));
  }
  if (directive == Directive::On && enabled) {
    return std::unexpected(
        suppression_error("'fmt: on' has no matching or inherited 'fmt: off' in this formatter scope", span));
  }
  return directive == Directive::On;
}

FormatResult<BodySuppression> apply_body_suppression(std::span<const TemplateElement> items, std::uint64_t base_offset,
                                                     std::span<const BodyComment> comments, ByteRange body,
                                                     bool enabled, std::vector<ProtectedRange>& protected_ranges) {
  std::vector<BodyPosition> positions;
  positions.reserve(items.size() + comments.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The index is kept because sorting may move the item, while `item_enabled` follows the order
    // of `items`.
    positions.push_back(BodyPosition{.span = element_span(items[i], base_offset), .item = &items[i], .index = i});
  }
  for (const BodyComment& comment : comments) positions.push_back(BodyPosition{.span = comment.span, .comment = comment.comment});
  std::ranges::stable_sort(positions, {}, [](const BodyPosition& p) { return std::pair(p.span.start, p.span.end); });
  const std::vector<std::size_t> targets = next_targets<BodyPosition>(positions, is_skip_target);

  BodySuppression result{.item_enabled = std::vector<bool>(items.size(), enabled)};
  ProtectionWalk walk(protected_ranges, body.start, enabled);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const BodyPosition& position = positions[i];
    walk.pass_gap_before(position.span);
    if (position.item != nullptr) {
      result.item_enabled[position.index] = walk.enabled();
      // An element is not pushed whole, since a "fmt: on" inside it may enable part of it. Its own
      // walks must be started from the state recorded above.
      if (!std::holds_alternative<Node>(position.item->payload)) walk.protect_if_disabled(position.span);
      continue;
    }
    const Directive directive = directive_of(*position.comment);
    if (directive != Directive::Skip) {
      if (auto passed = walk.pass_comment(directive, position.span); !passed) return std::unexpected(passed.error());
      continue;
    }
    // The target has to start after the comment, so entries sorted behind it that share its start
    // are stepped over. `next` may reach `positions.size()`, which the extra entry of `targets`
    // covers.
    std::size_t next = i + 1;
    while (next < positions.size() && positions[next].span.start <= position.span.start) ++next;
    const std::size_t target = targets[next];
    if (target == positions.size()) {
      return std::unexpected(
          suppression_error("'fmt: skip' must be followed by a node, expression, or rendered text", position.span));
    }
    // Protected even while formatting is enabled, and the state does not change. The target still
    // gets its own turn in the loop, so while disabled a text or expression is pushed twice. Of
    // the ranges pushed here, only skip targets have an open end.
    walk.protect(positions[target].span, true);
  }
  // With no items or comments, this protects the whole of a disabled body.
  walk.finish(body.end);
  result.enabled_at_end = walk.enabled();
  return result;
}

FormatResult<std::vector<bool>> apply_start_tag_suppression(const HtmlStartTag& start_tag, std::uint64_t base_offset,
                                                            bool enabled, std::vector<ProtectedRange>& protected_ranges) {
  std::vector<TagPosition> positions;
  positions.reserve(start_tag.attrs.size() + start_tag.comments.size());
  for (std::size_t i = 0; i < start_tag.attrs.size(); ++i) {
    const HtmlAttr& attr = start_tag.attrs[i];
    positions.push_back(TagPosition{.span = token_span(attr.token, base_offset), .attr = &attr, .index = i});
  }
  for (const Comment& comment : start_tag.comments) {
    positions.push_back(TagPosition{.span = token_span(comment.token, base_offset), .comment = &comment});
  }
  std::ranges::stable_sort(positions, {}, [](const TagPosition& p) { return std::pair(p.span.start, p.span.end); });
  const std::vector<std::size_t> targets =
      next_targets<TagPosition>(positions, [](const TagPosition& p) { return p.attr != nullptr; });

  const ByteRange tag = token_span(start_tag.token, base_offset);
  // The length of the tag's closer, "/>" or ">", which stays outside the protected range.
  const std::uint64_t close_length = start_tag.is_self_closing ? 2 : 1;
  std::vector<bool> attr_enabled(start_tag.attrs.size(), enabled);
  // Starts after the tag name, so the opening bracket and the name are not protected by this walk.
  ProtectionWalk walk(protected_ranges, token_span(start_tag.name, base_offset).end, enabled);
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const TagPosition& position = positions[i];
    walk.pass_gap_before(position.span);
    if (position.attr != nullptr) {
      // The state is recorded per attribute because a directive between two attributes changes it
      // only for those that follow.
      attr_enabled[position.index] = walk.enabled();
      if (!walk.enabled()) protect_disabled_attribute(walk, *position.attr, position.span, base_offset);
      continue;
    }
    const Directive directive = directive_of(*position.comment);
    if (directive != Directive::Skip) {
      if (auto passed = walk.pass_comment(directive, position.span); !passed) return std::unexpected(passed.error());
      continue;
    }
    // Valid for a comment in last place too, thanks to the extra entry. Only attributes are
    // targets, so further comments in between are passed over.
    const std::size_t target = targets[i + 1];
    if (target == positions.size()) {
      return std::unexpected(
          suppression_error("'fmt: skip' inside a start tag must be followed by an attribute", position.span));
    }
    walk.protect(positions[target].span, true);
  }
  // A self-closing tag at 10-30 is protected up to 28 at most. The test keeps the unsigned
  // subtraction from going below the tag's start when the token is shorter than its closer.
  walk.finish(tag.end >= tag.start + close_length ? tag.end - close_length : tag.start);
  return attr_enabled;
}

FormatResult<void> apply_end_tag_suppression(const HtmlEndTag& end_tag, std::uint64_t base_offset, bool enabled,
                                             std::vector<ProtectedRange>& protected_ranges) {
  std::vector<const Comment*> comments;
  for (const Comment& comment : end_tag.comments) comments.push_back(&comment);
  // Sorts pointers, leaving the tag's own list untouched. Source order matters because each toggle
  // is checked against the state left by the one before.
  std::ranges::stable_sort(comments, {}, [&](const Comment* comment) { return token_span(comment->token, base_offset).start; });

  const ByteRange tag = token_span(end_tag.token, base_offset);
  ProtectionWalk walk(protected_ranges, token_span(end_tag.name, base_offset).end, enabled);
  for (const Comment* comment : comments) {
    const ByteRange span = token_span(comment->token, base_offset);
    walk.pass_gap_before(span);
    const Directive directive = directive_of(*comment);
    if (directive == Directive::Skip) {
      return std::unexpected(suppression_error("'fmt: skip' inside an end tag has no formatting target", span));
    }
    if (auto passed = walk.pass_comment(directive, span); !passed) return passed;
  }
  // Leaves out the closing ">". Toggles inside the tag are checked like any others, but the state
  // they end in is not handed back.
  walk.finish(tag.end > tag.start ? tag.end - 1 : tag.start);
  return {};
}

}  // namespace template_formatter
