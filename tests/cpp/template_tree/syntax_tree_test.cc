/*
 * Checks that syntax trees behave as plain values: they print in a fixed debug form, compare by
 * all their fields and copy independently, although nodes keep their fields on the heap and copies
 * share them until one is written through. The helpers build small tokens, tags and nested
 * elements by hand, without a parser. Access through a non-const variant() is what gives a node
 * its own fields before a write. Trees of 100000 levels show that copying, comparing, printing and
 * destroying do not recurse once per level.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "template_tree/debug_form.h"
#include "template_tree/syntax_tree.h"

namespace template_tree {
namespace {

// The line is fixed at 1 and the column is not worked out from `start`, so a test that cares about
// it must pass it.
Token token_at(std::string content, std::uint64_t start, std::uint64_t column = 1) {
  const std::uint64_t end = start + content.size();
  return Token{std::move(content), start, end, LineCol{1, column}};
}

// The name follows the `<`, hence offset 1 and column 2.
HtmlStartTag start_tag(const std::string& name) {
  return HtmlStartTag{token_at("<" + name + ">", 0), token_at(name, 1, 2), {}, false, {}};
}

// The end tag has the fixed offset 9 whatever the body holds, and its name starts at 11, after
// `</`. The offsets need not fit a real source, since these tests only print and compare them.
TemplateElement node_with_body(const std::string& name, Template body) {
  return TemplateElement{Node{Node::WithBody{start_tag(name), HtmlEndTag{token_at("</" + name + ">", 9), token_at(name, 11), {}},
                                             std::move(body), {}, {}, {}, false}}};
}

TemplateElement text_element(std::string content) { return TemplateElement{Text{token_at(std::move(content), 0)}}; }

// <div>...<div>text</div>...</div>, `depth` nodes deep.
Template nested(std::size_t depth) {
  // Built from the innermost template outwards in a loop, so making a tree of any depth needs no
  // recursion. Depth 0 is the bare leaf text.
  Template tree({text_element("leaf")}, {}, {}, {});
  for (std::size_t i = 0; i < depth; ++i) {
    std::vector<TemplateElement> elements;
    // The tree is moved into the new element and then replaced. A braced list of elements would
    // copy instead, since the items of an initializer list are const.
    elements.push_back(node_with_body("div", std::move(tree)));
    tree = Template(std::move(elements), {}, {}, {});
  }
  return tree;
}

TEST(SyntaxTree, EmptyTemplatePrintsAndEqualsEveryEmptyTemplate) {
  EXPECT_EQ(debug_form(Template()), "Template { elements: [], comments: [], used_variables: [], slots: [] }");
  EXPECT_EQ(Template(), Template({}, {}, {}, {}));
}

TEST(SyntaxTree, TokenDebugFormEscapesText) {
  EXPECT_EQ(debug_form(token_at("", 3)), "Token { content: \"\", start_index: 3, end_index: 3, line_col: (1, 1) }");
  // A quote, a backslash, LF, tab, an apostrophe, e + combining acute, and a Greek letter.
  const Token mixed{"\"\\\n\t'e\xCC\x81\xCE\xB6", 0, 10, {2, 7}};
  // The combining accent is written as an escape while the Greek letter stays as it is, and the
  // apostrophe is not escaped inside a string. The end index 10 counts bytes: six single ones and
  // two letters of two bytes each.
  EXPECT_EQ(debug_form(mixed),
            "Token { content: \"\\\"\\\\\\n\\t'e\\u{301}\xCE\xB6\", start_index: 0, end_index: 10, line_col: (2, 7) }");
}

TEST(SyntaxTree, CharsOptionalsAndKindsPrintAsTheDebugForm) {
  // Inside a quoted character the rule is turned around from strings: the apostrophe is escaped
  // and the double quote is not.
  EXPECT_EQ(debug_form(std::optional<char32_t>(U'\'')), "Some('\\'')");
  EXPECT_EQ(debug_form(std::optional<char32_t>(U'"')), "Some('\"')");
  EXPECT_EQ(debug_form(std::optional<char32_t>()), "None");
  // A surrogate is no character and has no UTF-8 form, so it must be printed as an escape.
  EXPECT_EQ(debug_form(char32_t{0xD800}), "'\\u{d800}'");
  EXPECT_EQ(debug_form(HtmlAttrKind::Meta), "Meta");
  EXPECT_EQ(debug_form(std::optional<bool>(true)), "Some(true)");
  // An attribute without a value must print None for the missing fields, which keeps it apart from
  // one with an empty value.
  const HtmlAttr boolean{token_at("disabled", 5), token_at("disabled", 5), {}, {}, {}, HtmlAttrKind::Static, {}, {}, {}};
  const std::string printed = debug_form(boolean);
  EXPECT_NE(printed.find("value: None, inner_value: None, quote_char: None, kind: Static"), std::string::npos)
      << printed;
}

TEST(SyntaxTree, ElementsAndNodesPrintTheirVariantNames) {
  std::vector<TemplateElement> elements;
  elements.push_back(node_with_body("p", Template({text_element("x")}, {}, {}, {})));
  elements.push_back(TemplateElement{Expr{token_at("{{ a }}", 0), token_at(" a ", 2), {token_at("a", 3)}, {}}});
  const std::string printed = debug_form(Template(std::move(elements), {}, {token_at("a", 3)}, {}));
  // A result of 0 from find means that the text begins with this form; the later searches accept
  // any place in it.
  EXPECT_EQ(printed.find("Template { elements: [Node(WithBody { start_tag: HtmlStartTag { token: "), 0u) << printed;
  EXPECT_NE(printed.find("body: Template { elements: [Text(Text { token: Token { content: \"x\", start_index: 0, "
                         "end_index: 1, line_col: (1, 1) } })], comments: [], used_variables: [], slots: [] }, "
                         "used_variables: [], introduced_variables: [], comments: [], contains_fills: false }), "
                         "Expr(Expr { token: "),
            std::string::npos)
      << printed;
  EXPECT_NE(printed.find("comments: [] })], comments: [], used_variables: [Token { content: \"a\""), std::string::npos) << printed;

  const Node self_closing{Node::SelfClosing{start_tag("img"), {}, {}, {}, true}};
  EXPECT_EQ(debug_form(self_closing).find("SelfClosing { start_tag: "), 0u);
  EXPECT_EQ(self_closing.name(), "img");
}

TEST(SyntaxTree, NestedPrintingMatchesTheRecursiveDefinition) {
  // The element printer suspends lists at nodes with bodies; a node printed on its own
  // recurses through its body. Both must agree.
  const Template tree = nested(3);
  // Each level of the nested tree has one element, so the printed list must be this node in
  // brackets and nothing more.
  const auto& node = std::get<Node>(tree.elements[0].payload);
  EXPECT_EQ(debug_form(tree.elements), "[Node(" + debug_form(node) + ")]");
  EXPECT_EQ(debug_form(tree),
            "Template { elements: " + debug_form(tree.elements) + ", comments: [], used_variables: [], slots: [] }");
}

TEST(SyntaxTree, EqualityComparesEveryFieldAndVariant) {
  const Comment a{token_at("{# x #}", 0), token_at(" x ", 2)};
  Comment moved = a;
  // Changes the column alone, from 1 to 4; the content and the offsets are the same, so the
  // inequality rests on the column.
  moved.token = Token(a.token.content, a.token.start_index(), a.token.end_index(), {a.token.line_col().line, 4});
  EXPECT_NE(a, moved);

  // Both nodes have the same start tag and empty lists, so what must tell them apart is the
  // variant.
  const Node with_body{Node::WithBody{start_tag("img"), HtmlEndTag{}, Template(), {}, {}, {}, false}};
  const Node self_closing{Node::SelfClosing{start_tag("img"), {}, {}, {}, false}};
  EXPECT_NE(with_body, self_closing);

  Template left = nested(4);
  Template right = nested(4);
  EXPECT_EQ(left, right);
  // Walks down to the template that holds the leaf text, where the first element is no longer a
  // node. The change is made there, at the bottom, so a comparison that stops early would miss it.
  Template* innermost = &right;
  while (!innermost->elements.empty() && std::holds_alternative<Node>(innermost->elements[0].payload)) {
    innermost = &std::get<Node::WithBody>(std::get<Node>(innermost->elements[0].payload).variant()).body;
  }
  innermost->comments.edit().push_back(a);
  EXPECT_NE(left, right);
}

// Writes into the body of the outermost node of the copy, then assigns the original over it. The
// assignment must replace the changed fields, or the last comparison fails.
TEST(SyntaxTree, CopiesAreDeepAndIndependent) {
  const Template original = nested(3);
  Template copy = original;
  EXPECT_EQ(copy, original);
  auto& body = std::get<Node::WithBody>(std::get<Node>(copy.elements[0].payload).variant()).body;
  body.used_variables.edit().push_back(token_at("y", 0));
  EXPECT_NE(copy, original);
  copy = original;
  EXPECT_EQ(copy, original);
}

TEST(SyntaxTree, NodesAreValuesThoughTheirFieldsLiveOnTheHeap) {
  const Node original{Node::WithBody{start_tag("p"), HtmlEndTag{}, nested(2), {}, {}, {}, false}};
  Node copy = original;
  EXPECT_EQ(copy, original);
  std::get<Node::WithBody>(copy.variant()).body.used_variables.edit().push_back(token_at("x", 0));
  EXPECT_NE(copy, original);
  copy = original;
  EXPECT_EQ(copy, original);

  // A template still holding a node that was moved out of it is copied, compared and
  // destroyed without reaching into that node.
  Template tree = nested(3);
  // Moving the payload lets the node be moved out of the variant, which still holds a Node
  // afterwards, but one without fields. Copying and comparing must check for that state before
  // they read a field.
  const Node taken = std::get<Node>(std::move(tree.elements[0].payload));
  EXPECT_TRUE(std::get<Node>(tree.elements[0].payload).valueless_after_move());
  EXPECT_FALSE(taken.valueless_after_move());
  const Template tree_copy = tree;
  EXPECT_EQ(tree_copy, tree);
  EXPECT_NE(tree_copy, nested(3));
}

// The accessors must give the same fields for both variants, so that callers need not ask which
// one they hold. The body is the exception: a self-closing node returns null for it.
TEST(SyntaxTree, NodeFieldsReadTheSameFromEitherVariant) {
  const std::vector<Token> used{token_at("a", 0)};
  const std::vector<Token> introduced{token_at("b", 2)};
  const std::vector<Comment> comments{Comment{token_at("{# c #}", 4), token_at(" c ", 6)}};
  Node with_body{Node::WithBody{start_tag("p"), HtmlEndTag{}, nested(1), used, introduced, comments, true}};
  const Node self_closing{Node::SelfClosing{start_tag("br"), used, introduced, comments, false}};

  ASSERT_NE(std::as_const(with_body).body(), nullptr);
  EXPECT_EQ(*std::as_const(with_body).body(), nested(1));
  EXPECT_EQ(self_closing.body(), nullptr);
  // as_const gives both addresses the type `const Node*`, which the braced list needs, and selects
  // the reading accessors.
  for (const Node* node : {&std::as_const(with_body), &self_closing}) {
    EXPECT_EQ(node->used_variables(), used);
    EXPECT_EQ(node->introduced_variables(), introduced);
    EXPECT_EQ(node->comments(), comments);
  }
  EXPECT_TRUE(with_body.contains_fills());
  EXPECT_FALSE(self_closing.contains_fills());

  // The writable fields are the node's own.
  with_body.start_tag().name.content = "div";
  // The variables read are a shared list and are written through edit(), while the introduced ones
  // are a plain vector changed directly. That vector then holds b and d, hence the size 2 below.
  with_body.used_variables().edit().clear();
  with_body.introduced_variables().push_back(token_at("d", 8));
  EXPECT_EQ(with_body.name(), "div");
  EXPECT_TRUE(std::get<Node::WithBody>(with_body.variant()).used_variables.empty());
  EXPECT_EQ(std::get<Node::WithBody>(with_body.variant()).introduced_variables.size(), 2u);
}

// The pattern must act as an optional value: a change to the copy's pattern leaves the original
// without a rest, and a copy whose pattern is cleared differs from one that has it.
TEST(SyntaxTree, AFillDataPatternIsCopiedComparedAndPrintedAsAnOptional) {
  HtmlAttr attr{token_at("data=\"x\"", 0), token_at("data", 0), {}, {}, {}, HtmlAttrKind::Static, {}, {}, {}};
  EXPECT_NE(debug_form(attr).find("fill_data_pattern: None }"), std::string::npos) << debug_form(attr);
  attr.fill_data_pattern = FillDataPattern{token_at("x", 6), token_at("x", 6), {}, std::nullopt};
  HtmlAttr copy = attr;
  EXPECT_EQ(copy, attr);
  EXPECT_NE(debug_form(copy).find("fill_data_pattern: Some(FillDataPattern { token: "), std::string::npos)
      << debug_form(copy);
  copy.fill_data_pattern->rest = token_at("rest", 9);
  EXPECT_NE(copy, attr);
  EXPECT_FALSE(attr.fill_data_pattern->rest.has_value());
  copy.fill_data_pattern = std::nullopt;
  EXPECT_NE(copy, attr);
  HtmlAttr moved = std::move(attr);
  EXPECT_TRUE(moved.fill_data_pattern.has_value());
}

// Runs each operation on a tree whose depth would overflow the stack if a level cost one nested
// call.
TEST(SyntaxTree, DeepTreesDoNotExhaustTheStack) {
  constexpr std::size_t depth = 100'000;
  Template tree = nested(depth);
  Template copy = tree;
  EXPECT_EQ(copy, tree);
  const std::string printed = debug_form(copy);
  EXPECT_EQ(printed, "Template { elements: [Node(" + debug_form(std::get<Node>(tree.elements[0].payload)) +
                         ")], comments: [], used_variables: [], slots: [] }");
  // Adds a slot to the outermost template alone; the nodes below are still equal on both sides.
  copy.slots.edit().push_back(StaticNamedSlot{token_at("default", 0), std::nullopt});
  EXPECT_NE(copy, tree);
  // Destroyed through a node, a moved-to template and an assignment.
  Node node = std::get<Node>(std::move(tree.elements[0].payload));
  tree = Template();
  Template moved = std::move(copy);
  moved = Template();
}

TEST(SyntaxTree, CopiesShareNodesUntilOneIsWrittenThrough) {
  constexpr std::size_t depth = 100'000;
  // Held by a pointer so that the copy can be destroyed at a chosen moment, before the tree it
  // shares nodes with.
  auto copy = std::make_unique<Template>(nested(depth));
  const Template tree = *copy;
  // Writing a thousand levels down copies the nodes on the way, and only those.
  Template* inner = copy.get();
  for (int level = 0; level < 1000; ++level) {
    // Each non-const variant() on the way gives the copy its own node before the walk goes deeper.
    // Without that, the write at level 1000 would land in a node that `tree` holds too.
    inner = &std::get<Node::WithBody>(std::get<Node>(inner->elements[0].payload).variant()).body;
  }
  inner->used_variables.edit().push_back(token_at("x", 0));
  EXPECT_NE(*copy, tree);
  // Compares with a freshly built tree, which shares no nodes with this one, so a write that
  // leaked into shared nodes could not go unnoticed.
  EXPECT_EQ(tree, nested(depth));
  // The copy goes first; the tree still holds everything below the written level.
  copy.reset();
  EXPECT_EQ(tree, nested(depth));
}

}  // namespace
}  // namespace template_tree
