/*
 * Checks how tag names map to layout classes and control kinds, and how classify_layout gives each
 * item in a list its leading and trailing edge. The name tests call the lookup functions directly,
 * one of them against a plain scan of the block name table. The layout tests parse a source,
 * classify either its top level or the body of its one element, and compare the result as a short
 * string built by describe. Parsed items come back in source order, one entry each, white space
 * between tags included.
 */
#include "template_formatter/layout_classes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "template_formatter/tree_access.h"
#include "test_support.h"
#include "unicode/ascii.h"

namespace template_formatter {
namespace {

using template_tree::Node;

// Plain HTML names match in any case, so "DIV" is a block and "PrE" is verbatim, while names
// starting with "n-" match only in lower case: "n-if" is a block but "N-IF" falls back to inline.
// An unknown or empty name is inline too.
TEST(ElementClass, ByTagName) {
  const std::vector<std::pair<std::string_view, ElementClass>> cases = {
      {"DIV", ElementClass::Block},          {"PrE", ElementClass::Verbatim},      {"n-if", ElementClass::Block},
      {"N-IF", ElementClass::Inline},        {"n-fill", ElementClass::Block},      {"n-raw", ElementClass::Verbatim},
      {"N-raw", ElementClass::Inline},       {"textarea", ElementClass::Verbatim}, {"Script", ElementClass::Verbatim},
      {"style", ElementClass::Verbatim},     {"select", ElementClass::Block},      {"OptGroup", ElementClass::Block},
      {"option", ElementClass::Inline},      {"n-slot", ElementClass::Inline},     {"n-Card", ElementClass::Inline},
      {"span", ElementClass::Inline},        {"h6", ElementClass::Block},          {"figcaption", ElementClass::Block},
      {"blockquotes", ElementClass::Inline}, {"", ElementClass::Inline},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(element_class(name), expected) << name;
}

// Against the table read one name at a time: every name, in upper case, and the near misses
// made by adding or dropping a byte.
TEST(ElementClass, BlockNamesInAnyCaseAndNothingNearThem) {
  // The reference answer: a linear scan that compares whole names without regard to ASCII case.
  // The lookup under test has to agree with it on every name collected below.
  const auto in_table = [](std::string_view name) {
    return std::ranges::any_of(kBlockElementNames, [&](std::string_view block) {
      return unicode::equals_ascii_case_insensitive(name, block);
    });
  };
  // The two names with a zero byte need an explicit length, since a string built from the bare
  // literal would stop at the zero; "div\0" would then just be "div" and no longer a near miss.
  std::vector<std::string> names = {"h7", "", std::string("di\0v", 4), std::string("div\0", 4), "\xc3\xa9", "blockquotf"};
  for (std::string_view name : kBlockElementNames) {
    std::string upper(name);
    // Subtracting 32 only within a to z leaves digits alone, so "h6" becomes "H6".
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    // Table names must not be empty here: substr(1) throws on an empty view. The expected value
    // comes from in_table and not from a fixed false, so a shortened name that happens to be in
    // the table itself is still judged correctly.
    names.insert(names.end(), {std::string(name), upper, std::string(name) + "x", std::string(name.substr(1)),
                               std::string(name.substr(0, name.size() - 1))});
  }
  for (const std::string& name : names) EXPECT_EQ(is_block_element_name(name), in_table(name)) << name;
  EXPECT_TRUE(is_block_element_name("BlockQuote"));
}

TEST(ControlKind, IsCaseSensitive) {
  EXPECT_EQ(control_kind("n-if"), ControlKind::If);
  EXPECT_EQ(control_kind("n-elif"), ControlKind::Elif);
  EXPECT_EQ(control_kind("n-else"), ControlKind::Else);
  EXPECT_EQ(control_kind("n-for"), ControlKind::For);
  EXPECT_EQ(control_kind("n-empty"), ControlKind::Empty);
  EXPECT_EQ(control_kind("n-For"), ControlKind::None);
  // Being a block element is not enough: n-fill has the block class, yet no control kind.
  EXPECT_EQ(control_kind("n-fill"), ControlKind::None);
}

// Each layout as its edges ("B" block, "I" inline, "T" transparent, "b" bare), prefixed by
// its control kind when it has one and by "*" when the item is a control tag.
std::string describe(const std::vector<ItemLayout>& layouts) {
  // Both tables are indexed by the numeric value of an enum, so their entries must stay in the
  // order of the enumerators. Reordering either enum would change the strings without a compile
  // error.
  constexpr std::string_view kEdges = "BIbT";
  constexpr std::array<std::string_view, 6> kControls = {"if:", "elif:", "else:", "for:", "empty:", ""};
  std::string text;
  for (const ItemLayout& layout : layouts) {
    if (!text.empty()) text += ' ';
    // The star separates the two ways to write a condition: a block `<n-if>` tag reads "*if:BB",
    // while `<div n-if>` reads "if:BB".
    text += layout.is_control ? "*" : "";
    text += kControls[static_cast<std::size_t>(layout.control)];
    text += kEdges[static_cast<std::size_t>(layout.leading)];
    text += kEdges[static_cast<std::size_t>(layout.trailing)];
  }
  return text;
}

struct ClassifyCase {
  std::string source;
  bool in_body;  // classify the body of the source's only element, not the source's top level
  std::string expected;
};

// GoogleTest finds this by argument lookup and uses it to show the source when a case fails.
void PrintTo(const ClassifyCase& c, std::ostream* out) { *out << c.source; }

class ClassifyLayout : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyLayout, GivesEveryItemItsEdges) {
  const auto tree = testing::parse(GetParam().source);
  if (!GetParam().in_body) {
    EXPECT_EQ(describe(classify_layout(tree.elements, std::nullopt)), GetParam().expected);
    return;
  }
  // Body cases need exactly one top-level element, because element 0 is read as a node right after
  // this.
  ASSERT_EQ(tree.elements.size(), 1u);
  const Node& node = std::get<Node>(tree.elements[0].payload);
  // The element's own name goes in as the parent, since the class of some children depends on it,
  // as the option cases show.
  EXPECT_EQ(describe(classify_layout(node.body()->elements, node.name())), GetParam().expected);
}

// Blank text and markup comments are "TB", but text with any visible character is inline even when
// it starts with a space, so " text" gives "II". The verbatim class does not settle the edges:
// textarea and n-raw are inline, pre and script are blocks. A doctype is a block at the top level
// and inline inside a div.
INSTANTIATE_TEST_SUITE_P(
    Items, ClassifyLayout,
    ::testing::Values(
        ClassifyCase{"<div></div> <span></span> {{ x }} text", false, "BB TB II TB II II"},
        ClassifyCase{"<p></p>\n<!-- note --><P></P>", false, "BB TB TB BB"},
        ClassifyCase{"<!DOCTYPE html>\n<html></html>", false, "BB TB BB"},
        ClassifyCase{"<div><!DOCTYPE html><p></p></div>", true, "II BB"},
        ClassifyCase{"<?xml version=\"1.0\"?>", false, "BB"},
        ClassifyCase{"<textarea></textarea><n-raw></n-raw><pre></pre><script></script>", false, "II II BB BB"}));

// An option or optgroup is a block only inside a select or optgroup, matched in any case. Under a
// div or at the top level it is inline, although optgroup has the block class by name.
INSTANTIATE_TEST_SUITE_P(
    Options, ClassifyLayout,
    ::testing::Values(ClassifyCase{"<select><option></option><optgroup></optgroup></select>", true, "BB BB"},
                      ClassifyCase{"<SELECT><Option></Option><OPTGROUP></OPTGROUP></SELECT>", true, "BB BB"},
                      ClassifyCase{"<optgroup><option></option></optgroup>", true, "BB"},
                      ClassifyCase{"<div><option></option><optgroup></optgroup></div>", true, "II II"},
                      ClassifyCase{"<option></option>", false, "II"}));

// An n-if chain is complete only with an n-else, and an n-for only with an n-empty; blank text
// between the tags does not break a chain and keeps its own "TB". One inline branch turns the
// whole chain inline: with "x" in the n-elif, all three tags read "II".
INSTANTIATE_TEST_SUITE_P(
    ControlFlow, ClassifyLayout,
    ::testing::Values(
        // A chain counts as a block only when complete and block at every edge.
        ClassifyCase{"<n-if cond=\"a\"><div></div></n-if>", false, "*if:II"},
        ClassifyCase{"<n-if cond=\"a\"><div></div></n-if>\n<n-else> <p></p> </n-else>", false, "*if:BB TB *else:BB"},
        ClassifyCase{"<n-if cond=\"a\"><div></div></n-if><n-elif cond=\"b\"><p></p></n-elif><n-else><p></p></n-else>",
                     false, "*if:BB *elif:BB *else:BB"},
        ClassifyCase{"<n-if cond=\"a\"><div></div></n-if><n-elif cond=\"b\">x</n-elif><n-else><p></p></n-else>", false,
                     "*if:II *elif:II *else:II"},
        ClassifyCase{"<n-if cond=\"a\"><div></div></n-if><n-elif cond=\"b\"><p></p></n-elif>", false, "*if:II *elif:II"},
        ClassifyCase{"<n-for each=\"x in xs\"><li></li></n-for>\n<n-empty><li></li></n-empty>", false,
                     "*for:BB TB *empty:BB"},
        ClassifyCase{"<n-for each=\"x in xs\"><li></li></n-for>", false, "*for:II"},
        // An empty control body has a transparent start, so its chain is inline.
        ClassifyCase{"<n-if cond=\"a\"></n-if><n-else><p></p></n-else>", false, "*if:II *else:II"},
        ClassifyCase{"<n-if cond=\"a\"/><n-else/>", false, "*if:II *else:II"},
        // Control attributes.
        ClassifyCase{"<div n-if=\"a\"></div>\n<div n-else></div>", false, "if:BB TB else:BB"},
        ClassifyCase{"<div n-if=\"a\"></div>", false, "if:II"},
        ClassifyCase{"<li n-for=\"x in xs\"></li>", false, "for:II"},
        ClassifyCase{"<div n-for=\"x in xs\" n-if=\"a\"></div><div n-else></div>", false, "if:II else:II"},
        ClassifyCase{"<n-card><n-fill name=\"a\"></n-fill></n-card>", true, "II"},
        // Control tags nested in control bodies take their edges from their own chains.
        ClassifyCase{"<n-for each=\"x in xs\"><n-if cond=\"x\"><p></p></n-if><n-else><p></p></n-else></n-for>"
                     "<n-empty><p></p></n-empty>",
                     false, "*for:BB *empty:BB"},
        ClassifyCase{"<n-for each=\"x in xs\"><n-if cond=\"x\"><p></p></n-if></n-for><n-empty><p></p></n-empty>", false,
                     "*for:II *empty:II"}));

// Each n-if body holds the next n-if and its n-else, down to one `<p>`. The two top-level items
// are blocks only if every one of the 500 chains below them was resolved as a block, so an error
// at any depth shows at the top.
TEST(ClassifyLayout, WalksDeepControlNestingWithoutRecursion) {
  std::string source;
  for (int i = 0; i < 500; ++i) source += "<n-if cond=\"a\">";
  source += "<p></p>";
  for (int i = 0; i < 500; ++i) source += "</n-if><n-else><p></p></n-else>";
  const auto tree = testing::parse(source);
  EXPECT_EQ(describe(classify_layout(tree.elements, std::nullopt)), "*if:BB *else:BB");
}

}  // namespace
}  // namespace template_formatter
