#include "fluent/syntax_tree.h"

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace fluent {
namespace {

// Calls `visit(box)` for each box that `node` holds directly, without going into the boxes.
template <class Visit>
void for_each_box(InlineExpression& expression, Visit& visit) {
  if (auto* placeable = std::get_if<Placeable>(&expression)) {
    visit(placeable->expression);
  } else if (auto* function = std::get_if<FunctionReference>(&expression)) {
    visit(function->arguments);
  } else if (auto* term = std::get_if<TermReference>(&expression); term != nullptr && term->arguments) {
    visit(*term->arguments);
  }
}

template <class Visit>
void for_each_box(Expression& expression, Visit& visit) {
  if (auto* select = std::get_if<SelectExpression>(&expression)) {
    for_each_box(select->selector, visit);
    for (Variant& variant : select->variants) {
      for (PatternElement& element : variant.value.elements) {
        if (auto* placeable = std::get_if<Placeable>(&element)) visit(placeable->expression);
      }
    }
  } else if (auto* inline_expression = std::get_if<InlineExpression>(&expression)) {
    for_each_box(*inline_expression, visit);
  }
}

template <class Visit>
void for_each_box(CallArguments& arguments, Visit& visit) {
  for (InlineExpression& argument : arguments.positional) for_each_box(argument, visit);
  for (NamedArgument& argument : arguments.named) for_each_box(argument.value, visit);
}

}  // namespace

// Frees subtrees: boxes a few levels down by recursion, as patterns nest that far, and boxes
// deeper than that from a list, so that freeing takes the same few frames at any depth.
struct SubtreeRelease {
  static constexpr int kRecursionBudget = 4;
  using Detached = std::vector<std::variant<std::unique_ptr<Expression>, std::unique_ptr<CallArguments>>>;

  template <class Node>
  static void free_tree(std::unique_ptr<Node>& root) {
    Detached detached;
    free_subtree(root, kRecursionBudget, detached);
    while (!detached.empty()) {
      auto value = std::move(detached.back());
      detached.pop_back();
      std::visit([&detached](auto& held) { free_subtree(held, kRecursionBudget, detached); }, value);
    }
  }

  // Frees `value` once every box below it is empty, so that its own destructor does not recurse.
  template <class Node>
  static void free_subtree(std::unique_ptr<Node>& value, int budget, Detached& detached) {
    auto visit = [budget, &detached](auto& box) {
      if (box.value_ == nullptr) return;
      if (budget > 0) {
        free_subtree(box.value_, budget - 1, detached);
      } else {
        detached.emplace_back(std::move(box.value_));
      }
    };
    for_each_box(*value, visit);
    value.reset();
  }
};

template <>
void Box<Expression>::free_value() {
  SubtreeRelease::free_tree(value_);
}

template <>
void Box<CallArguments>::free_value() {
  SubtreeRelease::free_tree(value_);
}

}  // namespace fluent
