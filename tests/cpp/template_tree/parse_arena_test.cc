#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "template_tree/parse_arena.h"
#include "template_tree/syntax_tree.h"

namespace template_tree {
namespace {

Token token(std::string content, std::uint64_t start) {
  const std::uint64_t end = start + content.size();
  return Token{std::move(content), start, end, LineCol{1, start + 1}};
}

// A `<name>` element with one text in its body, its fields cut from `arena`.
Node arena_node(ParseArena& arena, const std::string& name) {
  Template body({TemplateElement{Text{token("inside", 5)}}}, {}, {token("x", 6)}, {});
  return Node(std::in_place_type<Node::WithBody>, arena,
              HtmlStartTag{token("<" + name + ">", 0), token(name, 1), {}, false, {}},
              HtmlEndTag{token("</" + name + ">", 11), token(name, 13), {}}, std::move(body),
              SharedList<Token>{token("x", 6)}, std::vector<Token>{}, SharedList<Comment>{}, false);
}

TEST(ParseArena, NodesOutliveTheHandleThatMadeTheirArena) {
  std::optional<Node> kept;
  std::optional<Node> copy_in_another_tree;
  {
    ArenaHandle arena(0);
    kept.emplace(arena_node(*arena, "div"));
    const Node other = arena_node(*arena, "p");
    copy_in_another_tree.emplace(other);
  }
  // The handle and one of the nodes are gone; what was kept still reads whole.
  EXPECT_EQ(kept->name(), "div");
  EXPECT_EQ(copy_in_another_tree->name(), "p");
  ASSERT_NE(kept->body(), nullptr);
  EXPECT_EQ(kept->body()->used_variables.front().content, "x");
  kept.reset();
  EXPECT_EQ(std::get<Text>(copy_in_another_tree->body()->elements.front().payload).token.content, "inside");
}

TEST(ParseArena, WritingThroughACopyLeavesTheArenaNodeAsItWas) {
  ArenaHandle arena(0);
  const Node original = arena_node(*arena, "div");
  Node copy = original;
  std::get<Node::WithBody>(copy.variant()).start_tag.name = token("span", 1);
  EXPECT_EQ(original.name(), "div");
  EXPECT_EQ(copy.name(), "span");
  EXPECT_FALSE(copy.shares_fields_with(original));
}

TEST(ParseArena, AllocationsAreAlignedDistinctAndSpanBlocks) {
  ArenaHandle arena(0);
  struct Cut {
    unsigned char* bytes;
    std::size_t size;
  };
  std::vector<Cut> cuts;
  // Small and odd sizes, every alignment up to 16, and one cut larger than any block.
  const std::size_t sizes[] = {1, 3, 8, 24, 100, 304, 4000, 3 * 1024 * 1024};
  for (int round = 0; round < 200; ++round) {
    for (std::size_t size : sizes) {
      if (size > 1024 * 1024 && round > 0) continue;
      for (std::size_t alignment : {1, 2, 4, 8, 16}) {
        auto* bytes = static_cast<unsigned char*>((*arena).allocate(size, alignment));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % alignment, 0u);
        std::memset(bytes, static_cast<int>(cuts.size() & 0xFF), size);
        cuts.push_back({bytes, size});
      }
    }
  }
  // No cut overlapped a later one: each still holds its own pattern.
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const unsigned char expected = static_cast<unsigned char>(i & 0xFF);
    EXPECT_EQ(cuts[i].bytes[0], expected);
    EXPECT_EQ(cuts[i].bytes[cuts[i].size - 1], expected);
  }
}

}  // namespace
}  // namespace template_tree
