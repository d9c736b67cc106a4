/*
 * Reduces a template to a record of its content: items in source order, the white space between
 * them where it counts, Python as a syntax form, and a sorted list of comments. `project_document`
 * starts the walk and `project_body` goes down through nested elements, calling
 * `project_start_tag` and `project_attribute` for their tags. Python values go to
 * `project_python`, and a template held in an attribute is parsed and projected as a document of
 * its own. Token spans are checked against the text on the way, so a tree that does not belong to
 * the text fails. The `Form` parameter decides what the walk builds, records or an encoded string.
 */
#include "template_formatter/contract_projection.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "python_syntax/comment_placement.h"
#include "python_syntax/debug_form.h"
#include "python_syntax/parser.h"
#include "python_syntax/tokenizer.h"
#include "stack_guard/stack_guard.h"
#include "tag_vocabulary/fragment_delimiters.h"
#include "template_formatter/layout_classes.h"
#include "template_formatter/projection_encoding.h"
#include "template_formatter/python_expressions.h"
#include "template_formatter/source_spans.h"
#include "template_formatter/suppression.h"
#include "template_formatter/tree_access.h"
#include "template_grammar/parse_error.h"
#include "template_parser/template_parser.h"
#include "template_tree/debug_form.h"
#include "unicode/ascii.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace template_formatter {
namespace {

// `T` has to be named by the caller, since the message gives nothing to deduce it from.
template <class T>
ProjectionResult<T> fail(std::string message) {
  return std::unexpected(ProjectionError{std::move(message)});
}

// A refusal of nesting too deep for this thread's stack.
std::unexpected<ProjectionError> refused_for_depth(FormatError refusal) {
  // The message is copied before the refusal is moved: members in a braced list are initialised
  // from left to right, so the two must keep this order.
  return std::unexpected(ProjectionError{refusal.message, std::move(refusal)});
}

// The failed projection of the Python at `range`: a depth refusal is placed there.
ProjectionError python_failure(ProjectionError error, ByteRange range) {
  // An error without `nesting` passes through unchanged; the byte range in its message stays
  // relative to the Python text that was parsed.
  if (error.nesting) error.nesting = placed_at(std::move(*error.nesting), range);
  return error;
}

bool is_valid_span(std::string_view text, ByteRange span) {
  // The bounds are tested first, so `is_well_formed_span` is reached only with a span inside the
  // text. An empty span is within bounds.
  return span.start <= span.end && span.end <= text.size() && is_well_formed_span(text, span);
}

// A token's span must be a span of the text and hold exactly the token's content.
ProjectionResult<void> check_token(std::string_view text, std::string_view label, const template_tree::Token& token) {
  const ByteRange span = token_span(token);
  if (!is_valid_span(text, span)) {
    return fail<void>(fmt::format("invalid {} span {}..{} for a {}-byte source", label, span.start, span.end, text.size()));
  }
  // A span within bounds can still cover other bytes when tree and text do not belong together;
  // comparing the content catches that.
  if (span_text(text, span) != token_text(token)) {
    return fail<void>(fmt::format("{} span {}..{} does not match its token content", label, span.start, span.end));
  }
  return {};
}

// Steps by whole code points from both ends, so white space of several bytes, such as U+3000, is
// removed entire. Text of nothing but white space ends empty in the first loop, and the second
// then does not run.
std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const auto c = unicode::decode_at(text, 0);
    if (!unicode::is_white_space(c.code_point)) break;
    text.remove_prefix(c.length);
  }
  while (!text.empty()) {
    const auto c = unicode::decode_before(text, text.size());
    if (!unicode::is_white_space(c.code_point)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

struct FragmentParts {
  std::string_view prefix;
  std::string_view inner;
  std::string_view suffix;
};

// A value whose middle (inside its Unicode white space, trimmed as the parser trims it) is a
// `<>`...`</>` fragment is split around the markers; any other is all inner.
FragmentParts split_fragment_value(std::string_view value) {
  if (const auto fragment = tag_vocabulary::strip_fragment_delimiters(value)) {
    // The three parts are views into `value`, so they must be copied to outlive it, as
    // `project_attribute` does.
    return {value.substr(0, fragment->start), fragment->text, value.substr(fragment->end)};
  }
  return {{}, value, {}};
}

// Declared ahead because `project_body` needs it, while its definition follows with the attribute
// code.
ProjectionResult<StartTagProjection> project_start_tag(std::string_view text, const template_tree::HtmlStartTag& tag);

// What the projector makes of a body and its items: the records themselves.
struct RecordForm {
  using Item = BodyItemProjection;
  using Body = BodyProjection;
  using Document = DocumentProjection;
  static Item text(std::string_view text) { return TextItem{std::string(text)}; }
  static Item expression(std::string single_line) { return ExprItem{std::move(single_line)}; }
  static Item template_comment(std::string_view text) { return TemplateCommentItem{std::string(text)}; }
  static Item node(StartTagProjection&& start_tag, std::optional<EndTagProjection>&& end_tag, std::optional<Body>&& body) {
    // Boxed because a node holds a body whose items can be nodes again, and a type cannot contain
    // itself by value.
    return Boxed<NodeProjection>(NodeProjection{std::move(start_tag), std::move(end_tag), std::move(body)});
  }
  static Body body(std::vector<Item>&& items, std::vector<GapProjection>&& gaps) {
    return BodyProjection{std::move(items), std::move(gaps)};
  }
  static Document document(Body&& body, std::vector<CommentProjection>&& comments) {
    return DocumentProjection{std::move(body), std::move(comments)};
  }
};

// An item together with its source span and the kinds of its two edges. Span and edges serve to
// sort the items and judge the gaps, and are dropped when the body is built.
template <class Item>
struct PlacedItem {
  ByteRange span;
  EdgeKind leading = EdgeKind::Transparent;
  EdgeKind trailing = EdgeKind::Transparent;
  Item item;
};

// Collects the items from the elements and the template comments, sorts them by source position,
// then accounts for the bytes between them. A body with n items has n + 1 gaps, counting the ones
// before the first and after the last. A gap either keeps its exact text or, where block layout
// lets white space vary, is recorded without it.
template <class Form>
ProjectionResult<typename Form::Body> project_body(std::string_view text,
                                                   std::span<const template_tree::TemplateElement> elements,
                                                   ByteRange body, std::optional<std::string_view> parent_name,
                                                   const TemplateCommentIndex& comments) {
  using Body = typename Form::Body;
  using Placed = PlacedItem<typename Form::Item>;
  if (!is_valid_span(text, body)) {
    return fail<Body>(
        fmt::format("invalid body span {}..{} for a {}-byte source", body.start, body.end, text.size()));
  }
  // Runs parallel to `elements`: the entry at `i` holds the edges of the element at `i`.
  const std::vector<ItemLayout> layouts = classify_layout(elements, parent_name);
  std::vector<ByteRange> element_spans;
  element_spans.reserve(elements.size());
  for (const auto& element : elements) element_spans.push_back(element_span(element, 0));

  std::vector<Placed> items;
  items.reserve(elements.size());
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const ItemLayout& layout = layouts[i];
    const auto& payload = elements[i].payload;
    if (const auto* item = std::get_if<template_tree::Text>(&payload)) {
      if (auto r = check_token(text, "text", item->token); !r) return std::unexpected(std::move(r.error()));
      const std::string_view content = token_text(item->token);
      // Blank text makes no item, so its bytes fall into a gap and are judged there.
      if (is_blank_gap(content)) continue;
      items.push_back(Placed{token_span(item->token), layout.leading, layout.trailing, Form::text(content)});
    } else if (const auto* expr = std::get_if<template_tree::Expr>(&payload)) {
      if (auto r = check_token(text, "expression", expr->token); !r) return std::unexpected(std::move(r.error()));
      if (auto r = check_token(text, "expression value", expr->value); !r) return std::unexpected(std::move(r.error()));
      auto python = project_python(token_text(expr->value), "template expression");
      // A depth refusal is placed on the expression without the white space around it.
      if (!python) return std::unexpected(python_failure(std::move(python.error()), trimmed_span(expr->value)));
      items.push_back(
          Placed{token_span(expr->token), layout.leading, layout.trailing, Form::expression(single_line_text(*python))});
    } else {
      const auto& node = std::get<template_tree::Node>(payload);
      // Checked at each node before going down, so deep nesting ends in an error naming this start
      // tag instead of running out of stack.
      if (stack_guard::exhausted()) {
        return refused_for_depth(nesting_error(token_span(node.start_tag().token), token_text(node.start_tag().name)));
      }
      auto start_tag = project_start_tag(text, node.start_tag());
      if (!start_tag) return std::unexpected(std::move(start_tag.error()));
      // Both stay unset for a node without a body, which keeps it distinct from one whose body is
      // empty.
      std::optional<EndTagProjection> projected_end;
      std::optional<Body> projected_body;
      if (const auto* with_body = std::get_if<template_tree::Node::WithBody>(&node.variant())) {
        const template_tree::HtmlEndTag& end_tag = with_body->end_tag;
        if (auto r = check_token(text, "end tag", end_tag.token); !r) return std::unexpected(std::move(r.error()));
        if (auto r = check_token(text, "end tag name", end_tag.name); !r) return std::unexpected(std::move(r.error()));
        std::vector<const template_tree::Comment*> end_comments;
        for (const auto& comment : end_tag.comments) end_comments.push_back(&comment);
        // The list holds pointers, so sorting the comments by source position leaves the tree as
        // it is.
        std::ranges::stable_sort(end_comments, {}, [](const template_tree::Comment* c) { return c->token.start_index(); });
        // The full text of the end tag is kept beside its name, so a change of spacing inside the
        // tag shows in the record.
        EndTagProjection end{std::string(token_text(end_tag.name)), std::string(token_text(end_tag.token)), {}};
        for (const template_tree::Comment* comment : end_comments) {
          if (auto r = check_token(text, "end tag comment", comment->token); !r) {
            return std::unexpected(std::move(r.error()));
          }
          end.comments.emplace_back(token_text(comment->token));
        }
        // The inner body runs from the end of the start tag to the start of the end tag. The
        // parent's name goes along because it decides how white space in that body is judged.
        auto inner = project_body<Form>(text, with_body->body.elements,
                                  ByteRange{with_body->start_tag.token.end_index(), end_tag.token.start_index()},
                                  token_text(with_body->start_tag.name), comments);
        if (!inner) return std::unexpected(std::move(inner.error()));
        projected_end = std::move(end);
        projected_body = std::move(*inner);
      }
      items.push_back(Placed{element_spans[i], layout.leading, layout.trailing,
                             Form::node(std::move(*start_tag), std::move(projected_end), std::move(projected_body))});
    }
  }

  // Template comments are not among the elements, so they are added here and sorted in below.
  // Their transparent edges let the gap rules look past them to the items on either side.
  for (const BodyComment& comment : comments.body_template_comments(elements, body)) {
    if (auto r = check_token(text, "template comment", comment.comment->token); !r) {
      return std::unexpected(std::move(r.error()));
    }
    items.push_back(Placed{comment.span, EdgeKind::Transparent, EdgeKind::Transparent,
                           Form::template_comment(token_text(comment.comment->token))});
  }
  std::ranges::stable_sort(items, [](const Placed& a, const Placed& b) {
    return std::pair(a.span.start, a.span.end) < std::pair(b.span.start, b.span.end);
  });
  // Items may touch but not overlap: 0..5 and 5..9 pass, while 0..5 and 4..9 fail at byte 4. This
  // also ensures that no gap below runs backwards.
  std::uint64_t position = body.start;
  for (const Placed& item : items) {
    if (item.span.start < position || item.span.end > body.end) {
      return fail<Body>(fmt::format("body items overlap or are out of order at byte {}", item.span.start));
    }
    position = item.span.end;
  }

  // An item counts as inline by its leading edge, or by its trailing edge if the leading one is
  // not transparent.
  const auto inline_marked = [](const Placed& item) {
    return item.leading == EdgeKind::Inline ||
           (item.leading != EdgeKind::Transparent && item.trailing == EdgeKind::Inline);
  };
  // A single inline item makes all gaps of this body keep their exact text.
  const bool any_inline = std::ranges::any_of(items, inline_marked);
  const std::optional<ElementClass> body_class =
      parent_name ? std::optional(element_class(*parent_name)) : std::nullopt;
  std::vector<GapProjection> gaps;
  gaps.reserve(items.size() + 1);
  // Gap `g` lies before item `g`. Items 2..5 and 7..9 in a body 0..10 give the gaps 0..2, 5..7 and
  // 9..10; without items the one gap is the whole body.
  for (std::size_t g = 0; g <= items.size(); ++g) {
    const ByteRange gap{g == 0 ? body.start : items[g - 1].span.end, g == items.size() ? body.end : items[g].span.start};
    if (!is_valid_span(text, gap)) {
      return fail<Body>(
          fmt::format("invalid body gap span {}..{} for a {}-byte source", gap.start, gap.end, text.size()));
    }
    const std::string_view gap_text = span_text(text, gap);
    // Shows that the items cover the body: text that no item claimed ends the projection with an
    // error instead of vanishing from the record.
    if (!is_blank_gap(gap_text)) {
      return fail<Body>(fmt::format("unclaimed non-whitespace source in body gap {}..{}", gap.start, gap.end));
    }
    std::optional<EdgeKind> previous;
    // Looks back for the nearest item with neither edge transparent. The search forward differs,
    // as it asks only about the leading edge.
    for (std::size_t i = g; i-- > 0;) {
      if (items[i].leading != EdgeKind::Transparent && items[i].trailing != EdgeKind::Transparent) {
        previous = items[i].trailing;
        break;
      }
    }
    std::optional<EdgeKind> next;
    for (std::size_t i = g; i < items.size(); ++i) {
      if (items[i].leading != EdgeKind::Transparent) {
        next = items[i].leading;
        break;
      }
    }
    // An absent neighbour equals no edge kind, so both flags are false at an end of the body that
    // has no item to look at.
    const bool p_block = previous == EdgeKind::Block;
    const bool n_block = next == EdgeKind::Block;
    bool candidate = false;
    // Without a parent, a gap between two blocks is a candidate, and so is one between a block and
    // the end of the text if it is not empty. An empty gap there is recorded as empty text.
    if (!body_class) {
      const bool empty = gap.start == gap.end;
      candidate = (p_block && n_block) || (p_block && !next && !empty) || (!previous && n_block && !empty);
    } else if (*body_class == ElementClass::Block) {
      // In a block parent the gaps at either end count even when empty, so nothing and a line
      // break before a first block item give the same record. Parents of other classes have no
      // candidates, and their white space is kept exactly.
      candidate = (p_block && n_block) || (p_block && !next) || (!previous && n_block);
    }
    // A body holding only white space keeps its text too, since it has no block on either side.
    gaps.push_back(candidate && !any_inline ? GapProjection{} : GapProjection{std::string(gap_text)});
  }
  std::vector<typename Form::Item> projected;
  projected.reserve(items.size());
  for (Placed& item : items) projected.push_back(std::move(item.item));
  return Form::body(std::move(projected), std::move(gaps));
}

// The line break before the closing parenthesis matters when the clause ends in a comment: in `x
// in xs # all` the comment would otherwise swallow the parenthesis.
std::string loop_clause_text(std::string_view clause) { return fmt::format("(None for {}\n)", clause); }

// Checks the attribute's tokens, then records the value in the form its role calls for. The
// branches are tried in order and names come before kind, so an `n-for` value is read as a loop
// clause whatever its kind.
ProjectionResult<AttrProjection> project_attribute(std::string_view text, std::string_view tag_name,
                                                   const template_tree::HtmlAttr& attribute) {
  if (auto r = check_token(text, "attribute", attribute.token); !r) return std::unexpected(std::move(r.error()));
  if (auto r = check_token(text, "attribute key", attribute.key); !r) return std::unexpected(std::move(r.error()));
  if (attribute.value) {
    if (auto r = check_token(text, "attribute value", *attribute.value); !r) return std::unexpected(std::move(r.error()));
  }
  if (attribute.inner_value) {
    if (auto r = check_token(text, "attribute inner value", *attribute.inner_value); !r) {
      return std::unexpected(std::move(r.error()));
    }
  }
  const std::string_view key = token_text(attribute.key);
  const auto key_is = [&](std::string_view name) { return unicode::equals_ascii_case_insensitive(key, name); };
  const bool tag_is_fill = unicode::equals_ascii_case_insensitive(tag_name, "n-fill");
  const bool tag_is_for = unicode::equals_ascii_case_insensitive(tag_name, "n-for");
  // The empty alternative stands for an attribute with no value at all, which stays distinct from
  // one whose value is an empty string.
  AttrProjection projection{std::string(key), attribute.kind, attribute.quote_char, std::monostate{}};
  if (!attribute.inner_value) return projection;
  const std::string_view value = token_text(*attribute.inner_value);
  if (key_is("n-for") || (tag_is_for && key_is("each"))) {
    auto python = project_python(loop_clause_text(value), "n-for clause");
    if (!python) {
      return std::unexpected(python_failure(std::move(python.error()), trimmed_span(*attribute.inner_value)));
    }
    projection.value = std::move(*python);
  } else if (tag_is_fill && key_is("data") && attribute.fill_data_pattern) {
    // Recorded by its names, so spacing and line breaks do not count: `{a, b as c}` gives the same
    // fields on one line or on several. A `data` value without a parsed pattern goes on to the
    // branches below.
    const template_tree::FillDataPattern& pattern = *attribute.fill_data_pattern;
    FillDataValue fill;
    if (pattern.whole) fill.whole.emplace(token_text(*pattern.whole));
    for (const auto& f : pattern.fields) fill.fields.emplace_back(token_text(f.source), token_text(f.target));
    if (pattern.rest) fill.rest.emplace(token_text(*pattern.rest));
    projection.value = std::move(fill);
  } else if (attribute.kind == template_tree::HtmlAttrKind::Expression || key_is("#n-key")) {
    auto python = project_python(value, "attribute expression");
    if (!python) {
      return std::unexpected(python_failure(std::move(python.error()), trimmed_span(*attribute.inner_value)));
    }
    projection.value = std::move(*python);
  } else if (attribute.kind == template_tree::HtmlAttrKind::Template) {
    const FragmentParts parts = split_fragment_value(value);
    // The fragment is parsed afresh as a whole document, so the spans checked inside it count from
    // the start of `inner`. The text around it is kept exactly.
    auto document = build_contract_projection(parts.inner);
    if (!document) return std::unexpected(std::move(document.error()));
    projection.value = TemplateValue{std::string(parts.prefix), Boxed<DocumentProjection>(std::move(*document)),
                                     std::string(parts.suffix)};
  } else {
    // A plain value is kept byte for byte, white space included.
    projection.value = ExactValue{std::string(value)};
  }
  return projection;
}

// Keeps the attributes in tree order and, beside them, `item_order`, which shows how attributes
// and comments alternate in the source. Moving a comment past an attribute therefore changes the
// record though the attributes stay the same.
ProjectionResult<StartTagProjection> project_start_tag(std::string_view text, const template_tree::HtmlStartTag& tag) {
  if (auto r = check_token(text, "start tag", tag.token); !r) return std::unexpected(std::move(r.error()));
  if (auto r = check_token(text, "start tag name", tag.name); !r) return std::unexpected(std::move(r.error()));
  StartTagProjection projection;
  projection.name = token_text(tag.name);
  projection.is_self_closing = tag.is_self_closing;
  // Paired with the start offset just for sorting; the offset itself does not enter the record.
  std::vector<std::pair<std::uint64_t, StartTagItemProjection>> order;
  for (const auto& attribute : tag.attrs) {
    auto attr = project_attribute(text, projection.name, attribute);
    if (!attr) return std::unexpected(std::move(attr.error()));
    projection.attrs.push_back(std::move(*attr));
    order.emplace_back(attribute.token.start_index(), StartTagItemProjection{false, std::string(token_text(attribute.key))});
  }
  for (const auto& comment : tag.comments) {
    if (auto r = check_token(text, "start tag comment", comment.token); !r) return std::unexpected(std::move(r.error()));
    const ByteRange span = token_span(comment.token);
    // A comment within an attribute's span is left out of the order, as it moves with that
    // attribute. Shared bounds count as inside.
    const bool in_attribute = std::ranges::any_of(tag.attrs, [&](const template_tree::HtmlAttr& a) {
      return a.token.start_index() <= span.start && span.end <= a.token.end_index();
    });
    if (!in_attribute) order.emplace_back(span.start, StartTagItemProjection{true, std::string(token_text(comment.token))});
  }
  // Compares the offsets alone and is stable, so entries with equal offsets keep the order in
  // which they were added.
  std::ranges::stable_sort(order, {}, &std::pair<std::uint64_t, StartTagItemProjection>::first);
  for (auto& entry : order) projection.item_order.push_back(std::move(entry.second));
  return projection;
}

// Judged by the opening characters; a token that opens neither as a template comment nor as an
// HTML one counts as Python.
CommentProjectionKind projection_kind(std::string_view token) {
  if (token.starts_with("{#")) return CommentProjectionKind::Template;
  if (token.size() >= 4 && token.starts_with("<!--")) return CommentProjectionKind::Html;
  return CommentProjectionKind::Python;
}

// The wrapping keeps a missing neighbour apart from a neighbouring token that itself reads `None`.
std::string optional_token_text(const std::optional<std::string>& description) {
  if (!description) return "None";
  std::string out = "Some(";
  template_tree::append_debug_form(out, std::string_view(*description));
  out += ')';
  return out;
}

// Projects the whole text as a body without a parent, then lists the tree's comments apart from
// their places. That list shows a lost or altered comment, while positions are recorded in the
// bodies, the start tags and the Python projections.
template <class Form>
ProjectionResult<typename Form::Document> project_document(std::string_view text, const template_tree::Template& tree) {
  const TemplateCommentIndex comments(tree.comments, 0);
  auto body = project_body<Form>(text, tree.elements, ByteRange{0, text.size()}, std::nullopt, comments);
  if (!body) return std::unexpected(std::move(body.error()));
  std::vector<CommentProjection> projected;
  // The position is part of the key, so a comment listed twice in the tree counts once, while
  // equal comments at two places count twice. The views in the set point into the tree's tokens,
  // which outlive it.
  std::set<std::tuple<std::uint64_t, std::uint64_t, CommentProjectionKind, std::string_view>> seen;
  for (const template_tree::Comment& comment : tree.comments) {
    if (auto r = check_token(text, "comment", comment.token); !r) return std::unexpected(std::move(r.error()));
    if (auto r = check_token(text, "comment value", comment.value); !r) return std::unexpected(std::move(r.error()));
    const std::string_view token = token_text(comment.token);
    const CommentProjectionKind kind = projection_kind(token);
    if (!seen.emplace(comment.token.start_index(), comment.token.end_index(), kind, token).second) continue;
    std::string_view content = token;
    // Python comments are compared by their words: `#note` and `# note` both give `note`. Template
    // and HTML comments keep their delimiters and inner spacing.
    if (kind == CommentProjectionKind::Python) {
      if (content.starts_with('#')) content.remove_prefix(1);
      content = trim_white_space(content);
    }
    projected.push_back(CommentProjection{kind, std::string(content)});
  }
  // Sorted by kind and content, so the list does not depend on the order in which comments stand
  // in the source.
  std::ranges::stable_sort(projected, [](const CommentProjection& a, const CommentProjection& b) {
    return std::tie(a.kind, a.content) < std::tie(b.kind, b.content);
  });
  return Form::document(std::move(*body), std::move(projected));
}

}  // namespace

// Yields a syntax form and a line for each comment. The `label` serves only to name the source in
// an error message.
ProjectionResult<PythonProjection> project_python(std::string_view text, std::string_view label) {
  const auto placements = [&](const std::vector<python_syntax::Token>& tokens) {
    std::vector<std::string> comments;
    for (const auto& placement : python_syntax::collect_expression_comments(text, tokens)) {
      // A comment is tied to the tokens beside it and to whether it shares a line, not to an
      // offset, so shifting the text sideways leaves the entry unchanged.
      comments.push_back(fmt::format("{}|{}|{}|{}", placement.text, optional_token_text(placement.previous),
                                     placement.same_line, optional_token_text(placement.next)));
    }
    return comments;
  };
  auto parsed = python_syntax::parse_expression(text, python_syntax::ExpressionMode::Bracketed);
  if (!parsed) {
    const auto& error = parsed.error();
    // Tested before the comment-only case, so a parse that ended for lack of stack is refused and
    // not taken for an empty interpolation.
    if (error.for_stack) return refused_for_depth(python_nesting_error());
    // An interpolation without an expression: an empty syntax, and its comments where they stand.
    if (comments_without_expression(text)) {
      // The failed parse left no tokens, so the text is tokenized again in the same mode to place
      // its comments.
      return PythonProjection{{}, placements(*python_syntax::tokenize(text, python_syntax::ExpressionMode::Bracketed))};
    }
    // This is the parser's own nesting limit, apart from the stack check above; it too becomes a
    // depth refusal and not a plain syntax failure.
    if (error.description == python_syntax::kNestedTooDeeply) return refused_for_depth(python_depth_limit_error());
    return fail<PythonProjection>(fmt::format("Python projection failed for {}: {} at byte range {}..{}", label,
                                              error.description, error.range.start, error.range.end));
  }
  std::optional<std::string> form = python_syntax::comparable_form(parsed->tree);
  if (!form) return refused_for_depth(python_nesting_error());  // too deep to compare on this stack
  return PythonProjection{std::move(*form), placements(parsed->tokens)};
}

// Parses the text and passes the tree on to the overload below. Used for nested template values as
// well, which makes it part of the recursion.
ProjectionResult<DocumentProjection> build_contract_projection(std::string_view text) {
  auto parsed = template_parser::parse_template_source(text, std::nullopt, nullptr);
  // Refusals for lack of stack are singled out first so that they keep their structured error;
  // other parse errors are reduced to a message.
  if (!parsed && std::holds_alternative<template_grammar::StackRefusal>(parsed.error())) {
    return refused_for_depth(parse_format_error(parsed.error()));
  }
  if (!parsed) {
    return fail<DocumentProjection>(fmt::format(
        "Nelvo parse failed while building the formatter contract projection: {}", template_grammar::fmt_parse_error(parsed.error())));
  }
  return build_contract_projection(text, *parsed);
}

// `tree` must have been parsed from this same `text`, with offsets counted from its start; the
// token checks fail otherwise.
ProjectionResult<DocumentProjection> build_contract_projection(std::string_view text, const template_tree::Template& tree) {
  return project_document<RecordForm>(text, tree);
}

// The same walk and checks as for the records, with `EncodedForm` building a string as it goes, so
// both fail on the same input for the same reasons.
ProjectionResult<std::string> encoded_contract_projection(std::string_view text, const template_tree::Template& tree) {
  return project_document<EncodedForm>(text, tree);
}

}  // namespace template_formatter
