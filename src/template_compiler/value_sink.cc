/*
 * Turns a compiled value tree into a stream of sink calls and builds such a tree from a stream.
 * The walk keeps its place on an explicit stack, so depth costs heap rather than call stack. The
 * builder holds unfinished containers on a stack of its own, and a container joins its parent only
 * when closed, so each open needs a matching close.
 */
#include "template_compiler/value_sink.h"

#include <variant>

namespace template_compiler {
namespace {

// A container being walked and the next of its items.
struct OpenItems {
  const CompiledValues* items;
  std::size_t next;
};

struct Emitter {
  ValueSink& sink;
  std::vector<OpenItems>& open;

  void operator()(const CompiledRaw& raw) const { sink.raw(raw.text); }
  void operator()(const CompiledEscaped& escaped) const { sink.escaped(escaped.text); }
  void operator()(const CompiledPlain& plain) const { sink.plain(plain.text); }
  void operator()(const CompiledUInt& number) const { sink.uint(number.number); }
  void operator()(const CompiledBool& flag) const { sink.boolean(flag.flag); }
  void operator()(const CompiledTuple& tuple) const { container(ContainerKind::tuple, {}, tuple.items); }
  void operator()(const CompiledList& list) const { container(ContainerKind::list, {}, list.items); }
  void operator()(const CompiledCall& call) const { container(ContainerKind::call, call.name, call.arguments); }

  // Only opens the container; the loop in emit_value writes its items and closes it, at once if it
  // is empty.
  void container(ContainerKind kind, std::string_view name, const CompiledValues& items) const {
    sink.open(kind, name);
    open.push_back({&items, 0});
  }
};

}  // namespace

void emit_value(ValueSink& sink, const CompiledValue& value) {
  std::vector<OpenItems> open;
  const Emitter emitter{sink, open};
  std::visit(emitter, value.payload);
  while (!open.empty()) {
    OpenItems& top = open.back();
    if (top.next == top.items->size()) {
      sink.close();
      open.pop_back();
      continue;
    }
    // The position advances before the visit, so the walk resumes at the following item once a
    // nested container is finished.
    const CompiledValue& item = (*top.items)[top.next++];
    std::visit(emitter, item.payload);  // may grow `open`: `top` is not used after this
  }
}

CompiledValues& ValueTreeBuilder::items() {
  if (open_.empty()) return values_;
  CompiledValue::Payload& innermost = open_.back().payload;
  if (auto* tuple = std::get_if<CompiledTuple>(&innermost)) return tuple->items;
  if (auto* list = std::get_if<CompiledList>(&innermost)) return list->items;
  return std::get<CompiledCall>(innermost).arguments;
}

void ValueTreeBuilder::add(CompiledValue value) {
  in_literal_ = false;
  items().push_back(std::move(value));
}

void ValueTreeBuilder::open(ContainerKind kind, std::string_view name) {
  in_literal_ = false;
  switch (kind) {
    case ContainerKind::tuple:
      open_.push_back(tuple_value({}));
      return;
    case ContainerKind::list:
      open_.push_back(list_value({}));
      return;
    case ContainerKind::call:
      open_.push_back(call_value(std::string(name), {}));
      return;
  }
}

void ValueTreeBuilder::close() {
  // Popped before it is added, so that items() finds the parent, or the top-level values when none
  // is left.
  CompiledValue done = std::move(open_.back());
  open_.pop_back();
  add(std::move(done));
}

void ValueTreeBuilder::literal(std::string_view piece) {
  CompiledValues& values = items();
  // Pieces "a" and "b" in a row make one value "ab", but escaped("a") then literal("b") makes two,
  // since add() ends the run.
  if (!in_literal_) {
    values.push_back(escaped_value({}));
    in_literal_ = true;
  }
  std::get<CompiledEscaped>(values.back().payload).text += piece;
}

}  // namespace template_compiler
