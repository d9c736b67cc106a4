// Freeing a tree takes a few frames at any depth: a tree is dropped wherever its last owner lets
// go of it, where no stack guard can refuse, so a tree nested far past the parser's limit is freed
// here on a thread of 64 KiB.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fluent/syntax_tree.h"
#include "stack_guard/thread_with_stack.h"

namespace fluent {
namespace {

constexpr std::size_t kDepth = 20000;
constexpr std::size_t kSmallStack = 64 * 1024;

Expression expression_of(InlineExpression inner) { return Expression{std::move(inner)}; }

Pattern pattern_of(InlineExpression inner) {
  Pattern pattern;
  pattern.elements.emplace_back(Placeable{expression_of(std::move(inner))});
  return pattern;
}

CallArguments positional_argument(InlineExpression inner) {
  CallArguments arguments;
  arguments.positional.push_back(std::move(inner));
  return arguments;
}

SelectExpression select_on(InlineExpression selector, Pattern value) {
  SelectExpression select{std::move(selector), {}};
  select.variants.push_back(Variant{Identifier{}, std::move(value), true});
  return select;
}

// One level of nesting around `inner`, through each place where the tree holds a box.
using Wrap = InlineExpression (*)(InlineExpression inner);
struct NestingCase {
  const char* name;
  Wrap wrap;
};

const NestingCase kNestings[] = {
    {"placeable", [](InlineExpression inner) -> InlineExpression { return Placeable{expression_of(std::move(inner))}; }},
    {"positional argument",
     [](InlineExpression inner) -> InlineExpression {
       return FunctionReference{Identifier{}, positional_argument(std::move(inner))};
     }},
    {"named argument",
     [](InlineExpression inner) -> InlineExpression {
       CallArguments arguments;
       arguments.named.push_back(NamedArgument{Identifier{}, std::move(inner)});
       return FunctionReference{Identifier{}, std::move(arguments)};
     }},
    {"term argument",
     [](InlineExpression inner) -> InlineExpression {
       return TermReference{Identifier{}, std::nullopt, positional_argument(std::move(inner))};
     }},
    {"selector",
     [](InlineExpression inner) -> InlineExpression {
       return Placeable{Expression{select_on(std::move(inner), Pattern{})}};
     }},
    {"variant",
     [](InlineExpression inner) -> InlineExpression {
       return Placeable{Expression{select_on(VariableReference{}, pattern_of(std::move(inner)))}};
     }},
};

// A message whose value nests `depth` levels, each made by the next of `wraps` in turn; built
// from the inside out, so building it recurses nowhere.
Resource nested_resource(const std::vector<Wrap>& wraps, std::size_t depth) {
  InlineExpression inner = VariableReference{};
  for (std::size_t level = 0; level < depth; ++level) inner = wraps[level % wraps.size()](std::move(inner));
  Resource resource;
  resource.body.emplace_back(Message{Identifier{}, pattern_of(std::move(inner)), {}, std::nullopt});
  return resource;
}

void expect_freed_on_a_small_stack(Resource resource) {
  std::optional<Resource> held(std::move(resource));
  bool freed = false;
  stack_guard_testing::run_on_stack_of(kSmallStack, [&] {
    held.reset();
    freed = true;
  });
  EXPECT_TRUE(freed);
}

class NestingThroughOneBox : public ::testing::TestWithParam<NestingCase> {};

TEST_P(NestingThroughOneBox, IsFreedInAFewFramesAtAnyDepth) {
  expect_freed_on_a_small_stack(nested_resource({GetParam().wrap}, kDepth));
}

INSTANTIATE_TEST_SUITE_P(EachBox, NestingThroughOneBox, ::testing::ValuesIn(kNestings),
                         [](const ::testing::TestParamInfo<NestingCase>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == ' ' ? '_' : c;
                           return name;
                         });

TEST(TreeRelease, NestingThroughEveryBoxInTurnIsFreedInAFewFrames) {
  std::vector<Wrap> wraps;
  for (const NestingCase& nesting : kNestings) wraps.push_back(nesting.wrap);
  expect_freed_on_a_small_stack(nested_resource(wraps, kDepth));
}

// A subtree moved out of a tree leaves a box without a value inside it; freeing the tree passes
// over that box, and the subtree lives on.
TEST(TreeRelease, ABoxMovedFromIsPassedOver) {
  Resource resource = nested_resource({kNestings[0].wrap}, 2);
  Placeable& outer = std::get<Placeable>(std::get<Message>(resource.body.front()).value->elements.front());
  Placeable moved = std::move(std::get<Placeable>(std::get<InlineExpression>(*outer.expression)));
  ASSERT_TRUE(std::get<Placeable>(std::get<InlineExpression>(*outer.expression)).expression.valueless_after_move());
  resource = Resource{};
  const auto& below = std::get<Placeable>(std::get<InlineExpression>(*moved.expression));
  EXPECT_TRUE(std::holds_alternative<VariableReference>(std::get<InlineExpression>(*below.expression)));
}

}  // namespace
}  // namespace fluent
