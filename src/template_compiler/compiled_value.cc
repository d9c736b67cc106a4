#include "template_compiler/compiled_value.h"

#include <iterator>

namespace template_compiler {
namespace {

CompiledValues* children_of(CompiledValue::Payload& payload) {
  if (auto* tuple = std::get_if<CompiledTuple>(&payload)) return &tuple->items;
  if (auto* list = std::get_if<CompiledList>(&payload)) return &list->items;
  if (auto* call = std::get_if<CompiledCall>(&payload)) return &call->arguments;
  return nullptr;
}

// Shallow subtrees, which is what templates give, are released by plain recursion; below
// kRecursionBudget levels the rest of a subtree is flattened onto an explicit list instead, so
// no tree is deep enough to exhaust the stack.
constexpr int kRecursionBudget = 64;

void release_children(CompiledValues& children, int budget) {
  if (budget > 0) {
    for (CompiledValue& child : children) {
      CompiledValues* grandchildren = children_of(child.payload);
      if (grandchildren != nullptr && !grandchildren->empty()) release_children(*grandchildren, budget - 1);
    }
    children.clear();  // every child is childless now: their destructors return at once
    return;
  }
  CompiledValues pending = std::move(children);
  while (!pending.empty()) {
    CompiledValue last = std::move(pending.back());
    pending.pop_back();
    if (CompiledValues* grandchildren = children_of(last.payload)) {
      pending.insert(pending.end(), std::make_move_iterator(grandchildren->begin()),
                     std::make_move_iterator(grandchildren->end()));
      grandchildren->clear();
    }
  }
}

}  // namespace

CompiledValue& CompiledValue::operator=(CompiledValue&& other) noexcept {
  // The old subtree goes through the destructor's walk; `other` may live inside it.
  CompiledValue released(std::move(*this));
  payload = std::move(other.payload);
  return *this;
}

CompiledValue::~CompiledValue() {
  CompiledValues* children = children_of(payload);
  if (children != nullptr && !children->empty()) release_children(*children, kRecursionBudget);
}

}  // namespace template_compiler
