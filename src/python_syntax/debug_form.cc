/*
 * Renders a parsed expression tree as one line of nested records, each a kind name followed by its
 * fields in braces. Both entry points build a writer, hand it a node and take its string. The
 * writer sends long one-sided nestings through loops and other nodes through a visitor with an
 * overload per kind; both come back to the same node method for their children. Everything appends
 * to one output string, and a stack of flags, pushed when a record opens and popped when it
 * closes, decides the separator before each field. Once the thread's stack runs short, a flag that
 * is not reset keeps further nodes from being written.
 */
#include "python_syntax/debug_form.h"

#include <fmt/format.h>

#include "stack_guard/stack_guard.h"
#include "unicode/debug_escape.h"

namespace python_syntax {
namespace {

// Indexed by the numeric value of a parameter's kind, so the order here must follow that enum; a
// kind added there without a name here would read past the end.
constexpr std::string_view kParameterKinds[] = {"PositionalOnly", "Regular", "VarPositional", "KeywordOnly", "VarKeyword"};
// Indexed by the number's kind in the same way, with the same need to match its enum.
constexpr std::string_view kNumberKinds[] = {"Integer", "Float", "Complex"};

// Builds the letters from flags in a fixed order, so a raw bytes prefix gives "rb" whichever
// letter came first in the source.
std::string prefix_letters(const StringPrefix& prefix) {
  std::string letters;
  if (prefix.raw) letters += 'r';
  if (prefix.bytes) letters += 'b';
  if (prefix.unicode) letters += 'u';
  if (prefix.format) letters += 'f';
  if (prefix.template_) letters += 't';
  return letters;
}

// Serves one rendering: it keeps a reference to the tree, which must outlive it, and its text is
// moved out at the end.
class DebugWriter {
 public:
  DebugWriter(const Expression& tree, DebugFormOptions options) : tree_(tree), options_(options) {}

  std::string take() { return std::move(out_); }
  bool too_deep() const { return too_deep_; }

  // The entry for each child, and the place where recursion is checked. Chains are picked out
  // before the visitor so that their length costs loop turns, not stack frames.
  void node(NodeId id) {
    if (too_deep_) return;
    // The flag is set together with the "...", so the dots appear once; callers that are still
    // unwinding go on writing keys and closing braces, but no more nodes.
    if (stack_guard::exhausted()) {
      too_deep_ = true;
      out_ += "...";
      return;
    }
    // An absent child shows as a bare None, while a None literal in the source is a real node and
    // gets a record of its own.
    if (id == kNoNode || id >= tree_.nodes.size()) {
      out_ += "None";
      return;
    }
    const Node& n = tree_.nodes[id];
    // A binary operation never reaches the visitor: powers nest to the right, and the other
    // operators are followed down their left operands.
    if (const auto* operation = std::get_if<BinaryOperation>(&n.data)) {
      return operation->op == BinaryOperator::Pow ? right_chain(id) : operator_chain(id, *operation);
    }
    if (n.kind() == NodeKind::Conditional) return right_chain(id);
    // A node with no link of its own family below it is left to the visitor, so chain is entered
    // with at least two links.
    if (linked_child(n) != kNoNode) return chain(id);
    open(node_kind_name(n.kind()));
    range("range", n.range);
    // Each alternative of the node's variant needs a fields overload, or this visit does not
    // compile.
    std::visit([this](const auto& data) { fields(data); }, n.data);
    close();
  }

  // The unary operation, lambda, or attribute, call or subscript below a node of the same
  // family: the next link of a chain.
  NodeId linked_child(const Node& n) const {
    if (const auto* unary = std::get_if<UnaryOperation>(&n.data)) {
      return tree_.nodes[unary->operand].kind() == NodeKind::UnaryOperation ? unary->operand : kNoNode;
    }
    if (const auto* lambda = std::get_if<Lambda>(&n.data)) {
      return tree_.nodes[lambda->body].kind() == NodeKind::Lambda ? lambda->body : kNoNode;
    }
    const NodeId object = postfix_object(n);
    // The object counts as a link only if it has an object itself: in a.b(c) the call links to
    // a.b, but a.b does not link on to the plain name a.
    return object != kNoNode && postfix_object(tree_.nodes[object]) != kNoNode ? object : kNoNode;
  }

  // The links of such a chain are read in a loop: each record opens, with its fields before the
  // link, before the next link's, and its other fields follow the link's record.
  void chain(NodeId head) {
    std::vector<NodeId> links;
    for (NodeId id = head; id != kNoNode; id = linked_child(tree_.nodes[id])) {
      links.push_back(id);
      const Node& n = tree_.nodes[id];
      open(node_kind_name(n.kind()));
      range("range", n.range);
      // The names and order of fields written here and after the loop must match the fields
      // overloads, or a kind would look different inside a chain than alone.
      if (const auto* unary = std::get_if<UnaryOperation>(&n.data)) {
        text("op", operator_text(unary->op));
        key("operand");
      } else if (const auto* lambda = std::get_if<Lambda>(&n.data)) {
        parameters(*lambda);
        key("body");
      } else {
        key(n.kind() == NodeKind::Call ? "function" : "value");
      }
    }
    // The head is always pushed, so there is a last link. What lies below it is of another family,
    // so node goes on from there without entering this chain again.
    const Node& last = tree_.nodes[links.back()];
    if (const auto* unary = std::get_if<UnaryOperation>(&last.data)) {
      node(unary->operand);
    } else if (const auto* lambda = std::get_if<Lambda>(&last.data)) {
      node(lambda->body);
    } else {
      node(postfix_object(last));
    }
    // Closes from the innermost link outwards. For a.b(c) the attribute first gets its name and
    // its brace, then the call its arguments, keywords and brace. Unary operations and lambdas
    // have no fields after their link and only close.
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
      const Node& n = tree_.nodes[*link];
      if (const auto* attribute = std::get_if<Attribute>(&n.data)) {
        attribute_name(*attribute);
      } else if (const auto* call = std::get_if<Call>(&n.data)) {
        call_arguments(*call);
      } else if (const auto* subscript = std::get_if<Subscript>(&n.data)) {
        child("index", subscript->index);
      }
      close();
    }
  }

  // The links of an operator chain are read in a loop: each opens before the one below it and
  // closes after it, as nested records do.
  void operator_chain(NodeId head, const BinaryOperation& head_operation) {
    // Holds the links from the outermost down. For a - b + c that is the + and then the -.
    std::vector<NodeId> chain{head};
    for (NodeId link = chained_left(tree_, head_operation); link != kNoNode;
         link = chained_left(tree_, std::get<BinaryOperation>(tree_.nodes[link].data))) {
      chain.push_back(link);
    }
    for (NodeId link : chain) {
      open(node_kind_name(NodeKind::BinaryOperation));
      range("range", tree_.nodes[link].range);
      key("left");
    }
    // The deepest left operand, a in a - b + c. The loop after it then writes "-" with b and
    // closes, then "+" with c and closes.
    node(std::get<BinaryOperation>(tree_.nodes[chain.back()].data).left);
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
      const BinaryOperation& operation = std::get<BinaryOperation>(tree_.nodes[*link].data);
      text("op", operator_text(operation.op));
      child("right", operation.right);
      close();
    }
  }

  // Powers nest on the right, a ** b ** c, and so do conditionals in their else branch: the
  // last field of each record is the next link, so the records open in a loop and close together.
  void right_chain(NodeId head) {
    std::size_t links = 0;
    NodeId id = head;
    // The head is a power or a conditional, so at least one record opens. The two kinds may
    // alternate within one run, as when a power's right operand is a conditional.
    for (; id != kNoNode && id < tree_.nodes.size(); ++links) {
      const Node& n = tree_.nodes[id];
      if (const auto* power = std::get_if<BinaryOperation>(&n.data); power && power->op == BinaryOperator::Pow) {
        open(node_kind_name(NodeKind::BinaryOperation));
        range("range", n.range);
        child("left", power->left);
        text("op", operator_text(power->op));
        key("right");
        id = power->right;
      } else if (const auto* conditional = std::get_if<Conditional>(&n.data)) {
        open(node_kind_name(NodeKind::Conditional));
        range("range", n.range);
        child("test", conditional->test);
        child("body", conditional->body);
        key("orelse");
        id = conditional->orelse;
      } else {
        break;
      }
    }
    // Here the id is absent or neither a power nor a conditional, so node cannot come straight
    // back to this method. In a ** b ** c it is c, and two records close after it.
    node(id);
    for (; links > 0; --links) close();
  }

 private:
  // ----- record syntax

  void open(std::string_view name) {
    out_ += name;
    out_ += " {";
    first_.push_back(true);
  }

  // A record without fields ends as "{}", one with fields as " }".
  void close() {
    out_ += first_.back() ? "}" : " }";
    first_.pop_back();
  }

  // Needs an open record, since it reads and clears the flag of the innermost one. The first field
  // follows a blank and later ones a comma, which gives "X { a: 1, b: 2 }".
  void key(std::string_view name) {
    out_ += first_.back() ? " " : ", ";
    first_.back() = false;
    out_ += name;
    out_ += ": ";
  }

  void range(std::string_view name, ByteRange value) {
    // Leaves out the key as well, so the next field written takes the first place and no stray
    // comma appears.
    if (!options_.ranges) return;
    key(name);
    fmt::format_to(std::back_inserter(out_), "{}..{}", value.start, value.end);
  }

  void child(std::string_view name, NodeId id) {
    key(name);
    node(id);
  }

  void text(std::string_view name, std::string_view value) {
    key(name);
    out_ += unicode::debug_quoted(value);
  }

  // Writes the value unquoted, for fixed words and for texts that bring their own quotes.
  void word(std::string_view name, std::string_view value) {
    key(name);
    out_ += value;
  }

  void flag(std::string_view name, bool value) { word(name, value ? "true" : "false"); }

  // Puts its own commas between items. Items that are records push their own flags in open, so the
  // flag of the enclosing record stays as key left it. An empty vector gives "[]".
  template <class T, class Write>
  void list(std::string_view name, const std::vector<T>& items, Write write) {
    key(name);
    out_ += '[';
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ", ";
      write(items[i]);
    }
    out_ += ']';
  }

  void nodes(std::string_view name, const std::vector<NodeId>& ids) {
    list(name, ids, [this](NodeId id) { node(id); });
  }

  // ----- pieces that are not nodes

  void generators(const std::vector<Comprehension>& items) {
    list("generators", items, [this](const Comprehension& generator) {
      open("Comprehension");
      child("target", generator.target);
      child("iterable", generator.iterable);
      nodes("conditions", generator.conditions);
      flag("is_async", generator.is_async);
      close();
    });
  }

  void string_part(const StringPart& part) {
    open("StringPart");
    range("range", part.range);
    text("prefix", prefix_letters(part.prefix));
    // The value is shown as a quoted character, so a single quote needs its backslash: '\''.
    word("quote", part.quote == '"' ? "'\"'" : "'\\''");
    flag("triple", part.triple);
    close();
  }

  // Calls itself for a format spec, whose pieces are elements too and may hold further fields.
  void elements(std::string_view name, const std::vector<FStringElement>& items) {
    list(name, items, [this](const FStringElement& element) {
      if (!element.is_field) {
        open("Literal");
        range("range", element.range);
        text("value", element.literal);
        close();
        return;
      }
      open("Field");
      range("range", element.range);
      child("expression", element.expression);
      if (!element.debug_text.empty()) text("debug_text", element.debug_text);
      if (element.conversion != Conversion::None) {
        // Writes the first byte of the enum value as a character, so the enumerators must keep the
        // value of the letter to show.
        word("conversion", std::string_view(reinterpret_cast<const char*>(&element.conversion), 1));
      }
      // Goes by the flag and not by emptiness, so an empty spec shows as "format_spec: []" and a
      // missing one not at all.
      if (element.has_format_spec) elements("format_spec", element.format_spec);
      close();
    });
  }

  void parts(const std::vector<FormattedPart>& items) {
    list("parts", items, [this](const FormattedPart& part) {
      open("FormattedPart");
      key("written");
      string_part(part.written);
      // A part without an f or t prefix and without elements shows its value; an f-string part
      // with nothing in it still shows "elements: []".
      if (part.elements.empty() && !part.written.prefix.format && !part.written.prefix.template_) {
        text("value", part.value);
      } else {
        elements("elements", part.elements);
      }
      close();
    });
  }

  // ----- the fields of each kind

  void fields(const BooleanOperation& d) {
    text("op", operator_text(d.op));
    nodes("values", d.values);
  }
  void fields(const NamedExpression& d) {
    child("target", d.target);
    child("value", d.value);
  }
  void fields(const BinaryOperation&) {}  // written by operator_chain
  void fields(const UnaryOperation& d) {
    text("op", operator_text(d.op));
    child("operand", d.operand);
  }
  void fields(const Lambda& d) {
    parameters(d);
    child("body", d.body);
  }
  void parameters(const Lambda& d) {
    list("parameters", d.parameters, [this, &d](const Parameter& parameter) {
      open("Parameter");
      word("kind", kParameterKinds[static_cast<std::size_t>(parameter.kind)]);
      text("name", d.name_of(parameter));
      range("range", parameter.range);
      // A missing default is left out, unlike other absent children, which show as None.
      if (parameter.default_value != kNoNode) child("default", parameter.default_value);
      close();
    });
  }
  void fields(const Conditional& d) {
    child("test", d.test);
    child("body", d.body);
    child("orelse", d.orelse);
  }
  void fields(const DictDisplay& d) {
    list("items", d.items, [this](const DictItem& item) {
      open("DictItem");
      child("key", item.key);
      child("value", item.value);
      close();
    });
  }
  void fields(const SetDisplay& d) { nodes("elements", d.elements); }
  void fields(const ListComprehension& d) {
    child("element", d.element);
    generators(d.generators);
  }
  void fields(const SetComprehension& d) {
    child("element", d.element);
    generators(d.generators);
  }
  void fields(const DictComprehension& d) {
    child("key", d.key);
    child("value", d.value);
    generators(d.generators);
  }
  void fields(const GeneratorExpression& d) {
    child("element", d.element);
    generators(d.generators);
    if (options_.parenthesized_flags) flag("parenthesized", d.parenthesized);
  }
  void fields(const Await& d) { child("value", d.value); }
  void fields(const Yield& d) { child("value", d.value); }
  void fields(const YieldFrom& d) { child("value", d.value); }
  void fields(const Comparison& d) {
    child("left", d.left);
    // Kept apart from the operands: a < b <= c gives left a, operators "<" and "<=", and
    // comparators b and c.
    list("operators", d.operators, [this](CompareOperator op) { out_ += unicode::debug_quoted(operator_text(op)); });
    nodes("comparators", d.comparators);
  }
  void fields(const Call& d) {
    child("function", d.function);
    call_arguments(d);
  }
  // Split from the function field because chain writes the function long before the arguments.
  void call_arguments(const Call& d) {
    nodes("arguments", d.arguments);
    list("keywords", d.keywords, [this](const Keyword& keyword) {
      open("Keyword");
      const std::string_view name = tree_.name_of(keyword);
      // An unnamed keyword shows a bare None; real names are quoted, so the two cannot be
      // confused.
      if (name.empty()) {
        word("name", "None");
      } else {
        text("name", name);
      }
      range("range", keyword.range);
      child("value", keyword.value);
      close();
    });
  }
  void fields(const FString& d) { parts(d.parts); }
  void fields(const TString& d) { parts(d.parts); }
  void fields(const StringLiteral& d) {
    text("value", d.value);
    // The parts keep quotes and prefixes, so two literals of equal value still differ when they
    // are spelled differently.
    list("parts", d.parts, [this](const StringPart& part) { string_part(part); });
  }
  void fields(const BytesLiteral& d) {
    text("value", d.value);
    list("parts", d.parts, [this](const StringPart& part) { string_part(part); });
  }
  void fields(const NumberLiteral& d) {
    word("kind", kNumberKinds[static_cast<std::size_t>(d.kind)]);
    text("text", d.text);
  }
  void fields(const BooleanLiteral& d) { flag("value", d.value); }
  void fields(const NoneLiteral&) {}
  void fields(const EllipsisLiteral&) {}
  void fields(const Attribute& d) {
    child("value", d.value);
    attribute_name(d);
  }
  void attribute_name(const Attribute& d) {
    text("name", d.name);
    range("name_range", d.name_range);
  }
  void fields(const Subscript& d) {
    child("value", d.value);
    child("index", d.index);
  }
  void fields(const Starred& d) { child("value", d.value); }
  void fields(const Name& d) { text("id", d.id); }
  void fields(const ListDisplay& d) { nodes("elements", d.elements); }
  void fields(const TupleDisplay& d) {
    nodes("elements", d.elements);
    // Turned off for comparisons, where (a, b) and a, b must count as the same tuple.
    if (options_.parenthesized_flags) flag("parenthesized", d.parenthesized);
  }
  void fields(const Slice& d) {
    child("lower", d.lower);
    child("upper", d.upper);
    child("step", d.step);
  }
  void fields(const IpyEscapeCommand& d) { text("value", d.value); }

  const Expression& tree_;
  DebugFormOptions options_;
  std::string out_;
  // One entry per open record, innermost last: true until that record has its first field.
  std::vector<bool> first_;
  bool too_deep_ = false;  // the stack ran short: the rest is written as "..."
};

}  // namespace

// Does not report a shortage of stack to the caller; the "..." in the text is the only sign of it.
std::string debug_form(const Expression& tree, NodeId id, DebugFormOptions options) {
  DebugWriter writer(tree, options);
  writer.node(id);
  return writer.take();
}

std::optional<std::string> comparable_form(const Expression& tree) {
  DebugWriter writer(tree, DebugFormOptions{.ranges = false, .parenthesized_flags = false});
  writer.node(tree.root);
  // A cut-off form is withheld, because two different trees cut at the same place could compare
  // equal.
  if (writer.too_deep()) return std::nullopt;
  return writer.take();
}

}  // namespace python_syntax
