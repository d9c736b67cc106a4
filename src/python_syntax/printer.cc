#include "python_syntax/printer.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>

#include "python_syntax/precedence.h"
#include "python_syntax/token.h"
#include "stack_guard/stack_guard.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace python_syntax {
namespace {

using Prec = Precedence;

bool is_surrogate(char32_t cp) { return cp >= 0xD800 && cp <= 0xDFFF; }

// A name that normalises to a keyword cannot be written plainly; its full-width first letter
// normalises back to it.
void append_identifier(std::string& out, std::string_view name) {
  if (!keyword_kind(name)) {
    out += name;
    return;
  }
  const char first = name.front();
  const char32_t wide = first >= 'a' ? U'\uFF41' + (first - 'a') : U'\uFF21' + (first - 'A');
  unicode::append_utf8(out, wide);
  out += name.substr(1);
}

class Printer {
 public:
  explicit Printer(const Expression& tree) : tree_(tree) {}

  std::expected<std::string, SyntaxError> run() {
    if (tree_.root == kNoNode) return std::string();
    const Node& root = tree_[tree_.root];
    const auto* tuple = std::get_if<TupleDisplay>(&root.data);
    const bool starred = tuple && std::any_of(tuple->elements.begin(), tuple->elements.end(),
                                              [this](NodeId id) { return tree_[id].kind() == NodeKind::Starred; });
    // Most nodes print a few bytes; room for them up front spares the text its regrowing.
    out_.reserve(16 * tree_.nodes.size());
    expression(tree_.root, starred ? Prec::Named : Prec::Tuple);
    if (too_deep_) return std::unexpected(stack_refusal(*too_deep_));
    return std::move(out_);
  }

 private:
  // ----- layout helpers

  void open(char bracket) {
    out_ += bracket;
    ++depth_;
  }

  void close(char bracket) {
    out_ += bracket;
    --depth_;
  }

  template <class T, class Write>
  void comma_separated(const std::vector<T>& items, Write write) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ", ";
      write(items[i]);
    }
  }

  // ----- expressions

  void expression(NodeId id, Prec context) {
    const Node& node = tree_[id];
    // Once refused, the frames unwind to where there is room again and print on; the text goes.
    if (stack_guard::exhausted()) [[unlikely]] {
      if (!too_deep_) too_deep_ = node.range;
      return;
    }
    const Prec own = precedence(node);
    const bool tuple = node.kind() == NodeKind::TupleDisplay;
    bool wrap = tuple ? false : own < context;
    // A lambda's colon at the top of a replacement field would start the format spec.
    if (node.kind() == NodeKind::Lambda && depth_ == field_depth_) wrap = true;
    if (wrap) open('(');
    std::visit([&](const auto& data) { print(data, node, context); }, node.data);
    if (wrap) close(')');
  }

  void print(const BooleanOperation& d, const Node&, Prec) {
    const Prec own = d.op == BooleanOperator::Or ? Prec::Or : Prec::And;
    for (std::size_t i = 0; i < d.values.size(); ++i) {
      if (i > 0) fmt::format_to(std::back_inserter(out_), " {} ", operator_text(d.op));
      expression(d.values[i], next(own));
    }
  }

  void print(const NamedExpression& d, const Node&, Prec) {
    expression(d.target, Prec::Atom);
    out_ += " := ";
    expression(d.value, Prec::Test);
  }

  // A chain prints its links in a loop; each is of the head's precedence, so none needs
  // parentheses.
  void print(const BinaryOperation& d, const Node&, Prec) {
    if (d.op == BinaryOperator::Pow) return print_powers(d);
    const Prec own = binary_precedence(d.op);
    std::vector<const BinaryOperation*> links;  // below `d`, the innermost last; most operations have none
    for (NodeId link = chained_left(tree_, d); link != kNoNode;
         link = chained_left(tree_, links.empty() ? d : *links.back())) {
      links.push_back(&std::get<BinaryOperation>(tree_[link].data));
    }
    expression((links.empty() ? d : *links.back()).left, own);
    const auto operand = [&](const BinaryOperation& link) {
      out_ += ' ';
      out_ += operator_text(link.op);
      out_ += ' ';
      expression(link.right, next(own));
    };
    for (auto link = links.rbegin(); link != links.rend(); ++link) operand(**link);
    operand(d);
  }

  // A chain of powers, a ** b ** c, nests on the right and prints in a loop too: a power
  // binds tighter than its exponent's place, so none needs parentheses.
  void print_powers(const BinaryOperation& d) {
    const BinaryOperation* link = &d;
    while (true) {
      expression(link->left, Prec::Await);
      out_ += " ** ";
      const Node& exponent = tree_[link->right];
      if (!is_power(exponent)) return expression(link->right, Prec::Factor);
      link = &std::get<BinaryOperation>(exponent.data);
    }
  }

  // A chain of unary operations prints in a loop.
  void print(const UnaryOperation& d, const Node&, Prec) {
    const UnaryOperation* link = &d;
    while (true) {
      out_ += operator_text(link->op);
      if (link->op == UnaryOperator::Not) out_ += ' ';
      const Prec place = link->op == UnaryOperator::Not ? Prec::Not : Prec::Factor;
      const Node& operand = tree_[link->operand];
      const auto* next_link = std::get_if<UnaryOperation>(&operand.data);
      if (next_link == nullptr || precedence(operand) < place) return expression(link->operand, place);
      link = next_link;
    }
  }

  // So does a chain of lambdas.
  void print(const Lambda& d, const Node&, Prec) {
    const Lambda* link = &d;
    while (true) {
      lambda_head(*link);
      const auto* next_link = std::get_if<Lambda>(&tree_[link->body].data);
      if (next_link == nullptr) return expression(link->body, Prec::Test);
      link = next_link;
    }
  }

  void lambda_head(const Lambda& d) {
    out_ += "lambda";
    bool first = true;
    const auto separator = [&] {
      out_ += first ? " " : ", ";
      first = false;
    };
    // A *args comes before the keyword-only parameters (the parameters are in source order), so
    // by the first of those the one pass has seen it if there is one.
    bool has_var_positional = false;
    bool keyword_only_started = false;
    for (std::size_t i = 0; i < d.parameters.size(); ++i) {
      const Parameter& parameter = d.parameters[i];
      has_var_positional = has_var_positional || parameter.kind == ParameterKind::VarPositional;
      if (parameter.kind == ParameterKind::KeywordOnly && !has_var_positional && !keyword_only_started) {
        separator();
        out_ += '*';
      }
      keyword_only_started = keyword_only_started || parameter.kind == ParameterKind::KeywordOnly;
      separator();
      if (parameter.kind == ParameterKind::VarPositional) out_ += '*';
      if (parameter.kind == ParameterKind::VarKeyword) out_ += "**";
      append_identifier(out_, d.name_of(parameter));
      if (parameter.default_value != kNoNode) {
        out_ += '=';
        expression(parameter.default_value, Prec::Test);
      }
      const bool last_positional_only = parameter.kind == ParameterKind::PositionalOnly &&
                                        (i + 1 == d.parameters.size() || d.parameters[i + 1].kind != ParameterKind::PositionalOnly);
      if (last_positional_only) {
        separator();
        out_ += '/';
      }
    }
    out_ += ": ";
  }

  // So does a chain of conditionals, a if b else c if d else e.
  void print(const Conditional& d, const Node&, Prec) {
    const Conditional* link = &d;
    while (true) {
      expression(link->body, next(Prec::Test));
      out_ += " if ";
      expression(link->test, next(Prec::Test));
      out_ += " else ";
      const auto* next_link = std::get_if<Conditional>(&tree_[link->orelse].data);
      if (next_link == nullptr) return expression(link->orelse, Prec::Test);
      link = next_link;
    }
  }

  void print(const DictDisplay& d, const Node&, Prec) {
    open('{');
    comma_separated(d.items, [this](const DictItem& item) {
      if (item.key == kNoNode) {
        out_ += "**";
        expression(item.value, Prec::BitOr);
      } else {
        expression(item.key, Prec::Test);
        out_ += ": ";
        expression(item.value, Prec::Test);
      }
    });
    close('}');
  }

  void print(const SetDisplay& d, const Node&, Prec) {
    if (d.elements.empty()) {
      out_ += "{*()}";  // there is no literal for an empty set
      return;
    }
    open('{');
    comma_separated(d.elements, [this](NodeId id) { element(id); });
    close('}');
  }

  // An item of a display: a walrus goes bare, a starred item unpacks.
  void element(NodeId id) { expression(id, Prec::Named); }

  void generators(const std::vector<Comprehension>& items) {
    for (const Comprehension& generator : items) {
      out_ += generator.is_async ? " async for " : " for ";
      target(generator.target);
      out_ += " in ";
      expression(generator.iterable, next(Prec::Test));
      for (NodeId condition : generator.conditions) {
        out_ += " if ";
        expression(condition, next(Prec::Test));
      }
    }
  }

  // A comprehension target: a tuple of targets goes bare.
  void target(NodeId id) {
    if (const auto* tuple = std::get_if<TupleDisplay>(&tree_[id].data); tuple && !tuple->elements.empty()) {
      bare_tuple(*tuple, Prec::BitOr);
      return;
    }
    expression(id, Prec::BitOr);
  }

  void print(const ListComprehension& d, const Node&, Prec) {
    open('[');
    element(d.element);
    generators(d.generators);
    close(']');
  }

  void print(const SetComprehension& d, const Node&, Prec) {
    open('{');
    element(d.element);
    generators(d.generators);
    close('}');
  }

  void print(const DictComprehension& d, const Node&, Prec) {
    open('{');
    expression(d.key, Prec::Test);
    out_ += ": ";
    expression(d.value, Prec::Test);
    generators(d.generators);
    close('}');
  }

  void print(const GeneratorExpression& d, const Node&, Prec) {
    open('(');
    element(d.element);
    generators(d.generators);
    close(')');
  }

  void print(const Await& d, const Node&, Prec) {
    out_ += "await ";
    expression(d.value, Prec::Atom);
  }

  // A yield always keeps its parentheses: almost no place takes it bare.
  void print(const Yield& d, const Node&, Prec) {
    open('(');
    out_ += "yield";
    if (d.value != kNoNode) {
      out_ += ' ';
      expression(d.value, Prec::Tuple);
    }
    close(')');
  }

  void print(const YieldFrom& d, const Node&, Prec) {
    open('(');
    out_ += "yield from ";
    expression(d.value, Prec::Test);
    close(')');
  }

  void print(const Comparison& d, const Node&, Prec) {
    expression(d.left, Prec::BitOr);
    for (std::size_t i = 0; i < d.operators.size() && i < d.comparators.size(); ++i) {
      fmt::format_to(std::back_inserter(out_), " {} ", operator_text(d.operators[i]));
      expression(d.comparators[i], Prec::BitOr);
    }
  }

  // The parentheses of a call and its arguments.
  void call_suffix(const Call& d) {
    open('(');
    const bool sole_generator = d.arguments.size() == 1 && d.keywords.empty() &&
                                tree_[d.arguments[0]].kind() == NodeKind::GeneratorExpression;
    if (sole_generator) {  // f(x for x in y): the call's parentheses serve the generator
      const auto& generator = std::get<GeneratorExpression>(tree_[d.arguments[0]].data);
      element(generator.element);
      generators(generator.generators);
    }
    bool first = true;
    for (NodeId argument : d.arguments) {
      if (sole_generator) break;
      if (!first) out_ += ", ";
      first = false;
      argument_value(argument);
    }
    for (const Keyword& keyword : d.keywords) {
      if (!first) out_ += ", ";
      first = false;
      const std::string_view name = tree_.name_of(keyword);
      if (name.empty()) {
        out_ += "**";
      } else {
        append_identifier(out_, name);
        out_ += '=';
      }
      expression(keyword.value, Prec::Test);
    }
    close(')');
  }

  // A positional argument or index item: *value takes any expression.
  void argument_value(NodeId id) {
    if (const auto* starred = std::get_if<Starred>(&tree_[id].data)) {
      out_ += '*';
      expression(starred->value, Prec::Test);
      return;
    }
    expression(id, Prec::Named);
  }

  void print(const FString& d, const Node&, Prec) { formatted(d.parts, 'f'); }
  void print(const TString& d, const Node&, Prec) { formatted(d.parts, 't'); }

  void print(const StringLiteral& d, const Node&, Prec) {
    const bool unicode_prefix = !d.parts.empty() && d.parts.front().prefix.unicode;
    if (unicode_prefix) out_ += 'u';
    quoted(d.value, preferred_quote(d.parts), false);
  }

  void print(const BytesLiteral& d, const Node&, Prec) {
    out_ += 'b';
    quoted(d.value, preferred_quote(d.parts), true);
  }

  void print(const NumberLiteral& d, const Node&, Prec) { out_ += d.text; }
  void print(const BooleanLiteral& d, const Node&, Prec) { out_ += d.value ? "True" : "False"; }
  void print(const NoneLiteral&, const Node&, Prec) { out_ += "None"; }
  void print(const EllipsisLiteral&, const Node&, Prec) { out_ += "..."; }

  // A chain of attributes, calls and subscripts, a.b(c)[d], prints its innermost object and
  // then each link's suffix in a loop.
  void print(const Attribute& d, const Node& node, Prec) {
    if (postfix_object(tree_[d.value]) != kNoNode) return postfix_chain(d.value, node);
    expression(d.value, Prec::Atom);
    attribute_suffix(d);
  }

  void print(const Call& d, const Node& node, Prec) {
    if (postfix_object(tree_[d.function]) != kNoNode) return postfix_chain(d.function, node);
    expression(d.function, Prec::Atom);  // one link, as every helper call has
    call_suffix(d);
  }

  void print(const Subscript& d, const Node& node, Prec) {
    if (postfix_object(tree_[d.value]) != kNoNode) return postfix_chain(d.value, node);
    expression(d.value, Prec::Atom);
    subscript_suffix(d);
  }

  [[gnu::noinline]] void postfix_chain(NodeId object, const Node& head) {
    const std::size_t first = links_.size();
    links_.push(&head);
    for (; postfix_object(tree_[object]) != kNoNode; object = postfix_object(tree_[object])) links_.push(&tree_[object]);
    expression(object, Prec::Atom);
    while (links_.size() > first) postfix_suffix(*links_.pop());
  }

  void postfix_suffix(const Node& link) {
    if (const auto* call = std::get_if<Call>(&link.data)) return call_suffix(*call);
    if (const auto* attribute = std::get_if<Attribute>(&link.data)) return attribute_suffix(*attribute);
    subscript_suffix(std::get<Subscript>(link.data));
  }

  void attribute_suffix(const Attribute& d) {
    // 1.real would read as the number 1. followed by a name.
    const auto* number = std::get_if<NumberLiteral>(&tree_[d.value].data);
    if (number && number->kind == NumberKind::Integer) out_ += ' ';
    out_ += '.';
    append_identifier(out_, d.name);
  }

  void subscript_suffix(const Subscript& d) {
    open('[');
    index_item_or_tuple(d.index);
    close(']');
  }

  void index_item_or_tuple(NodeId id) {
    const auto* tuple = std::get_if<TupleDisplay>(&tree_[id].data);
    if (tuple == nullptr || tuple->elements.empty()) return index_item(id);
    comma_separated(tuple->elements, [this](NodeId element_id) { index_item(element_id); });
    if (tuple->elements.size() == 1) out_ += ',';
  }

  void index_item(NodeId id) {
    if (tree_[id].kind() == NodeKind::Starred) return argument_value(id);
    expression(id, Prec::Named);
  }

  void print(const Slice& d, const Node&, Prec) {
    if (d.lower != kNoNode) expression(d.lower, Prec::Test);
    out_ += ':';
    if (d.upper != kNoNode) expression(d.upper, Prec::Test);
    if (d.step != kNoNode) {
      out_ += ':';
      expression(d.step, Prec::Test);
    }
  }

  void print(const Starred& d, const Node&, Prec) {
    out_ += '*';
    expression(d.value, Prec::BitOr);
  }

  void print(const Name& d, const Node&, Prec) { append_identifier(out_, d.id); }

  void print(const ListDisplay& d, const Node&, Prec) {
    open('[');
    comma_separated(d.elements, [this](NodeId id) { element(id); });
    close(']');
  }

  void print(const TupleDisplay& d, const Node&, Prec context) {
    if (!d.elements.empty() && context == Prec::Tuple) {
      bare_tuple(d, Prec::Test);
      return;
    }
    open('(');
    comma_separated(d.elements, [this](NodeId id) { element(id); });
    if (d.elements.size() == 1) out_ += ',';
    close(')');
  }

  void bare_tuple(const TupleDisplay& d, Prec items) {
    comma_separated(d.elements, [&](NodeId id) {
      if (tree_[id].kind() == NodeKind::Starred) return expression(id, Prec::Atom);
      expression(id, items);
    });
    if (d.elements.size() == 1) out_ += ',';
  }

  void print(const IpyEscapeCommand& d, const Node&, Prec) { out_ += d.value; }

  // ----- strings

  static char other_quote(char quote) { return quote == '"' ? '\'' : '"'; }

  static char preferred_quote(const std::vector<StringPart>& parts) { return parts.empty() ? '\'' : parts.front().quote; }

  // repr's choice, and inside a replacement field a quote no enclosing string uses.
  char choose_quote(std::string_view value, char preferred) const {
    const char other = other_quote(preferred);
    const bool has_preferred = value.find(preferred) != std::string_view::npos;
    const bool has_other = value.find(other) != std::string_view::npos;
    char quote = (has_preferred && !has_other) ? other : preferred;
    const auto in_use = [this](char q) { return std::find(open_quotes_.begin(), open_quotes_.end(), q) != open_quotes_.end(); };
    if (in_use(quote) && !in_use(other_quote(quote))) quote = other_quote(quote);
    return quote;
  }

  void quoted(std::string_view value, char preferred, bool bytes) {
    const char quote = choose_quote(value, preferred);
    out_ += quote;
    escaped(value, quote, bytes, false);
    out_ += quote;
  }

  // Whether an ASCII byte prints as itself in a literal of this quote.
  static bool plain_ascii(char c, char quote, bool braces) {
    return c >= 0x20 && c < 0x7F && c != quote && c != '\\' && !(braces && (c == '{' || c == '}'));
  }

  // Appends `value` escaped as repr escapes it for `quote`; in f- and t-string text braces double.

  void escaped(std::string_view value, char quote, bool bytes, bool braces) {
    for (std::size_t offset = 0; offset < value.size();) {
      // A run of plain ASCII, the most of most literals, is copied at once.
      std::size_t run = offset;
      while (run < value.size() && plain_ascii(value[run], quote, braces)) ++run;
      if (run != offset) {
        out_.append(value.substr(offset, run - offset));
        offset = run;
        continue;
      }
      const unicode::DecodedChar decoded =
          bytes ? unicode::DecodedChar{static_cast<unsigned char>(value[offset]), 1} : unicode::decode_at_allowing_surrogates(value, offset);
      const char32_t cp = decoded.code_point;
      if (cp == static_cast<unsigned char>(quote) || cp == '\\') {
        out_ += '\\';
        out_ += static_cast<char>(cp);
      } else if (braces && (cp == '{' || cp == '}')) {
        out_ += static_cast<char>(cp);
        out_ += static_cast<char>(cp);
      } else if (cp == '\n') {
        out_ += "\\n";
      } else if (cp == '\r') {
        out_ += "\\r";
      } else if (cp == '\t') {
        out_ += "\\t";
      } else if (cp < 0x20 || cp == 0x7F || (bytes && cp >= 0x80)) {
        fmt::format_to(std::back_inserter(out_), "\\x{:02x}", static_cast<std::uint32_t>(cp));
      } else if (cp < 0x80) {
        out_ += static_cast<char>(cp);
      } else if (is_surrogate(cp) || !unicode::is_printable(cp)) {
        if (cp < 0x100) {
          fmt::format_to(std::back_inserter(out_), "\\x{:02x}", static_cast<std::uint32_t>(cp));
        } else if (cp < 0x10000) {
          fmt::format_to(std::back_inserter(out_), "\\u{:04x}", static_cast<std::uint32_t>(cp));
        } else {
          fmt::format_to(std::back_inserter(out_), "\\U{:08x}", static_cast<std::uint32_t>(cp));
        }
      } else {
        out_.append(value.substr(offset, decoded.length));
      }
      offset += decoded.length;
    }
  }

  // All parts as one f- or t-string.
  void formatted(const std::vector<FormattedPart>& parts, char prefix) {
    std::string literal_text;  // for the quote choice
    for (const FormattedPart& part : parts) {
      literal_text += part.value;
      for (const FStringElement& element : part.elements) {
        literal_text += element.is_field ? element.debug_text : element.literal;
      }
    }
    const char preferred = parts.empty() ? '\'' : parts.front().written.quote;
    const char quote = choose_quote(literal_text, preferred);
    out_ += prefix;
    out_ += quote;
    open_quotes_.push_back(quote);
    for (const FormattedPart& part : parts) {
      escaped(part.value, quote, false, true);
      fstring_elements(part.elements, quote);
    }
    open_quotes_.pop_back();
    out_ += quote;
  }

  void fstring_elements(const std::vector<FStringElement>& elements, char quote) {
    for (const FStringElement& element : elements) {
      if (!element.is_field) {
        escaped(element.literal, quote, false, true);
        continue;
      }
      escaped(element.debug_text, quote, false, true);
      replacement_field(element, quote);
    }
  }

  void replacement_field(const FStringElement& field, char quote) {
    std::string saved;
    std::swap(saved, out_);
    const int saved_field_depth = field_depth_;
    field_depth_ = depth_;
    expression(field.expression, Prec::Tuple);
    field_depth_ = saved_field_depth;
    std::swap(saved, out_);
    out_ += '{';
    if (!saved.empty() && saved.front() == '{') out_ += ' ';  // {{ would be a literal brace
    out_ += saved;
    Conversion conversion = field.conversion;
    if (!field.debug_text.empty() && conversion == Conversion::None && !field.has_format_spec) conversion = Conversion::Repr;
    if (conversion != Conversion::None) {
      out_ += '!';
      out_ += static_cast<char>(conversion);
    }
    if (field.has_format_spec) {
      out_ += ':';
      fstring_elements(field.format_spec, quote);
    }
    out_ += '}';
  }

  const Expression& tree_;
  std::string out_;
  int depth_ = 0;         // brackets open around the current position
  int field_depth_ = -1;  // depth_ at the top of the innermost replacement field
  std::vector<char> open_quotes_;  // quotes of the f- and t-strings around the current position
  LinkStack<const Node*> links_;  // of the attribute, call and subscript chains being printed
  std::optional<ByteRange> too_deep_;  // the node where the stack ran short; the text is then dropped
};

}  // namespace

std::expected<std::string, SyntaxError> print_expression(const Expression& tree) { return Printer(tree).run(); }

}  // namespace python_syntax
