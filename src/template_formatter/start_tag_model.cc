// The start-tag half of the source model: the tag checked against the text, its layout
// record, its rewritten values and its template-kind values walked as nested templates.
#include <algorithm>
#include <vector>

#include "template_formatter/attribute_values.h"
#include "template_formatter/comment_association.h"
#include "template_formatter/source_model.h"
#include "template_formatter/source_spans.h"
#include "template_formatter/start_tag_layout.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"
#include "template_parser/template_parser.h"

namespace template_formatter {
namespace {

// An attribute without a value has just its token and key to check. The first mismatch ends the
// check, before the caller copies any of these offsets into a layout record.
FormatResult<void> check_attribute_spans(const SourceModelContext& context, const template_tree::HtmlAttr& attribute) {
  if (auto r = check_source_span(context, "attribute", attribute.token); !r) return r;
  if (auto r = check_source_span(context, "attribute key", attribute.key); !r) return r;
  if (attribute.value) {
    if (auto r = check_source_span(context, "attribute value", *attribute.value); !r) return r;
  }
  if (attribute.inner_value) {
    if (auto r = check_source_span(context, "attribute inner value", *attribute.inner_value); !r) return r;
  }
  return {};
}

// The name, then every attribute and comment in order, then the delimiter, with only
// whitespace between them.
FormatResult<void> check_start_tag_items(std::string_view document, ByteRange tag, ByteRange name,
                                         std::uint64_t close_start, std::span<const AttributeLayout> items) {
  // The loop below measures every item against the end of the name and the start of the delimiter,
  // so these two have to be in order and inside the tag first.
  if (name.start < tag.start || name.end > tag.end || close_start < name.end || close_start < tag.start) {
    return std::unexpected(source_error("start tag child span lies outside its tag", tag));
  }
  const auto blank = [&](ByteRange gap) {
    // The size test comes first, so the span is read only when it ends within the document. An
    // empty gap counts as blank: items may touch each other or the delimiter.
    return gap.end <= document.size() && is_well_formed_span(document, gap) && is_blank_gap(span_text(document, gap));
  };
  std::uint64_t previous_end = name.end;
  for (const AttributeLayout& item : items) {
    if (item.span.start < previous_end || item.span.end > close_start) {
      return std::unexpected(source_error("start tag items overlap or are out of order", item.span));
    }
    const ByteRange gap{previous_end, item.span.start};
    if (!blank(gap)) return std::unexpected(source_error("start tag item gap contains non-whitespace source", gap));
    previous_end = item.span.end;
  }
  // With no items this is the whole stretch from the name to the delimiter.
  const ByteRange gap{previous_end, close_start};
  if (!blank(gap)) return std::unexpected(source_error("start tag delimiter gap contains non-whitespace source", gap));
  return {};
}

// Template-kind values are templates of their own, laid out two columns deeper than the line
// their element starts on, or four inside a `<>`...`</>` fragment whose closing marker takes the two.
FormatResult<void> walk_template_values(const SourceModelContext& context, const template_tree::HtmlStartTag& start_tag,
                                        std::uint64_t column, const std::vector<bool>& attribute_enabled,
                                        EditPlan& plan) {
  for (std::size_t i = 0; i < start_tag.attrs.size(); ++i) {
    const template_tree::HtmlAttr& attribute = start_tag.attrs[i];
    if (attribute.kind != template_tree::HtmlAttrKind::Template || !attribute.inner_value) continue;
    const TemplateFragment fragment = find_template_fragment(token_text(*attribute.inner_value));
    // The value is parsed afresh from the fragment's text, so the offsets in the nested tree start
    // at 0 there and not in the document.
    auto nested = template_parser::parse_template_source(fragment.text, std::nullopt, nullptr);
    if (!nested) {
      // Read deeper than the outer parse read it: a refusal for the stack is no fault of ours.
      return std::unexpected(
          reparse_error(nested.error(), "nested template parsed in the outer document but not in the formatter"));
    }
    // The copy keeps the document, its index and the expression layouts shared; what depends on
    // the nested text or its place is replaced below.
    SourceModelContext inner = context;
    // For an element whose line is indented by 4, a plain value's items go to column 6. Inside a
    // wrapped fragment they go to column 8 and the last gap to column 6, where the closing marker
    // stands.
    inner.base_indent = column + (fragment.wrapped ? 2 * kIndentStep : kIndentStep);
    inner.closing_indent = fragment.wrapped ? std::optional(column + kIndentStep) : std::nullopt;
    inner.source = fragment.text;
    // With a base of 100, an inner value at 40 and a fragment offset of 2, the nested text starts
    // at 142, and its offset 3 is document offset 145.
    inner.base_offset = context.base_offset + attribute.inner_value->start_index() + fragment.offset;
    const TemplateCommentIndex comments(nested->comments, inner.base_offset);
    // The index and the record below are locals of this iteration, and the nested context only
    // borrows them for the call that follows.
    inner.comments = &comments;
    // Tags relaid inside a value stay inside it: what follows the value is counted without them.
    std::optional<LinePlace> relaid;
    inner.relaid_tag = &relaid;
    // The empty parent marks a body without an enclosing element, so the base indent set above
    // applies. Suppression starts from this attribute's own state, found at the same index as in
    // the tag's attribute list.
    auto state = build_source_model(inner, nested->elements, 0, fragment.text.size(), ParentLayout{},
                                    attribute_enabled[i], plan);
    if (!state) return std::unexpected(std::move(state.error()));
  }
  return {};
}

}  // namespace

// The order of the steps matters: the spans are checked before anything is added to the plan, and
// suppression adds its protected ranges before the tag is measured and its values are rewritten,
// since both read those ranges.
FormatResult<ElementIndent> process_start_tag(const SourceModelContext& context, const template_tree::Node& node,
                                              const LinePlace& place, bool enabled, EditPlan& plan) {
  const auto failed = [](FormatError error) { return std::unexpected(std::move(error)); };
  const template_tree::HtmlStartTag& start_tag = node.start_tag();
  if (auto r = check_source_span(context, "start tag", start_tag.token); !r) return failed(r.error());
  if (auto r = check_source_span(context, "start tag name", start_tag.name); !r) return failed(r.error());
  const ByteRange tag = token_span(start_tag.token, context.base_offset);
  const std::string_view delimiter = start_tag.is_self_closing ? "/>" : ">";
  // The offsets are unsigned, so subtracting the delimiter's length from the end of a shorter tag
  // could wrap around.
  if (tag.end - tag.start < delimiter.size()) {
    return failed(source_error("start tag is shorter than its delimiter", tag));
  }
  const ByteRange close{tag.end - delimiter.size(), tag.end};
  // A `<br/>` flagged as not self-closing passes here, because it does end in ">"; the leftover
  // "/" then fails the blank-gap check on the items.
  if (!unicode::is_char_boundary(context.document, close.start) || span_text(context.document, close) != delimiter) {
    return failed(source_error("start tag delimiter does not match its parser flag", close));
  }

  std::vector<AttributeLayout> items;
  items.reserve(start_tag.attrs.size() + start_tag.comments.size());
  for (const template_tree::HtmlAttr& attribute : start_tag.attrs) {
    if (auto r = check_attribute_spans(context, attribute); !r) return failed(r.error());
    AttributeLayout item;
    item.kind = attribute.value ? AttributeLayout::Kind::Assigned : AttributeLayout::Kind::Plain;
    item.span = token_span(attribute.token, context.base_offset);
    item.name = token_span(attribute.key, context.base_offset);
    if (attribute.value) item.value = token_span(*attribute.value, context.base_offset);
    items.push_back(item);
  }
  // Taken before the comments are appended, so that the search for duplicates below looks at
  // comments alone.
  const std::size_t attribute_count = items.size();
  for (const template_tree::Comment& comment : start_tag.comments) {
    if (auto r = check_source_span(context, "start tag comment", comment.token); !r) return failed(r.error());
    const ByteRange span = token_span(comment.token, context.base_offset);
    // A comment listed twice with the same span is kept once. The second copy would start before
    // the first one ends and fail the order check.
    const bool seen = std::any_of(items.begin() + attribute_count, items.end(),
                                  [&](const AttributeLayout& other) { return other.span == span; });
    if (!seen) items.push_back(AttributeLayout{AttributeLayout::Kind::Other, span, {}, {}});
  }
  // Attributes and comments were collected as two groups; the item check and the gap edits both
  // need them in source order.
  std::ranges::stable_sort(items, {}, [](const AttributeLayout& item) { return item.span.start; });
  const ByteRange name = token_span(start_tag.name, context.base_offset);
  if (auto r = check_start_tag_items(context.document, tag, name, close.start, items); !r) return failed(r.error());

  auto attribute_enabled = apply_start_tag_suppression(start_tag, context.base_offset, enabled, plan.protected_ranges);
  if (!attribute_enabled) return failed(std::move(attribute_enabled.error()));
  if (auto r = associate_start_tag_comments(plan.comments, context.document, start_tag, context.base_offset); !r) {
    return failed(r.error());
  }
  if (auto r = associate_attribute_comments(plan.comments, start_tag, context.base_offset); !r) return failed(r.error());

  ElementIndent indent{place.line_indent, place.column};
  std::optional<LinePlace> relaid;
  if (context.layout_enabled) {
    StartTagLayout layout;
    // An end tag that directly follows the start tag, as in `<a href="x"></a>`, counts towards the
    // line's width. Both offsets come from the same parse, so they compare without the base
    // offset.
    if (const auto* end_tag = end_tag_of(node); end_tag != nullptr && end_tag->token.start_index() == start_tag.token.end_index()) {
      layout.trailing_range = token_span(end_tag->token, context.base_offset);
    }
    layout.attributes = std::move(items);
    layout.tag_start = tag.start;
    layout.tag_end = tag.end;
    layout.name_start = name.start;
    layout.name_end = name.end;
    layout.close_start = close.start;
    layout.close_end = close.end;
    layout.indent = place.column;
    // A tag that stands further along its line is measured now, because the place of what follows
    // it depends on the result. One that begins its line, or has no attributes, leaves the choice
    // to the layout step.
    if (place.line_indent != place.column && !layout.attributes.empty()) {
      layout.line_indent = place.line_indent;
      const auto shape = start_tag_shape(context.document, plan.protected_ranges, layout);
      if (!shape) return failed(shape.error());
      layout.multi_line = shape->multi_line;
      if (shape->multi_line) {
        indent.column = place.line_indent;
        // The delimiter moves to a line of its own. For a tag at column 30 on a line indented by
        // 4, the delimiter's start is now at column 4, and what follows is counted from there.
        relaid = LinePlace{close.start, place.line_indent, place.line_indent};
      } else if (contains_line_break(span_text(context.document, ByteRange{tag.start, close.start}))) {
        // The tag spans lines now but will be joined. At column 30 with 12 characters on one line,
        // its end lands at column 42. A tag with no line break inside leaves no record.
        relaid = LinePlace{close.end, place.column + shape->one_line_chars, place.line_indent};
      }
    }
    plan.start_tags.push_back(std::move(layout));
  }
  if (context.expressions_enabled) {
    // Values count from the line's indentation, not from the tag's column, whichever way the tag
    // was laid out.
    auto r = format_template_attributes(context.line_ending, context.base_offset, start_tag, place.line_indent,
                                        plan.protected_ranges, *context.layouts, plan.edits);
    if (!r) return failed(r.error());
  }
  if (auto r = walk_template_values(context, start_tag, place.line_indent, *attribute_enabled, plan); !r) {
    return failed(r.error());
  }
  // Written only when this tag was relaid, so otherwise the record of an earlier tag stays in
  // force.
  if (relaid && context.relaid_tag != nullptr) *context.relaid_tag = relaid;
  return indent;
}

}  // namespace template_formatter
