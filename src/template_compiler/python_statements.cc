// Generated code for a template nested deeper than one Python expression may be. The body,
// printed as one expression, is read back and written again as a run of assignments to local
// names, each a bounded expression, so the generated function compiles whatever the
// template's depth; it makes the same node calls with the same arguments in the same order.
//
// Python evaluates an expression left to right and makes a call once its arguments are made,
// so a value moved into an earlier statement must take with it every call the expression would
// have made before it. A container too deep to write where it stands (a "spine") therefore
// moves each of its items that makes a call out to a statement of its own, in order, up to its
// last item that is too deep; that item goes on inside it (a spine in turn) while there is room,
// else it moves out too; the items after it fit, and are made after everything moved out, as
// before. A statement is written once its value is complete: the statements a value needs come
// before it, in the order their calls were made.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "template_compiler/python_code_generation.h"

namespace template_compiler {
namespace {

constexpr std::string_view kBodyHead = "def generate_template():\n    body = ";
constexpr std::string_view kBodyTail = "\n    return body\n";

// A spine's next item goes on inside it only while this many brackets are left for the small
// items beside it (source ranges, name tuples), so they stay where they are.
constexpr std::size_t kRoomBesideSpine = 4;

enum class Brackets : std::uint8_t { tuple, list, call };

// One value of the printed body: where its text is, how deep its brackets nest (its own
// included) and whether it makes a call; for a tall container, which can be a spine, the
// container whose items are kept.
struct Item {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t height = 0;
  bool makes_call = false;
  std::size_t container = kNoContainer;
  static constexpr std::size_t kNoContainer = static_cast<std::size_t>(-1);
};

struct Container {
  Brackets brackets;
  std::string_view name;  // of a call
  std::vector<Item> items;
};

// The printed body read back: its tall containers, those at least `tall` brackets high, with
// their items; anything lower is kept as its text alone. Statements open only tall containers.
class PrintedBody {
 public:
  PrintedBody(std::string_view text, std::size_t tall) : text_(text) { root_ = read(tall); }

  // Absent when the text is not as the printer writes it (a hand-built tree can print anything).
  const std::optional<Item>& root() const { return root_; }
  std::string_view text_of(const Item& item) const { return text_.substr(item.start, item.end - item.start); }
  const Container& container_of(const Item& item) const { return containers_[item.container]; }

 private:
  struct Open {
    Brackets brackets;
    std::string_view name;
    Item shape;  // the container so far: its height and whether it makes a call
    std::vector<Item> items;
    std::optional<Item> pending;  // the item read last, until the comma or bracket after it
  };

  // The printer's forms (python_code_generation.cc): string literals hold no unescaped double
  // quote, and items are separated by ", ".
  std::optional<Item> read(std::size_t tall) {
    std::vector<Open> open;
    std::optional<Item> done;
    std::size_t at = 0;
    auto leaf = [&](std::size_t start, std::size_t end) {
      const Item item{start, end};
      if (open.empty()) {
        done = item;
      } else {
        open.back().pending = item;
      }
    };
    while (at < text_.size()) {
      const char byte = text_[at];
      if (byte == '"') {
        const std::size_t start = at;
        if (text_.substr(at, 3) == R"(""")") {
          for (at += 3; at < text_.size() && text_[at] != '"'; ++at) at += text_[at] == '\\' ? 1 : 0;
          at = std::min(at + 3, text_.size());
        } else {
          at = std::min(text_.find('"', at + 1), text_.size() - 1) + 1;
        }
        leaf(start, at);
      } else if (byte == '(' || byte == '[') {
        open.push_back(Open{byte == '[' ? Brackets::list : Brackets::tuple, {}, Item{at, 0, 1, false}, {}, {}});
        ++at;
      } else if (byte == ',' || byte == ')' || byte == ']') {
        if (open.empty()) return std::nullopt;
        Open& innermost = open.back();
        if (innermost.pending) innermost.items.push_back(*innermost.pending);
        innermost.pending.reset();
        if (byte == ',') {
          at += text_.substr(at, 2) == ", " ? 2 : 1;
          continue;
        }
        ++at;
        Item item = innermost.shape;
        item.end = at;
        if (item.height >= tall) {
          item.container = containers_.size();
          containers_.push_back(Container{innermost.brackets, innermost.name, std::move(innermost.items)});
        }
        open.pop_back();
        if (open.empty()) {
          done = item;
          continue;
        }
        open.back().shape.height = std::max(open.back().shape.height, item.height + 1);
        open.back().shape.makes_call = open.back().shape.makes_call || item.makes_call;
        open.back().pending = item;
      } else {
        // A name, a number or a word; a name followed by a bracket opens a call.
        const std::size_t start = at;
        while (at < text_.size() && std::string_view("\"()[], ").find(text_[at]) == std::string_view::npos) ++at;
        if (at < text_.size() && text_[at] == '(') {
          open.push_back(Open{Brackets::call, text_.substr(start, at - start), Item{start, 0, 1, true}, {}, {}});
          ++at;
        } else {
          leaf(start, at);
        }
      }
    }
    if (!open.empty()) return std::nullopt;
    return done;
  }

  std::string_view text_;
  std::vector<Container> containers_;
  std::optional<Item> root_;
};

struct Forms {
  std::string_view opening;
  std::string_view close;  // with items, which a spine always has
};

constexpr Forms forms_of(Brackets brackets) {
  switch (brackets) {
    case Brackets::tuple:
      return {"(", ",)"};
    case Brackets::list:
      return {"[", ",]"};
    case Brackets::call:
      break;
  }
  return {"(", ")"};
}

class StatementWriter {
 public:
  StatementWriter(std::string& out, const PrintedBody& body, std::size_t most_nested)
      : out_(out), body_(body), most_nested_(most_nested) {}

  void write_body() {
    start_statement(*body_.root());
    while (!spines_.empty()) step();
  }

 private:
  // A container written where it stands, too deep to write whole: `depth` brackets are open
  // around it in its statement.
  struct Spine {
    const std::vector<Item>* items;
    std::string_view close;
    std::size_t depth;
    std::size_t last_too_deep;
    std::size_t next = 0;
    bool is_statement = false;  // the value of the statement being written
  };

  bool fits(const Item& item, std::size_t depth) const { return depth + item.height <= most_nested_; }

  void start_statement(const Item& item) {
    texts_.emplace_back();
    place(item, 0, true);
  }

  void place(const Item& item, std::size_t depth, bool is_statement) {
    std::string& text = texts_.back();
    if (fits(item, depth)) {
      text += body_.text_of(item);
      if (is_statement) finish_statement();
      return;
    }
    const Container& container = body_.container_of(item);
    const Forms forms = forms_of(container.brackets);
    text += container.name;
    text += forms.opening;
    std::size_t last_too_deep = 0;
    for (std::size_t index = 0; index < container.items.size(); ++index) {
      if (!fits(container.items[index], depth + 1)) last_too_deep = index;
    }
    spines_.push_back(Spine{&container.items, forms.close, depth, last_too_deep, 0, is_statement});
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
    const Item& item = (*spine.items)[index];
    const std::size_t depth = spine.depth + 1;
    if (index > 0) texts_.back() += ", ";
    if (index < spine.last_too_deep) {
      if (item.makes_call || !fits(item, depth)) {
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
    texts_.back() += body_.text_of(item);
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
  const PrintedBody& body_;
  std::size_t most_nested_;
  std::vector<Spine> spines_;
  std::vector<std::string> texts_;  // the statements being written, innermost last
  std::size_t names_ = 0;
};

}  // namespace

std::string python_statements(std::string_view function, std::size_t most_nested) {
  const std::string_view body = function.substr(kBodyHead.size(), function.size() - kBodyHead.size() - kBodyTail.size());
  // Statements open only containers that do not fit where any lower one does.
  const PrintedBody printed(body, std::min(kRoomBesideSpine, most_nested));
  if (!printed.root()) return std::string(function);
  std::string out = "def generate_template():\n";
  StatementWriter(out, printed, most_nested).write_body();
  out += "    return body\n";
  return out;
}

}  // namespace template_compiler
