#include "nelvo_template_parser/compiled_value.h"

#include <iterator>

namespace nelvo_template_parser {
namespace {

CompiledValues* children_of(CompiledValue::Payload& payload) {
  if (auto* tuple = std::get_if<CompiledTuple>(&payload)) return &tuple->items;
  if (auto* list = std::get_if<CompiledList>(&payload)) return &list->items;
  if (auto* call = std::get_if<CompiledCall>(&payload)) return &call->arguments;
  return nullptr;
}

}  // namespace

CompiledValue& CompiledValue::operator=(CompiledValue&& other) noexcept {
  // The old subtree goes through the destructor's walk; `other` may live inside it.
  CompiledValue released(std::move(*this));
  payload = std::move(other.payload);
  return *this;
}

// Every value is emptied of its children before it is destroyed, so no destructor below this
// one has anything left to recurse into.
CompiledValue::~CompiledValue() {
  CompiledValues* children = children_of(payload);
  if (children == nullptr || children->empty()) return;
  CompiledValues pending = std::move(*children);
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

}  // namespace nelvo_template_parser
