// Generated code for a template nested deeper than one Python expression may be. The body is
// the same value tree, printed as a run of assignments to local names, each a bounded
// expression, so the generated function compiles whatever the template's depth; it makes the
// same node calls with the same arguments in the same order as the single expression would.
//
// Python evaluates an expression left to right and makes a call once its arguments are made,
// so a value moved into an earlier statement must take with it every call the expression would
// have made before it. A container too deep to print where it stands (a "spine") therefore
// moves each of its items that holds a call out to a statement of its own, in order, up to its
// last item that is too deep; that item goes on inside it (a spine in turn) while there is room,
// else it moves out too; the items after it fit, and are made after everything moved out, as
// before. A statement is written once its value is complete: the statements a value needs come
// before it, in the order their calls were made.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "template_compiler/python_code_generation.h"

namespace template_compiler {
namespace {

const CompiledValues* items_of(const CompiledValue& value) {
  if (const auto* tuple = std::get_if<CompiledTuple>(&value.payload)) return &tuple->items;
  if (const auto* list = std::get_if<CompiledList>(&value.payload)) return &list->items;
  if (const auto* call = std::get_if<CompiledCall>(&value.payload)) return &call->arguments;
  return nullptr;
}

// How deep a container's brackets nest, its own included, and whether it makes a call.
struct Shape {
  std::size_t height = 0;
  bool makes_call = false;
};

// The shape of every container of a tree, found bottom up without recursion.
class Shapes {
 public:
  explicit Shapes(const CompiledValue& root) {
    struct Walk {
      const CompiledValue* value;
      const CompiledValues* items;
      std::size_t next;
    };
    std::vector<Walk> walks;
    auto enter = [&](const CompiledValue& value) {
      if (const CompiledValues* items = items_of(value)) walks.push_back({&value, items, 0});
    };
    enter(root);
    while (!walks.empty()) {
      Walk& walk = walks.back();
      if (walk.next < walk.items->size()) {
        enter((*walk.items)[walk.next++]);  // may move `walk`: not used after this
        continue;
      }
      Shape shape{1, std::holds_alternative<CompiledCall>(walk.value->payload)};
      for (const CompiledValue& item : *walk.items) {
        const Shape below = of(item);
        shape.height = std::max(shape.height, below.height + 1);
        shape.makes_call = shape.makes_call || below.makes_call;
      }
      shapes_.emplace(walk.value, shape);
      walks.pop_back();
    }
  }

  // A value that is not a container has no brackets and makes no call.
  Shape of(const CompiledValue& value) const {
    const auto found = shapes_.find(&value);
    return found != shapes_.end() ? found->second : Shape{};
  }

 private:
  std::unordered_map<const CompiledValue*, Shape> shapes_;
};

// How a container opens and closes, as in the expression printer.
struct Brackets {
  std::string_view opening;
  std::string_view close;
};

Brackets brackets_of(const CompiledValue& value) {
  if (std::holds_alternative<CompiledTuple>(value.payload)) return {"(", ",)"};
  if (std::holds_alternative<CompiledList>(value.payload)) return {"[", ",]"};
  return {"(", ")"};
}

// A spine's next item goes on inside it only while this many brackets are left for the small
// items beside it (source ranges, name tuples), so they stay where they are.
constexpr std::size_t kRoomBesideSpine = 4;

class StatementWriter {
 public:
  StatementWriter(std::string& out, const Shapes& shapes, std::size_t most_nested)
      : out_(out), shapes_(shapes), most_nested_(most_nested) {}

  void write_body(const CompiledValue& body) {
    start_statement(body);
    while (!spines_.empty()) step();
  }

 private:
  // A container printed where it stands, too deep to print whole: `depth` brackets are open
  // around it in its statement.
  struct Spine {
    const CompiledValues* items;
    std::string_view close;
    std::size_t depth;
    std::size_t last_too_deep;
    std::size_t next = 0;
    bool is_statement = false;  // the value of the statement being written
  };

  bool fits(const CompiledValue& value, std::size_t depth) const {
    return depth + shapes_.of(value).height <= most_nested_;
  }

  void start_statement(const CompiledValue& value) {
    texts_.emplace_back();
    place(value, 0, true);
  }

  void place(const CompiledValue& value, std::size_t depth, bool is_statement) {
    std::string& text = texts_.back();
    if (fits(value, depth)) {
      emit_python_value(text, value);
      if (is_statement) finish_statement();
      return;
    }
    if (const auto* call = std::get_if<CompiledCall>(&value.payload)) text += call->name;
    const Brackets brackets = brackets_of(value);
    text += brackets.opening;
    const CompiledValues& items = *items_of(value);
    std::size_t last_too_deep = 0;
    for (std::size_t index = 0; index < items.size(); ++index) {
      if (!fits(items[index], depth + 1)) last_too_deep = index;
    }
    spines_.push_back(Spine{&items, brackets.close, depth, last_too_deep, 0, is_statement});
  }

  void step() {
    Spine& spine = spines_.back();
    if (spine.next == spine.items->size()) {
      texts_.back() += spine.close;
      const bool is_statement = spine.is_statement;
      spines_.pop_back();
      if (is_statement) finish_statement();
      return;
    }
    const std::size_t index = spine.next++;
    const CompiledValue& item = (*spine.items)[index];
    const std::size_t depth = spine.depth + 1;
    if (index > 0) texts_.back() += ", ";
    if (index < spine.last_too_deep) {
      const Shape shape = shapes_.of(item);
      if (shape.makes_call || !fits(item, depth)) {
        start_statement(item);
        return;
      }
    } else if (index == spine.last_too_deep) {
      if (depth + kRoomBesideSpine > most_nested_) {
        start_statement(item);
      } else {
        place(item, depth, false);  // may move `spine`: not used after this
      }
      return;
    }
    emit_python_value(texts_.back(), item);
  }

  // The statement's value is complete: it is written under the next local name, which takes
  // its place in the statement being written around it; the body's is the last.
  void finish_statement() {
    std::string value = std::move(texts_.back());
    texts_.pop_back();
    const std::string name = texts_.empty() ? "body" : "_n" + std::to_string(++names_);
    out_ += "    ";
    out_ += name;
    out_ += " = ";
    out_ += value;
    out_ += '\n';
    if (!texts_.empty()) texts_.back() += name;
  }

  std::string& out_;
  const Shapes& shapes_;
  std::size_t most_nested_;
  std::vector<Spine> spines_;
  std::vector<std::string> texts_;  // the statements being written, innermost last
  std::size_t names_ = 0;
};

}  // namespace

void append_python_body(std::string& out, const CompiledValue& body, std::size_t most_nested) {
  const Shapes shapes(body);
  StatementWriter(out, shapes, most_nested).write_body(body);
}

}  // namespace template_compiler
