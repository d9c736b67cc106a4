/*
 * Checks which JavaScript property keys and member accesses have a fixed name, and that the rest
 * give nullopt. A helper parses a snippet, finds a node of the wanted kind and asks for its name
 * through one of two lookups, chosen by a flag. The tests compare the answer byte for byte.
 */
#include "javascript_syntax/static_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "javascript_syntax/module_analysis.h"

namespace {

// The static name of the first node of `kind` in `text`.
std::optional<std::string> first_name(std::string_view text, javascript_syntax::NodeKind kind, bool member = false) {
  auto module = javascript_syntax::parse_module(text);
  EXPECT_TRUE(module.errors().empty()) << text;
  const auto& tree = module.tree();
  // Nodes are tried in index order, so a snippet should hold one node of the wanted kind or have
  // the wanted one first.
  for (std::uint32_t index = 0; index < tree.nodes.size(); ++index) {
    if (tree[index].kind != kind) continue;
    return member ? javascript_syntax::static_member_name(tree, text, index)
                  : javascript_syntax::static_key_name(tree, text, index);
  }
  return std::nullopt;
}

TEST(StaticNames, KeysAndMembers) {
  using Kind = javascript_syntax::NodeKind;
  EXPECT_EQ(first_name("({ init: 1 })", Kind::identifier_name), "init");
  EXPECT_EQ(first_name("({ \\u0069nit: 1 })", Kind::identifier_name), "init");
  EXPECT_EQ(first_name("({ 'in\\x69t': 1 })", Kind::string_literal), "init");
  EXPECT_EQ(first_name("({ ['init']: 1 })", Kind::computed_key), "init");
  EXPECT_EQ(first_name("({ [`init`]: 1 })", Kind::computed_key), "init");
  EXPECT_EQ(first_name("({ [`${a}`]: 1 })", Kind::computed_key), std::nullopt);
  EXPECT_EQ(first_name("({ [k]: 1 })", Kind::computed_key), std::nullopt);
  EXPECT_EQ(first_name("a.b", Kind::member_expression, true), "b");
  EXPECT_EQ(first_name("a['b c']", Kind::computed_member_expression, true), "b c");
  EXPECT_EQ(first_name("a[1]", Kind::computed_member_expression, true), std::nullopt);
}

TEST(StaticNames, CookedValues) {
  using Kind = javascript_syntax::NodeKind;
  EXPECT_EQ(first_name("x['a\\n\\t\\u{1F600}\\uD83D\\uDE00\\\nb']", Kind::computed_member_expression, true),
            "a\n\t\xF0\x9F\x98\x80\xF0\x9F\x98\x80" "b");
  // A lone surrogate is carried as WTF-8.
  EXPECT_EQ(first_name("x['\\uD800']", Kind::computed_member_expression, true), "\xED\xA0\x80");
  // CR LF and a lone CR each count as one LF in a template's cooked text.
  EXPECT_EQ(first_name("x[`a\r\nb\rc`]", Kind::computed_member_expression, true), "a\nb\nc");
}

}  // namespace
