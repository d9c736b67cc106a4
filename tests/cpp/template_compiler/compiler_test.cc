/*
 * Checks the path from a template tree to the Python text of its body, along with the steps in
 * between. Small helpers build tokens and nodes by hand, so that source positions in the expected
 * output can be worked out, and the last test parses real sources instead. The trees go through
 * compile_template_ast, whose values are then printed as a list or as a whole function. Other
 * tests call single steps directly: gathering control-flow groups, removing duplicate names and
 * summarizing shared lists of reads.
 */
#include "template_compiler/compiler.h"

#include <gtest/gtest.h>

#include "template_compiler/compiler_steps.h"
#include "template_compiler/python_code_generation.h"
#include "template_parser/template_parser.h"

namespace template_compiler {

using template_parser::parse_template_source;
using template_tree::HtmlEndTag;
using template_tree::LineCol;

namespace {

Token token(std::string content, std::uint64_t start) {
  std::uint64_t end = start + content.size();
  return Token{std::move(content), start, end, LineCol{1, start + 1}};
}

TemplateElement text(std::string content, std::uint64_t start) { return {Text{token(std::move(content), start)}}; }

// A failure comes back as text that starts with "error: ", which cannot be taken for a body, since
// a printed list opens with a bracket.
std::string body_of(const Template& record) {
  auto values = compile_template_ast(record);
  if (!values) return "error: " + values.error().message;
  std::string out;
  emit_python_list(out, *values);
  return out;
}

// <p class="x">Hi {{name}}</p>
Template worked_example() {
  // The offsets are those of the source above and must stay in step with it: the start tag fills 0
  // to 13, the text 13 to 16, the expression 16 to 24, and the end tag starts at 24.
  HtmlAttr attr;
  attr.token = token("class=\"x\"", 3);
  attr.key = token("class", 3);
  attr.value = token("\"x\"", 9);
  attr.inner_value = token("x", 10);
  attr.quote_char = U'"';
  Expr expr{token("{{name}}", 16), token("name", 18), {token("name", 18)}, {}};
  Node::WithBody p;
  p.start_tag = HtmlStartTag{token("<p class=\"x\">", 0), token("p", 1), {attr}, false, {}};
  p.end_tag = HtmlEndTag{token("</p>", 24), token("p", 26), {}};
  p.body.elements = {text("Hi ", 13), TemplateElement{expr}};
  p.used_variables = {token("name", 18)};
  Template record;
  record.elements.push_back(TemplateElement{Node{std::move(p)}});
  return record;
}

TEST(Compiler, WorkedExample) {
  // The start tag and the text after it come out as one string, with the attribute's quotes
  // escaped. The expression breaks the run, so the end tag gets a string of its own. The pair (16,
  // 24,) is the span of the whole "{{name}}", not of the name inside it.
  EXPECT_EQ(
      python_generate_code(*compile_template_ast(worked_example())),
      "def generate_template():\n"
      "    body = [\"\"\"<p class=\\\"x\\\">Hi \"\"\", ExprNode(source, (16, 24,), \"\"\"name\"\"\", (\"name\",)), "
      "\"\"\"</p>\"\"\",]\n"
      "    return body\n");
}

// The end tag is put at 10 whatever the body holds, so positions do not follow a real source. For
// "n-card" the end tag is 9 bytes long and the node spans 0 to 19, which the deep-tree test
// expects in its output.
Node component(std::string name, std::vector<TemplateElement> body) {
  Node::WithBody node;
  node.start_tag.token = token("<" + name + ">", 0);
  node.start_tag.name = token(name, 1);
  node.end_tag.token = token("</" + name + ">", 10);
  node.body.elements = std::move(body);
  return Node{std::move(node)};
}

TEST(Compiler, DeepTreesCompileWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::vector<TemplateElement> elements{text("x", 0)};
  // Built from the inside out, moving the tree into each new level rather than copying it. Even
  // levels are "div" and odd ones "n-card", so the innermost wrapper is a div and the outermost,
  // level 99999, is a component.
  for (int level = 0; level < kDepth; ++level) {
    std::vector<TemplateElement> outer;
    outer.push_back(TemplateElement{component(level % 2 ? "n-card" : "div", std::move(elements))});
    elements = std::move(outer);
  }
  Template record;
  record.elements = std::move(elements);
  auto values = compile_template_ast(std::move(record));
  ASSERT_TRUE(values);
  std::string out;
  emit_python_list(out, *values);
  std::size_t components = 0;
  for (std::size_t at = out.find("ComponentNode("); at != std::string::npos; at = out.find("ComponentNode(", at + 1)) {
    ++components;
  }
  // Half of the levels are components. The divs only add their tags as strings to the list around
  // them, as the start of the output shows.
  EXPECT_EQ(components, static_cast<std::size_t>(kDepth / 2));
  EXPECT_TRUE(out.starts_with("[ComponentNode(source, (0, 19,), (), [\"\"\"<div>\"\"\", ComponentNode("));
  EXPECT_TRUE(out.ends_with("\"\"\"card\"\"\", False),]"));
}

TEST(Compiler, GroupsGuardTheirInvariants) {
  using template_compiler::collect_group_members;
  using template_compiler::compile_control_flow_group;
  using template_compiler::control_flow_group_of;
  const template_compiler::ControlFlowGroup& if_group = *control_flow_group_of("n-if");
  // Compared by address: the tags of one group lead to the same object. The lookup is exact, so
  // "n-If" finds no group and gives null.
  EXPECT_EQ(control_flow_group_of("n-else"), &if_group);
  EXPECT_EQ(control_flow_group_of("n-If"), nullptr);
  CompiledValues out;
  ValueTreeBuilder builder(out);
  template_compiler::ReadSummaries reads;
  // A group without nodes has to come back as an error value.
  auto empty = compile_control_flow_group({}, if_group, reads, builder);
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), (CompileError{CompileErrorKind::Value, "IfNode requires at least one node (n-if)"}));

  // Blank texts between members vanish; those after the last member are kept for after the call.
  std::vector<TemplateElement> elements;
  elements.push_back(TemplateElement{component("n-if", {})});
  elements.push_back(text(" \n", 0));
  elements.push_back(TemplateElement{component("n-else", {})});
  elements.push_back(text("\u3000", 0));
  elements.push_back(text("", 0));
  elements.push_back(text("x", 0));
  std::size_t index = 0;
  template_compiler::GroupMembers members = collect_group_members(elements, index, if_group);
  // The index is left on the last element taken, the empty text at 4, and not on the "x" at 5 that
  // ended the group. Going on from here means starting at index + 1.
  EXPECT_EQ(index, 4u);
  EXPECT_EQ(members.nodes.size(), 2u);
  // U+3000, the ideographic space, counts as blank, and so does an empty text. The " \n" between
  // the two members is absent from both results.
  EXPECT_EQ(members.trailing_white_space, (std::vector<std::string>{"\u3000", ""}));
}

TEST(Compiler, UniqueNormalizedNamesKeepTheFirstOccurrence) {
  // U+FF41 is the fullwidth form of "a" and normalizes to it, so the plain "a" after it is already
  // a duplicate. What is kept is the normalized name, at the place of its first occurrence.
  std::vector<Token> names{token("b", 0), token("\uff41", 1), token("a", 2), token("b", 3)};
  EXPECT_EQ(template_compiler::unique_normalized_names(names), (std::vector<std::string>{"b", "a"}));
  std::vector<const Token*> pointers{&names[0], &names[1], &names[2], &names[3]};
  EXPECT_EQ(template_compiler::unique_normalized_names(std::span<const Token* const>(pointers)), (std::vector<std::string>{"b", "a"}));
}

// Nested nodes share the parts of their lists of reads; what a part holds is the same whether
// read through the join or on its own, and a join reads its parts' summaries.
TEST(Compiler, ReadSummariesOfSharedParts) {
  // The starts in this list run from 10 to 39: four single tokens at 10 to 13, then twenty parts
  // of nine equal tokens each, one part for each start from 20 to 39.
  SharedList<Token> body(std::vector<Token>{token("b", 10), token("\uff41", 11), token("c", 12), token("a", 13)});
  for (int i = 0; i < 20; ++i) body.append(SharedList<Token>(std::vector<Token>(9, token("d", 20 + i))));
  SharedList<Token> element(std::vector<Token>{token("c", 1), token("x", 2)});
  element.append(body);
  SharedList<Token> outer(std::vector<Token>{token("y", 0)});
  outer.append(element);
  outer.append(SharedList<Token>(std::vector<Token>(9, token("\uff59", 100))));
  template_compiler::ReadSummaries reads;
  // Order follows the joined lists: "y" from the outer one, "c" and "x" from the element, then
  // what the body adds. The final part adds nothing, as U+FF59 normalizes to the "y" already seen.
  EXPECT_EQ(reads.unique_names(outer), (std::vector<std::string>{"y", "c", "x", "b", "a", "d"}));
  EXPECT_EQ(reads.unique_names(element), (std::vector<std::string>{"c", "x", "b", "a", "d"}));
  // The summary has to agree with a plain pass over the items.
  EXPECT_EQ(reads.unique_names(body), template_compiler::unique_normalized_names(body.items()));
  EXPECT_EQ(reads.unique_names(SharedList<Token>()), std::vector<std::string>());
  // Both ends of the range count: the element has a start at 1, and the body's last start, 39, is
  // found from 39 but not from 40. An empty list never holds one.
  EXPECT_TRUE(reads.may_hold_start_in(element, 0, 1));
  EXPECT_FALSE(reads.may_hold_start_in(body, 0, 9));
  EXPECT_TRUE(reads.may_hold_start_in(body, 39, 200));
  EXPECT_FALSE(reads.may_hold_start_in(body, 40, 200));
  EXPECT_FALSE(reads.may_hold_start_in(SharedList<Token>(), 0, 1000));
}

TEST(Compiler, ErrorKinds) {
  // The tag name itself allows children; the error depends on the literal value of "is", which
  // turns the element into a "br" while it still has a text inside.
  Node element = component("n-element", {text("x", 0)});
  HtmlAttr is;
  is.key = token("is", 0);
  is.value = token("\"br\"", 3);
  is.inner_value = token("br", 4);
  std::get<Node::WithBody>(element.variant()).start_tag.attrs.push_back(is);
  Template record;
  record.elements.push_back(TemplateElement{std::move(element)});
  auto values = compile_template_ast(record);
  ASSERT_FALSE(values);
  EXPECT_EQ(values.error(),
            (CompileError{CompileErrorKind::Syntax, "<n-element>: void element 'br' cannot have children"}));
}

// The compiler reads the tree in place, rewriting nodes (directives, a literal `is`) on copies
// of their fields: the record is left as it was and compiles the same again.
TEST(Compiler, CompilingLeavesTheRecordAsItWas) {
  // The sources cover loops and conditions with their continuations, a loop and a condition on one
  // tag, comments, slot data, and both dynamic tags.
  for (const char* source : {
           "<ul class=\"a\"><li n-for=\"x in xs\" n-title=\"x.t\" #n-key=\"x.id\">{{ x }}</li>"
           "<li n-empty>-</li></ul><p n-if=\"y\" n-for=\"z in y\">{{ z }}</p>",
           "<div n-if=\"a\"><p>{{ b }}</p></div><div n-else>{# c #}<n-card n-x=\"d\">{{ e }}</n-card></div>",
           "<n-card #n-ignore><n-fill name=\"f\" data=\"{a as b}\">{{ b }} {{ g }}</n-fill></n-card>",
           "<n-element is=\"section\" class=\"c\">{{ h }}</n-element><n-element n-is=\"t\">{{ i }}</n-element>",
           "<n-component is=\"Box\" n-y=\"j\"><n-slot name=\"s\">{{ k }}</n-slot></n-component>",
       }) {
    auto parsed = parse_template_source(source, std::nullopt, nullptr);
    ASSERT_TRUE(parsed) << source;
    // Copied before anything is compiled, to have the earlier state to compare with.
    const Template before = *parsed;
    const std::string first = body_of(*parsed);
    EXPECT_EQ(*parsed, before) << source;
    EXPECT_EQ(body_of(*parsed), first) << source;
  }
}

}  // namespace
}  // namespace template_compiler
