/*
 * Checks which bytes the `fmt: off`, `fmt: on` and `fmt: skip` comments protect, which misuses of
 * them are refused, and which neighbour each template comment is attached to. Walk runs both jobs
 * over a parsed template and collects the results in one EditPlan: suppression adds protected
 * ranges, and association fills in entries of the comment inventory that the constructor has
 * prepared. The on or off state passes down from a body into its elements, and from the end of a
 * body into its end tag, but not on to later siblings. The first error ends the walk.
 */
#include "template_formatter/suppression.h"

#include <gtest/gtest.h>

#include <map>

#include "template_formatter/comment_association.h"
#include "template_formatter/edit_plan.h"
#include "template_formatter/tree_access.h"
#include "test_support.h"

namespace template_formatter {
namespace {

using template_tree::Node;
using template_tree::Template;
using template_tree::TemplateElement;

// The suppression walks and comment association of a whole template, in the order the source
// model runs them: a body, then each element's start tag, end tag and body, and its end tag's
// walk with the state the body ends in.
class Walk {
 public:
  // Token positions are used as document offsets, hence the base of 0. The document is only
  // viewed, so the caller's string has to outlive the walk.
  explicit Walk(std::string_view document) : document_(document), tree_(testing::parse(document)), index_(tree_.comments, 0) {
    for (const auto& comment : tree_.comments) {
      const ByteRange span = token_span(comment.token);
      const CommentProjectionKind kind = classify_comment(token_text(comment.token));
      // The relation starts as the number of the comment's kind, and the association steps look
      // the entry up and replace it. An entry must exist before they run, because a comment
      // without one is an error.
      plan_.comments.try_emplace(CommentKey{span.start, span.end, kind},
                                 CommentEntry{.content = std::string(token_text(comment.token)), .kind = kind,
                                              .relation = static_cast<std::uint8_t>(kind)});
    }
  }

  // The document is walked as a body that starts enabled. The state it ends in is ignored, so a
  // top-level `fmt: off` may stay open to the end.
  FormatResult<void> run() {
    auto walked = body(tree_.elements, {0, document_.size()}, true);
    if (!walked) return std::unexpected(walked.error());
    return {};
  }

  // The document with every merged protected range bracketed: "[" ... "]", or "[" ... ")" when
  // an insertion at its end is outside it.
  std::string protected_text() const {
    std::string text;
    std::uint64_t at = 0;
    // Merged ranges are sorted and do not overlap, so the copy position only moves forward. An
    // empty range prints as "[]": it covers no bytes, but keeps an insertion out of that place.
    for (const ProtectedRange& range : merge_protected_ranges(plan_.protected_ranges)) {
      text.append(document_.substr(at, range.start - at)).append("[");
      text.append(document_.substr(range.start, range.end - range.start)).append(range.open_end ? ")" : "]");
      at = range.end;
    }
    return text.append(document_.substr(at));
  }

  // Each template comment's relation and neighbour, in source order.
  std::map<std::uint64_t, std::string> associations() const {
    // Indexed by the numeric relation, so the names must stay in the order of its values.
    // "pending" in a result means that no association step reached the comment.
    constexpr std::array<std::string_view, 11> kRelations = {
        "pending", "", "", "LeadingItem", "TrailingItem", "StandaloneItem", "LeadingAttribute", "TrailingAttribute",
        "StandaloneAttribute", "EndTag", "InsideAttribute"};
    std::map<std::uint64_t, std::string> found;
    for (const auto& [key, entry] : plan_.comments) {
      if (key.kind != CommentProjectionKind::Template) continue;
      std::string text = entry.content + " " + std::string(kRelations[entry.relation]);
      // Standalone comments have no neighbour, and their text ends after the relation.
      if (entry.neighbour) text += " " + std::string(document_.substr(entry.neighbour->start, entry.neighbour->end - entry.neighbour->start));
      // Keyed by start offset, so that iterating the map gives source order.
      found[key.start] = text;
    }
    return found;
  }

  // Mutable, so that a test can empty the inventory before the walk and provoke the mismatch
  // errors.
  CommentInventory& inventory() { return plan_.comments; }
  const Template& tree() const { return tree_; }

 private:
  // Walks one body that begins in the given state, and returns whether formatting is enabled at
  // its end, which the caller needs for the end tag.
  FormatResult<bool> body(std::span<const TemplateElement> items, ByteRange span, bool enabled) {
    const std::vector<BodyComment> comments = index_.body_template_comments(items, span);
    auto suppression = apply_body_suppression(items, 0, comments, span, enabled, plan_.protected_ranges);
    if (!suppression) return std::unexpected(suppression.error());
    // Blank text is left out, so a comment is attached to the nearest real item and not to the
    // white space beside it.
    const std::vector<ByteRange> spans = nonblank_element_spans(items, 0);
    if (auto associated = associate_body_comments(plan_.comments, document_, comments, spans, span); !associated) {
      return std::unexpected(associated.error());
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const auto* node = std::get_if<Node>(&items[i].payload);
      if (node == nullptr) continue;
      // Each element gets the state that held at its own position, so items before and after a
      // directive in the same body can differ.
      if (auto element = this->element(*node, suppression->item_enabled[i]); !element) return std::unexpected(element.error());
    }
    return suppression->enabled_at_end;
  }

  // Handles the tags first and the body after them, except for the suppression of the end tag,
  // which has to wait for the state in which the body ends.
  FormatResult<void> element(const Node& node, bool enabled) {
    const auto& start_tag = node.start_tag();
    if (auto attrs = apply_start_tag_suppression(start_tag, 0, enabled, plan_.protected_ranges); !attrs) {
      return std::unexpected(attrs.error());
    }
    if (auto associated = associate_start_tag_comments(plan_.comments, document_, start_tag, 0); !associated) return associated;
    if (auto associated = associate_attribute_comments(plan_.comments, start_tag, 0); !associated) return associated;
    const auto* end_tag = end_tag_of(node);
    // Without an end tag there is no body to walk, and no state to carry further.
    if (end_tag == nullptr) return {};
    if (auto associated = associate_end_tag_comments(plan_.comments, *end_tag, 0); !associated) return associated;
    // The body runs from the end of the start tag to the start of the end tag, so comments inside
    // either tag are not taken for body comments.
    auto state = body(node.body()->elements, {token_span(start_tag.token).end, token_span(end_tag->token).start}, enabled);
    if (!state) return std::unexpected(state.error());
    // For `<div>{# fmt: off #} a</div >` the state is still off here, so the blank inside the end
    // tag is protected too. The state goes no further, and a sibling after the div is formatted as
    // usual.
    return apply_end_tag_suppression(*end_tag, 0, *state, plan_.protected_ranges);
  }

  // The order of these members matters: they are initialised as declared, and index_ is built from
  // the comments of tree_.
  std::string_view document_;
  Template tree_;
  TemplateCommentIndex index_;
  EditPlan plan_;
};

struct ProtectionCase {
  std::string source;
  std::string expected;  // the source with its protected ranges bracketed
};

void PrintTo(const ProtectionCase& c, std::ostream* out) { *out << c.source; }

class Suppression : public ::testing::TestWithParam<ProtectionCase> {};

TEST_P(Suppression, ProtectsWhatTheDirectivesCover) {
  Walk walk(GetParam().source);
  const auto run = walk.run();
  ASSERT_TRUE(run) << testing::describe(run.error());
  EXPECT_EQ(walk.protected_text(), GetParam().expected);
}

// White space around the directive, even a no-break space, is ignored, but the words themselves
// must match exactly: two blanks after the colon or capital letters make an ordinary comment. The
// empty brackets between adjacent tags show places where no line break may be inserted.
INSTANTIATE_TEST_SUITE_P(
    Bodies, Suppression,
    ::testing::Values(
        // A disabled element is protected piecewise: its tag names and delimiters are not.
        ProtectionCase{"<div>\n{# fmt: off #}\n<p>keep   this</p><p>x</p>\n{# fmt: on #}\n<p>y</p></div>",
                       "<div>\n{# fmt: off #}[\n]<p[]>[keep   this]</p[]>[]<p[]>[x]</p[]>[\n]{# fmt: on #}\n<p>y</p></div>"},
        // Never closed: the rest of the body and the inside of its end tag; the sibling is free.
        ProtectionCase{"<div>{# fmt: off #} a {{ x }}</div >\n<p> b </p>", "<div>{# fmt: off #}[ a {{ x }}]</div[ ]>\n<p> b </p>"},
        ProtectionCase{"{# fmt: off #}<p a = 1>b</p>", "{# fmt: off #}[]<p[ a = 1]>[b]</p[]>[]"},
        // Directives are matched exactly: these are ordinary comments.
        ProtectionCase{"{# fmt:  off #}{# FMT: OFF #}{# fmt:off #}<p> </p>", "{# fmt:  off #}{# FMT: OFF #}{# fmt:off #}<p> </p>"},
        ProtectionCase{"{#\n\tfmt: off\u00a0#}<p> </p>", "{#\n\tfmt: off\u00a0#}[]<p[]>[ ]</p[]>[]"},
        // Other comments in a disabled region are protected; the directives never are.
        ProtectionCase{"{# fmt: off #} {# note #} {# fmt: on #} <p> </p>", "{# fmt: off #}[ {# note #} ]{# fmt: on #} <p> </p>"},
        // "fmt: on" in an inherited disabled body enables the rest of that body only.
        ProtectionCase{"{# fmt: off #}<div> a {# fmt: on #} <p> </p> </div> ",
                       "{# fmt: off #}[]<div[]>[ a ]{# fmt: on #} <p> </p> </div>[ ]"}));

// A skip protects one target with an open end, so a line break may still be added after it. Blank
// text and other comments before the target are passed over, but text with content is a target
// itself, leading blank included: "[ text)". Two skips in a row share one target. An off inside a
// start tag runs to its `fmt: on` or to the delimiter, and an off from a body can be closed inside
// the end tag.
INSTANTIATE_TEST_SUITE_P(
    Skip, Suppression,
    ::testing::Values(
        ProtectionCase{"<p>{# fmt: skip #} {{ x }} {{ y }}</p>", "<p>{# fmt: skip #} [{{ x }}) {{ y }}</p>"},
        ProtectionCase{"{# fmt: skip #}\n{# other #}\n<div  a></div>\n<p></p>", "{# fmt: skip #}\n{# other #}\n[<div  a></div>)\n<p></p>"},
        ProtectionCase{"<p>{# fmt: skip #}{# fmt: skip #} text</p>", "<p>{# fmt: skip #}{# fmt: skip #}[ text)</p>"},
        ProtectionCase{"<div {# fmt: skip #} a = \"1\" b></div>", "<div {# fmt: skip #} [a = \"1\") b></div>"},
        ProtectionCase{"<div a {# fmt: off #} b  c=\"1\" {# fmt: on #} d ></div>",
                       "<div a {# fmt: off #}[ b  c=\"1\" ]{# fmt: on #} d ></div>"},
        ProtectionCase{"<div a {# fmt: off #} b/>", "<div a {# fmt: off #}[ b]/>"},
        ProtectionCase{"<div>{# fmt: off #}</div {# fmt: on #} >", "<div>{# fmt: off #}[]</div[ ]{# fmt: on #} >"},
        // In a disabled tag, a template value's own text is left to its nested walk.
        ProtectionCase{"{# fmt: off #}<n-card n-title=\" <><b>x</b></> \"></n-card>",
                       "{# fmt: off #}[]<n-card[ n-title=\" <>]<b>x</b>[</> \"]>[]</n-card[]>[]"}));

struct RefusalCase {
  std::string source;
  std::string message;
  std::uint64_t directive_start;  // the range is the comment starting there
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.source; }

class SuppressionRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Every refusal is a suppression error at the directive that broke the rule.
TEST_P(SuppressionRefusal, NamesTheDirective) {
  Walk walk(GetParam().source);
  const auto run = walk.run();
  ASSERT_FALSE(run);
  const FormatError& error = run.error();
  EXPECT_EQ(error.kind, FormatErrorKind::Suppression);
  EXPECT_EQ(error.message, GetParam().message);
  // The search begins at the directive, so a second directive finds its own end: in the two-line
  // nested case it starts at 15 and ends at 29.
  const std::uint64_t end = GetParam().source.find("#}", GetParam().directive_start) + 2;
  EXPECT_EQ(error.range, (ByteRange{GetParam().directive_start, end}));
}

// One message covers both a second off in the same body and an off inside an element that is
// already disabled.
constexpr std::string_view kNested = "nested 'fmt: off' directives are not allowed in an inherited disabled scope";
constexpr std::string_view kUnmatchedOn = "'fmt: on' has no matching or inherited 'fmt: off' in this formatter scope";
constexpr std::string_view kSkipInBody = "'fmt: skip' must be followed by a node, expression, or rendered text";
constexpr std::string_view kSkipInStartTag = "'fmt: skip' inside a start tag must be followed by an attribute";
constexpr std::string_view kSkipInEndTag = "'fmt: skip' inside an end tag has no formatting target";

// Scopes end with their element: the off inside the div is over at `</div>`, so the `fmt: on` at
// 25 matches nothing. In the same way a skip looks for its target only within its own body, and a
// `<p>` after the closing tag does not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuppressionRefusal,
    ::testing::Values(RefusalCase{"<p></p>{# fmt: on #}", std::string(kUnmatchedOn), 7},
                      RefusalCase{"{# fmt: off #}\n{# fmt: off #}", std::string(kNested), 15},
                      RefusalCase{"{# fmt: off #}<div>{# fmt: off #}</div>", std::string(kNested), 19},
                      RefusalCase{"<div>{# fmt: off #}</div>{# fmt: on #}", std::string(kUnmatchedOn), 25},
                      RefusalCase{"<div>{# fmt: skip #}\n {# c #} </div><p></p>", std::string(kSkipInBody), 5},
                      RefusalCase{"<p></p>{# fmt: skip #}", std::string(kSkipInBody), 7},
                      RefusalCase{"<div a {# fmt: skip #}></div>", std::string(kSkipInStartTag), 7},
                      RefusalCase{"<div a {# fmt: skip #} {# c #} ></div>", std::string(kSkipInStartTag), 7},
                      RefusalCase{"<div></div {# fmt: skip #}>", std::string(kSkipInEndTag), 11},
                      RefusalCase{"<div></div {# fmt: on #}>", std::string(kUnmatchedOn), 11}));

struct AssociationCase {
  std::string source;
  // The neighbour is given as its source text: the whole item or attribute, or only the name for
  // an end tag. Standalone comments have none.
  std::vector<std::string> expected;  // per template comment in source order: content, relation, neighbour
};

void PrintTo(const AssociationCase& c, std::ostream* out) { *out << c.source; }

class CommentAssociation : public ::testing::TestWithParam<AssociationCase> {};

TEST_P(CommentAssociation, AttachesEveryTemplateComment) {
  Walk walk(GetParam().source);
  const auto run = walk.run();
  ASSERT_TRUE(run) << testing::describe(run.error());
  std::vector<std::string> found;
  for (const auto& [start, text] : walk.associations()) found.push_back(text);
  EXPECT_EQ(found, GetParam().expected);
}

// A comment on the line where an item ends trails that item, and one on the line just above an
// item leads it. Anything else is standalone, and attributes follow the same pattern within a
// start tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommentAssociation,
    ::testing::Values(
        AssociationCase{"<p>a</p> {# t #}\n{# s #}\n\n{# l #}\n<p>b</p>",
                        {"{# t #} TrailingItem <p>a</p>", "{# s #} StandaloneItem", "{# l #} LeadingItem <p>b</p>"}},
        // Trailing wins over leading; only the last comment before an item leads it.
        AssociationCase{"{{ x }}{# both #}{{ y }}", {"{# both #} TrailingItem {{ x }}"}},
        AssociationCase{"{# one #}\n{# two #}\n<p></p>", {"{# one #} StandaloneItem", "{# two #} LeadingItem <p></p>"}},
        AssociationCase{"<p>\n  {# alone #}\n</p>", {"{# alone #} StandaloneItem"}},
        // A text item holds its white space, so the comment is on the line where it ends.
        AssociationCase{"x\n {# after text #}", {"{# after text #} TrailingItem x\n "}},
        AssociationCase{"<div a {# t #}\n  {# s #}\n  {# l #} b></div>",
                        {"{# t #} TrailingAttribute a", "{# s #} StandaloneAttribute", "{# l #} LeadingAttribute b"}},
        AssociationCase{"<div {# only #}></div>", {"{# only #} StandaloneAttribute"}},
        AssociationCase{"<div></div {# e #}>", {"{# e #} EndTag div"}},
        AssociationCase{"<n-card n-title=\"<><b>{# in #}x</b></>\"></n-card>",
                        {"{# in #} InsideAttribute n-title=\"<><b>{# in #}x</b></>\""}}));

TEST(CommentAssociation, RefusesCommentsMissingFromTheInventory) {
  // One source for body comments and one for end tag comments, since each goes through a different
  // association call but must give the same error.
  for (const char* source : {"<p></p>{# c #}", "<div></div {# c #}>"}) {
    Walk walk(source);
    walk.inventory().clear();
    const auto run = walk.run();
    ASSERT_FALSE(run) << source;
    EXPECT_EQ(testing::describe(run.error()),
              "nelvo.format.invariant: formatter comment association did not match the parser inventory");
  }
  // A comment nested in an attribute value is looked up by another step, which has its own
  // message.
  Walk walk("<n-card n-title=\"<><b>{# in #}x</b></>\"></n-card>");
  walk.inventory().clear();
  const auto run = walk.run();
  ASSERT_FALSE(run);
  EXPECT_EQ(testing::describe(run.error()),
            "nelvo.format.invariant: formatter attribute comment did not match the parser inventory");
}

TEST(BodyTemplateComments, KeepsEachSpanOnceAndLeavesItemsTheirOwn) {
  const auto tree = testing::parse("{# a #}<p>{# inner #}</p>{# b #}");
  std::vector<template_tree::Comment> comments = tree.comments;
  comments.push_back(tree.comments.front());  // a comment recorded twice counts once
  // The base of 100 moves all positions: the 32 bytes of the source become 100 to 132, and the
  // comment at offset 25 is reported at 125.
  const TemplateCommentIndex index(comments, 100);
  const auto found = index.body_template_comments(tree.elements, {100, 132});
  std::vector<std::string> texts;
  for (const BodyComment& comment : found) texts.push_back(std::string(token_text(comment.comment->token)) + "@" + std::to_string(comment.span.start));
  EXPECT_EQ(texts, (std::vector<std::string>{"{# a #}@100", "{# b #}@125"}));
  EXPECT_TRUE(index.body_template_comments(tree.elements, {108, 124}).empty());  // inside <p>, but from its body's items
}

}  // namespace
}  // namespace template_formatter
