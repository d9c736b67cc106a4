/*
 * Renders syntax-tree values as text: records as a name with braced fields, lists in brackets, and
 * element payloads wrapped in the name of their kind. Each overload appends to the caller's
 * string, and records reach the overloads of their fields through the record writer. Element lists
 * go through a printer that keeps pending work on its own task stack, so nested bodies do not
 * deepen the call stack. This splits a record over several steps: one opens it, and a later one
 * must write its remaining fields and closing brace.
 */
#include "template_tree/debug_form.h"

#include <fmt/format.h>

#include <iterator>

#include "template_tree/record_fields.h"
#include "unicode/debug_escape.h"
#include "unicode/utf8.h"

namespace template_tree {
namespace {

// Writes `Name { field: value, ... }`.
class RecordWriter {
 public:
  // The opening is written at once, but the closing waits for an explicit `close`. A writer can
  // therefore be dropped with its record still open, which the list printer relies on.
  RecordWriter(std::string& out, std::string_view name) : out_(out) {
    out_ += name;
    out_ += " { ";
  }
  // Continues a record whose first fields are already written.
  static RecordWriter resume(std::string& out) { return RecordWriter(out); }
  template <class T>
  RecordWriter& field(std::string_view name, const T& value) {
    separate(name);
    append_debug_form(out_, value);
    return *this;
  }
  // Writes the name only; the caller writes the value.
  void open_field(std::string_view name) { separate(name); }
  void close() { out_ += " }"; }

 private:
  // With `first_` false the next field starts with a comma, as it must after fields already
  // written by another writer.
  explicit RecordWriter(std::string& out) : out_(out), first_(false) {}
  void separate(std::string_view name) {
    if (!first_) out_ += ", ";
    first_ = false;
    out_ += name;
    out_ += ": ";
  }
  std::string& out_;
  bool first_ = true;
};

// Writes `Name { field: value, ... }` with every field of a leaf record.
template <class Record>
void append_record(std::string& out, std::string_view name, const Record& record) {
  // Names and order come from `visit_fields`, so a field it does not visit does not appear here
  // either.
  RecordWriter writer(out, name);
  visit_fields(record, [&writer](std::string_view field, const auto& value) { writer.field(field, value); });
  writer.close();
}

// Also closes the `WithBody` record, but not the `Node(` around it, which is left to the caller.
void append_fields_after_body(RecordWriter& writer, const Node::WithBody& node) {
  writer.field("used_variables", node.used_variables)
      .field("introduced_variables", node.introduced_variables)
      .field("comments", node.comments)
      .field("contains_fills", node.contains_fills)
      .close();
}

// Must run after the `]` of `elements` is written, as it continues and closes that same `Template`
// record.
void append_fields_after_elements(RecordWriter& writer, const Template& record) {
  writer.field("comments", record.comments)
      .field("used_variables", record.used_variables)
      .field("slots", record.slots)
      .close();
}

// Prints element lists with an explicit stack. A node with a body suspends its list: the
// body is printed next, then the node's remaining fields, then the rest of the list.
class ElementListPrinter {
 public:
  explicit ElementListPrinter(std::string& out) : out_(out) {}

  void run(const std::vector<TemplateElement>& elements, const Template* owner) {
    // Pushed below the list, so it is popped once the list and everything nested in it are
    // printed. Without an owner just the bare list is written.
    if (owner != nullptr) tasks_.push_back({.step = Task::Step::template_end, .owner = owner});
    tasks_.push_back({.step = Task::Step::list, .list = &elements});
    while (!tasks_.empty()) {
      // Copied before the pop, since the slot is gone afterwards and `continue_list` pushes new
      // tasks.
      const Task task = tasks_.back();
      tasks_.pop_back();
      switch (task.step) {
        case Task::Step::list: continue_list(*task.list, task.index); break;
        case Task::Step::template_end: {
          RecordWriter writer = RecordWriter::resume(out_);
          append_fields_after_elements(writer, *task.owner);
          break;
        }
        case Task::Step::node_end: {
          RecordWriter writer = RecordWriter::resume(out_);
          append_fields_after_body(writer, *task.node);
          // Closes the `Node(` that `continue_list` opened before it suspended the list.
          out_ += ')';
          break;
        }
      }
    }
  }

 private:
  // One pending step. Its pointers borrow from the tree, which must stay unchanged during `run`.
  struct Task {
    enum class Step { list, template_end, node_end } step;
    const std::vector<TemplateElement>* list = nullptr;  // list: resume at `index`
    const Template* owner = nullptr;                      // template_end: its remaining fields
    const Node::WithBody* node = nullptr;                 // node_end: its remaining fields
    std::size_t index = 0;
  };

  void continue_list(const std::vector<TemplateElement>& elements, std::size_t index) {
    // A resumed list has an index of at least 1, so the bracket is opened once. An empty list
    // gives `[]`.
    if (index == 0) out_ += '[';
    for (; index < elements.size(); ++index) {
      if (index != 0) out_ += ", ";
      const TemplateElement& element = elements[index];
      const Node* node = std::get_if<Node>(&element.payload);
      const Node::WithBody* with_body = node == nullptr ? nullptr : std::get_if<Node::WithBody>(&node->variant());
      // Text, expressions and self-closing nodes have no body to descend into and are printed
      // whole.
      if (with_body == nullptr) {
        append_debug_form(out_, element);
        continue;
      }
      out_ += "Node(";
      RecordWriter writer(out_, "WithBody");
      writer.field("start_tag", with_body->start_tag).field("end_tag", with_body->end_tag).open_field("body");
      // Both records stay open when these writers go out of scope; the `template_end` and
      // `node_end` tasks finish them, inner one first.
      RecordWriter body(out_, "Template");
      body.open_field("elements");
      // Pushed in reverse of the printing order: body list, the template's other fields, the
      // node's other fields, rest of this list. If the second of three elements has a body, the
      // list resumes at index 2 and goes on with a comma and the third; had it been the last, only
      // `]` would follow.
      tasks_.push_back({.step = Task::Step::list, .list = &elements, .index = index + 1});
      tasks_.push_back({.step = Task::Step::node_end, .node = with_body});
      tasks_.push_back({.step = Task::Step::template_end, .owner = &with_body->body});
      tasks_.push_back({.step = Task::Step::list, .list = &with_body->body.elements});
      return;
    }
    out_ += ']';
  }

  std::string& out_;
  std::vector<Task> tasks_;
};

}  // namespace

// The surrounding quote is passed to the escaper too, as it differs between text and single
// characters.
void append_debug_form(std::string& out, std::string_view text) {
  out += '"';
  unicode::append_debug_escaped(out, text, '"');
  out += '"';
}

void append_debug_form(std::string& out, std::uint64_t number) { fmt::format_to(std::back_inserter(out), "{}", number); }

void append_debug_form(std::string& out, bool flag) { out += flag ? "true" : "false"; }

void append_debug_form(std::string& out, char32_t character) {
  out += '\'';
  if (character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    // Not a scalar value, so it has no UTF-8 form to escape.
    fmt::format_to(std::back_inserter(out), "\\u{{{:x}}}", static_cast<std::uint32_t>(character));
  } else {
    std::string encoded;
    unicode::append_utf8(encoded, character);
    unicode::append_debug_escaped(out, encoded, '\'');
  }
  out += '\'';
}

void append_debug_form(std::string& out, const LineCol& line_col) {
  fmt::format_to(std::back_inserter(out), "({}, {})", line_col.line, line_col.column);
}

void append_debug_form(std::string& out, HtmlAttrKind kind) {
  // The enumerator's value is the index, so the name table must keep the order of the enum.
  out += kHtmlAttrKindNames[static_cast<std::size_t>(kind)];
}

// The positions are read through accessors, so the fields are listed by hand here.
void append_debug_form(std::string& out, const Token& token) {
  RecordWriter(out, "Token")
      .field("content", std::string_view(token.content))
      .field("start_index", token.start_index())
      .field("end_index", token.end_index())
      .field("line_col", token.line_col())
      .close();
}

void append_debug_form(std::string& out, const Comment& comment) { append_record(out, "Comment", comment); }

void append_debug_form(std::string& out, const Text& text) { append_record(out, "Text", text); }

void append_debug_form(std::string& out, const Expr& expr) { append_record(out, "Expr", expr); }

void append_debug_form(std::string& out, const FillDataField& field) { append_record(out, "FillDataField", field); }

void append_debug_form(std::string& out, const FillDataPattern& pattern) {
  append_record(out, "FillDataPattern", pattern);
}

void append_debug_form(std::string& out, const HtmlAttr& attr) { append_record(out, "HtmlAttr", attr); }

void append_debug_form(std::string& out, const HtmlStartTag& tag) { append_record(out, "HtmlStartTag", tag); }

void append_debug_form(std::string& out, const HtmlEndTag& tag) { append_record(out, "HtmlEndTag", tag); }

void append_debug_form(std::string& out, const StaticNamedSlot& slot) { append_record(out, "StaticNamedSlot", slot); }

// Prints the variant without the `Node(` wrapper, which the element overload adds. The list
// printer handles nodes with a body itself; this branch serves a node printed on its own, whose
// body then gets a printer of its own.
void append_debug_form(std::string& out, const Node& node) {
  if (const auto* with_body = std::get_if<Node::WithBody>(&node.variant())) {
    RecordWriter writer(out, "WithBody");
    writer.field("start_tag", with_body->start_tag).field("end_tag", with_body->end_tag).field("body", with_body->body);
    append_fields_after_body(writer, *with_body);
    return;
  }
  const auto& self_closing = std::get<Node::SelfClosing>(node.variant());
  RecordWriter(out, "SelfClosing")
      .field("start_tag", self_closing.start_tag)
      .field("used_variables", self_closing.used_variables)
      .field("introduced_variables", self_closing.introduced_variables)
      .field("comments", self_closing.comments)
      .field("contains_fills", self_closing.contains_fills)
      .close();
}

void append_debug_form(std::string& out, const TemplateElement& element) {
  std::visit(
      [&out]<class Payload>(const Payload& payload) {
        if constexpr (std::is_same_v<Payload, Node>) {
          out += "Node(";
        } else if constexpr (std::is_same_v<Payload, Expr>) {
          out += "Expr(";
        } else {
          // Any payload that is neither a node nor an expression lands here, so a further kind
          // would need its own branch.
          out += "Text(";
        }
        append_debug_form(out, payload);
        out += ')';
      },
      element.payload);
}

void append_debug_form(std::string& out, const std::vector<TemplateElement>& elements) {
  ElementListPrinter(out).run(elements, nullptr);
}

void append_debug_form(std::string& out, const Template& record) {
  // This writer opens the record and is dropped; passing `record` as the owner makes the printer
  // add the remaining fields and the closing brace.
  RecordWriter(out, "Template").open_field("elements");
  ElementListPrinter(out).run(record.elements, &record);
}

}  // namespace template_tree
