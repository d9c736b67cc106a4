#include "python_syntax/layout.h"

#include <fmt/format.h>

#include <algorithm>

#include "stack_guard/stack_guard.h"

namespace python_syntax {
namespace {

bool is_line_break(char c) { return c == '\n' || c == '\r'; }

class Layout {
 public:
  Layout(std::string_view text, const ParsedExpression& parsed)
      : text_(text), tree_(parsed.tree), tokens_(parsed.tokens) {}

  std::expected<Document, SyntaxError> run() {
    skip_trivia();
    if (tree_.root != kNoNode) node(tree_.root);
    while (!error_ && next_kind() == TokenKind::Newline) {
      flush_comments();
      ++cursor_;
      doc_.line(LineKind::Hard);
      need_break_ = false;
      skip_trivia();
    }
    flush_comments();
    if (!error_ && next_kind() != TokenKind::EndOfFile) fail("tokens left after the expression");
    if (error_) return std::unexpected(std::move(*error_));
    return std::move(doc_);
  }

 private:
  // ----- tokens and comments

  void fail(std::string description) {
    if (!error_) error_ = SyntaxError{std::move(description), {}};
  }

  void refuse_for_stack() {
    if (!error_) error_ = stack_refusal({});
  }

  const Token* next() const {
    if (error_ || cursor_ >= tokens_.size()) return nullptr;
    return &tokens_[cursor_];
  }
  TokenKind next_kind() const { return next() ? next()->kind : TokenKind::EndOfFile; }
  std::uint32_t next_start() const { return next() ? next()->range.start : static_cast<std::uint32_t>(text_.size()); }

  std::string_view source(ByteRange range) const { return text_.substr(range.start, range.end - range.start); }

  // Before anything is written: the comments on lines of their own that wait for the next
  // token, then the break that a comment at the end of the previous line needs.
  void prepare() {
    flush_comments();
    if (need_break_) {
      doc_.line(LineKind::Hard);
      need_break_ = false;
    }
  }

  void flush_comments() {
    for (const ByteRange& comment : pending_comments_) {
      doc_.line(LineKind::Hard);
      doc_.text(comment_text(comment));
      need_break_ = true;
    }
    pending_comments_.clear();
  }

  std::string_view comment_text(ByteRange range) const {
    std::string_view comment = source(range);
    while (!comment.empty() && (comment.back() == ' ' || comment.back() == '\t' || comment.back() == '\f')) {
      comment.remove_suffix(1);
    }
    return comment;
  }

  // Takes the comments and non-logical line breaks after the token just written: a comment
  // on that token's line stays there, the others go on lines of their own before the next.
  void skip_trivia() {
    comment_before_next_ = false;
    while (cursor_ < tokens_.size()) {
      const Token& token = tokens_[cursor_];
      if (token.kind == TokenKind::Comment) {
        comment_before_next_ = true;
        const bool same_line = written_any_ && pending_comments_.empty() && !need_break_ &&
                               std::none_of(text_.begin() + last_end_, text_.begin() + token.range.start, is_line_break);
        if (same_line) {
          // The comment waits for the end of its line, and the break after it, made before
          // the next text, breaks the groups around both.
          doc_.line_suffix(fmt::format("  {}", comment_text(token.range)));
          need_break_ = true;
        } else {
          pending_comments_.push_back(token.range);
        }
      } else if (token.kind != TokenKind::NonLogicalNewline) {
        return;
      }
      ++cursor_;
    }
  }

  // Writes the source of `range`, which the next tokens cover, and steps past them. A closer
  // ends its group first, so that a comment after it does not break the bracket it closed.
  void write_source(ByteRange range, bool ends_group = false) {
    if (error_) return;
    if (next() == nullptr || next()->range.start != range.start) return fail(fmt::format("no token at byte {}", range.start));
    prepare();
    doc_.text(source(range));
    if (ends_group) doc_.end_group();
    while (cursor_ < tokens_.size() && tokens_[cursor_].range.start < range.end) ++cursor_;
    last_end_ = range.end;
    written_any_ = true;
    skip_trivia();
  }

  // The next token, which must be of kind `wanted`.
  void token(TokenKind wanted, bool ends_group = false) {
    if (error_) return;
    if (next_kind() != wanted) {
      return fail(fmt::format("expected {} at byte {}, found {}", token_kind_name(wanted), next_start(),
                              token_kind_name(next_kind())));
    }
    write_source(next()->range, ends_group);
  }

  // The next token, an operator the tree has already told.
  void operator_token() {
    if (next() != nullptr) write_source(next()->range);
  }

  void space() {
    if (need_break_) {
      prepare();
    } else {
      doc_.text(" ");
    }
  }

  void line(LineKind kind) {
    if (need_break_) {
      doc_.line(LineKind::Hard);
      need_break_ = false;
      return;
    }
    doc_.line(kind);
  }

  void begin_group() {
    prepare();
    doc_.begin_group();
  }

  // ----- brackets

  // opener, items one per line when broken, closer. `item(i)` writes item i; a comma after
  // it is written when the source has one.
  template <class Item>
  void bracketed(TokenKind open, TokenKind close, std::size_t count, Item item, bool add_comma, bool magic_comma) {
    open_bracket(open);
    bool comma_written = false;
    for (std::size_t i = 0; i < count && !error_; ++i) {
      if (i > 0) line(LineKind::Space);
      item(i);
      comma_written = next_kind() == TokenKind::Comma;
      if (comma_written) token(TokenKind::Comma);
    }
    if (comma_written && magic_comma) doc_.break_group();
    if (count > 0 && !comma_written && add_comma && !comment_before_next_) doc_.if_break(",", "");
    close_bracket(close);
  }

  // An element and its comprehension clauses, inside brackets of their own.
  void comprehension(TokenKind open, TokenKind close, const auto& element, const std::vector<Comprehension>& generators) {
    open_bracket(open);
    clauses(element, generators);
    close_bracket(close);
  }

  // The start of a bracket: its group, the opener, and what it holds indented on a new line.
  void open_bracket(TokenKind open) {
    begin_group();
    token(open);
    doc_.begin_indent();
    line(LineKind::Soft);
  }

  // The end of a bracket: comments waiting for the closer stay inside, indented.
  void close_bracket(TokenKind close) {
    flush_comments();
    doc_.end_indent();
    line(LineKind::Soft);
    token(close, true);
  }

  void elements(TokenKind open, TokenKind close, const std::vector<NodeId>& items, bool one_element_tuple) {
    bracketed(open, close, items.size(), [&](std::size_t i) { node(items[i]); }, true, !one_element_tuple);
  }


  // ----- nodes

  bool has_own_parentheses(const Node& n) const {
    if (const auto* tuple = std::get_if<TupleDisplay>(&n.data)) return tuple->parenthesized;
    if (const auto* generator = std::get_if<GeneratorExpression>(&n.data)) {
      return generator->parenthesized && tree_[generator->element].outer_range.start > n.range.start;
    }
    return false;
  }

  void node(NodeId id) {
    if (error_) return;
    const Node& n = tree_[id];
    // Grouping parentheses: every opener before the node's own first token.
    std::size_t groups = 0;
    while (!error_ && next_kind() == TokenKind::Lpar && next_start() < n.range.start) {
      open_bracket(TokenKind::Lpar);
      ++groups;
    }
    if (++depth_ > kMaxHeight * 3) return fail(std::string(kNestedTooDeeply));
    if (stack_guard::exhausted()) return refuse_for_stack();
    std::visit([&](const auto& data) { print(data, n); }, n.data);
    --depth_;
    for (std::size_t i = 0; i < groups; ++i) close_bracket(TokenKind::Rpar);
  }

  void print(const BooleanOperation& d, const Node&) {
    begin_group();
    for (std::size_t i = 0; i < d.values.size(); ++i) {
      if (i > 0) {
        line(LineKind::Space);
        token(d.op == BooleanOperator::And ? TokenKind::And : TokenKind::Or);
        space();
      }
      node(d.values[i]);
    }
    doc_.end_group();
  }

  void print(const NamedExpression& d, const Node&) {
    node(d.target);
    space();
    token(TokenKind::ColonEqual);
    space();
    node(d.value);
  }

  void print(const BinaryOperation& d, const Node& n) {
    if (d.op == BinaryOperator::Pow) return print_powers(n);
    // The left spine of one level, unparenthesised, is one chain: a + b - c.
    std::vector<const BinaryOperation*> chain{&d};
    for (NodeId link = chained_left(tree_, d); link != kNoNode; link = chained_left(tree_, *chain.back())) {
      chain.push_back(&std::get<BinaryOperation>(tree_[link].data));
    }
    begin_group();
    node(chain.back()->left);
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
      line(LineKind::Space);
      operator_token();
      space();
      node((*link)->right);
    }
    doc_.end_group();
  }

  // Powers nest on the right, a ** b ** c, each in a group inside the one before; the links
  // have no parentheses of their own (see chain_link), so the chain is written in a loop.
  void print_powers(const Node& n) {
    const Node* link = &n;
    std::size_t groups = 0;
    while (true) {
      const BinaryOperation& power = std::get<BinaryOperation>(link->data);
      begin_group();
      ++groups;
      node(power.left);
      line(LineKind::Space);
      operator_token();
      space();
      const NodeId next_link = chain_link(tree_, *link);
      if (next_link == kNoNode) {
        node(power.right);
        break;
      }
      link = &tree_[next_link];
    }
    for (; groups > 0; --groups) doc_.end_group();
  }

  // The links of a chain have no parentheses of their own (see chain_link), so a chain is
  // written in a loop.
  void print(const UnaryOperation&, const Node& n) {
    const Node* link = &n;
    while (true) {
      operator_token();
      if (std::get<UnaryOperation>(link->data).op == UnaryOperator::Not) space();
      const NodeId next_link = chain_link(tree_, *link);
      if (next_link == kNoNode) return node(std::get<UnaryOperation>(link->data).operand);
      link = &tree_[next_link];
    }
  }

  void print(const Lambda&, const Node& n) {
    const Node* link = &n;
    while (true) {
      lambda_head(std::get<Lambda>(link->data));
      const NodeId next_link = chain_link(tree_, *link);
      if (next_link == kNoNode) return node(std::get<Lambda>(link->data).body);
      link = &tree_[next_link];
    }
  }

  void lambda_head(const Lambda& d) {
    token(TokenKind::Lambda);
    std::size_t parameter = 0;
    bool first = true;
    while (!error_ && next_kind() != TokenKind::Colon && next_kind() != TokenKind::EndOfFile) {
      if (first) space();
      first = false;
      const TokenKind kind = next_kind();
      if (kind == TokenKind::Comma) {
        token(TokenKind::Comma);
        if (next_kind() != TokenKind::Colon) space();
      } else if (kind == TokenKind::Name) {
        const std::uint32_t start = next_start();
        token(TokenKind::Name);
        while (parameter < d.parameters.size() && d.parameters[parameter].range.start < start) ++parameter;
        if (next_kind() == TokenKind::Equal) {
          token(TokenKind::Equal);
          if (parameter >= d.parameters.size() || d.parameters[parameter].default_value == kNoNode) {
            return fail("a lambda default without its parameter");
          }
          node(d.parameters[parameter].default_value);
        }
      } else {
        operator_token();  // / * **
      }
    }
    token(TokenKind::Colon);
    space();
  }

  void print(const Conditional& d, const Node&) {
    begin_group();
    const Conditional* link = &d;
    while (true) {
      node(link->body);
      line(LineKind::Space);
      token(TokenKind::If);
      space();
      node(link->test);
      line(LineKind::Space);
      token(TokenKind::Else);
      space();
      const Node& orelse = tree_[link->orelse];
      const auto* next_link = std::get_if<Conditional>(&orelse.data);
      if (next_link == nullptr || orelse.parenthesized()) break;
      link = next_link;
    }
    node(link->orelse);
    doc_.end_group();
  }

  void print(const DictDisplay& d, const Node&) {
    bracketed(TokenKind::Lbrace, TokenKind::Rbrace, d.items.size(), [&](std::size_t i) {
      const DictItem& item = d.items[i];
      if (item.key == kNoNode) {
        token(TokenKind::DoubleStar);
      } else {
        node(item.key);
        token(TokenKind::Colon);
        space();
      }
      node(item.value);
    }, true, true);
  }

  void print(const SetDisplay& d, const Node&) { elements(TokenKind::Lbrace, TokenKind::Rbrace, d.elements, false); }
  void print(const ListDisplay& d, const Node&) { elements(TokenKind::Lsqb, TokenKind::Rsqb, d.elements, false); }

  void print(const TupleDisplay& d, const Node& n) {
    if (has_own_parentheses(n)) return elements(TokenKind::Lpar, TokenKind::Rpar, d.elements, d.elements.size() == 1);
    // Items without brackets of their own (a yield's tuple, a target list): a comma after the
    // last is the tuple's when its range covers it.
    begin_group();
    for (std::size_t i = 0; i < d.elements.size() && !error_; ++i) {
      if (i > 0) line(LineKind::Space);
      node(d.elements[i]);
      if (next_kind() == TokenKind::Comma && next_start() < n.range.end) token(TokenKind::Comma);
    }
    doc_.end_group();
  }

  void print(const ListComprehension& d, const Node&) {
    comprehension(TokenKind::Lsqb, TokenKind::Rsqb, [&] { node(d.element); }, d.generators);
  }
  void print(const SetComprehension& d, const Node&) {
    comprehension(TokenKind::Lbrace, TokenKind::Rbrace, [&] { node(d.element); }, d.generators);
  }
  void print(const DictComprehension& d, const Node&) {
    comprehension(TokenKind::Lbrace, TokenKind::Rbrace, [&] {
      node(d.key);
      token(TokenKind::Colon);
      space();
      node(d.value);
    }, d.generators);
  }

  void print(const GeneratorExpression& d, const Node& n) {
    if (has_own_parentheses(n)) {
      return comprehension(TokenKind::Lpar, TokenKind::Rpar, [&] { node(d.element); }, d.generators);
    }
    // The whole of a bracketed text: the clauses chain without brackets.
    clauses([&] { node(d.element); }, d.generators);
  }

  // An element and its for and if clauses, one chain.
  void clauses(const auto& element, const std::vector<Comprehension>& generators) {
    begin_group();
    element();
    for (const Comprehension& generator : generators) {
      line(LineKind::Space);
      clause(generator);
    }
    doc_.end_group();
  }

  void clause(const Comprehension& generator) {
    if (generator.is_async) {
      token(TokenKind::Async);
      space();
    }
    token(TokenKind::For);
    space();
    node(generator.target);
    space();
    token(TokenKind::In);
    space();
    node(generator.iterable);
    for (NodeId condition : generator.conditions) {
      line(LineKind::Space);
      token(TokenKind::If);
      space();
      node(condition);
    }
  }

  void print(const Await& d, const Node&) {
    token(TokenKind::Await);
    space();
    node(d.value);
  }

  void print(const Yield& d, const Node&) {
    token(TokenKind::Yield);
    if (d.value == kNoNode) return;
    space();
    node(d.value);
  }

  void print(const YieldFrom& d, const Node&) {
    token(TokenKind::Yield);
    space();
    token(TokenKind::From);
    space();
    node(d.value);
  }

  void print(const Comparison& d, const Node&) {
    begin_group();
    node(d.left);
    for (std::size_t i = 0; i < d.operators.size() && i < d.comparators.size(); ++i) {
      line(LineKind::Space);
      const CompareOperator op = d.operators[i];
      if (op == CompareOperator::NotIn || op == CompareOperator::IsNot) {
        operator_token();
        space();
      }
      operator_token();
      space();
      node(d.comparators[i]);
    }
    doc_.end_group();
  }

  // A chain of attributes, calls and subscripts: its innermost object, then each suffix.
  void print(const Call&, const Node& n) { postfix_chain(n); }
  void print(const Subscript&, const Node& n) { postfix_chain(n); }
  void print(const Attribute&, const Node& n) { postfix_chain(n); }

  void postfix_chain(const Node& head) {
    std::vector<const Node*> links{&head};  // the innermost last
    for (NodeId link = chain_link(tree_, head); link != kNoNode; link = chain_link(tree_, *links.back())) {
      links.push_back(&tree_[link]);
    }
    node(postfix_object(*links.back()));
    for (auto link = links.rbegin(); link != links.rend() && !error_; ++link) {
      if (const auto* call = std::get_if<Call>(&(*link)->data)) {
        call_suffix(*call);
      } else if (const auto* subscript = std::get_if<Subscript>(&(*link)->data)) {
        subscript_suffix(*subscript);
      } else {
        attribute_suffix(std::get<Attribute>((*link)->data));
      }
    }
  }

  void call_suffix(const Call& d) {
    if (d.arguments.size() == 1 && d.keywords.empty()) {
      const Node& argument = tree_[d.arguments[0]];
      const auto* generator = std::get_if<GeneratorExpression>(&argument.data);
      if (generator != nullptr && !argument.parenthesized() && argument.range.start == next_start()) {
        return comprehension(TokenKind::Lpar, TokenKind::Rpar, [&] { node(generator->element); },
                             generator->generators);
      }
    }
    // Positional and keyword arguments in source order.
    struct Argument {
      std::uint32_t start;
      NodeId positional;
      const Keyword* keyword;
    };
    std::vector<Argument> arguments;
    arguments.reserve(d.arguments.size() + d.keywords.size());
    for (NodeId id : d.arguments) arguments.push_back({tree_[id].outer_range.start, id, nullptr});
    for (const Keyword& keyword : d.keywords) arguments.push_back({keyword.range.start, kNoNode, &keyword});
    std::stable_sort(arguments.begin(), arguments.end(), [](const Argument& a, const Argument& b) { return a.start < b.start; });
    // A sole argument in parentheses of its own takes no comma: (x), would read as a tuple.
    const bool sole_in_parentheses = arguments.size() == 1 && arguments[0].keyword == nullptr &&
                                     (tree_[arguments[0].positional].parenthesized() ||
                                      has_own_parentheses(tree_[arguments[0].positional]));
    bracketed(TokenKind::Lpar, TokenKind::Rpar, arguments.size(), [&](std::size_t i) {
      const Argument& argument = arguments[i];
      if (argument.keyword == nullptr) return node(argument.positional);
      if (argument.keyword->name_size == 0) {
        token(TokenKind::DoubleStar);
      } else {
        token(TokenKind::Name);
        token(TokenKind::Equal);
      }
      node(argument.keyword->value);
    }, !sole_in_parentheses, true);
  }

  void subscript_suffix(const Subscript& d) {
    const Node& index = tree_[d.index];
    const auto* tuple = std::get_if<TupleDisplay>(&index.data);
    if (tuple != nullptr && !tuple->parenthesized && !index.parenthesized() && !tuple->elements.empty()) {
      const bool several = tuple->elements.size() > 1;
      return bracketed(TokenKind::Lsqb, TokenKind::Rsqb, tuple->elements.size(),
                       [&](std::size_t i) { node(tuple->elements[i]); }, several, several);
    }
    bracketed(TokenKind::Lsqb, TokenKind::Rsqb, 1, [&](std::size_t) { node(d.index); }, false, false);
  }

  void print(const Slice& d, const Node& n) {
    if (d.lower != kNoNode) node(d.lower);
    token(TokenKind::Colon);
    if (d.upper != kNoNode) node(d.upper);
    if (next_kind() == TokenKind::Colon && next_start() < n.range.end) token(TokenKind::Colon);
    if (d.step != kNoNode) node(d.step);
  }

  void print(const Starred& d, const Node&) {
    token(TokenKind::Star);
    node(d.value);
  }

  void attribute_suffix(const Attribute& d) {
    // 1 .real: without the blank the dot would join the number.
    const Node& value = tree_[d.value];
    const auto* number = std::get_if<NumberLiteral>(&value.data);
    if (number != nullptr && number->kind == NumberKind::Integer && !value.parenthesized()) doc_.text(" ");
    token(TokenKind::Dot);
    token(TokenKind::Name);
  }

  // ----- literals: each written string whole, the parts of a concatenation as one chain

  void string_parts(const auto& parts, const auto& range_of) {
    if (parts.size() > 1) begin_group();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i > 0) line(LineKind::Space);
      write_source(range_of(parts[i]));
    }
    if (parts.size() > 1) doc_.end_group();
  }

  void print(const StringLiteral& d, const Node&) {
    string_parts(d.parts, [](const StringPart& part) { return part.range; });
  }
  void print(const BytesLiteral& d, const Node&) {
    string_parts(d.parts, [](const StringPart& part) { return part.range; });
  }
  void print(const FString& d, const Node&) {
    string_parts(d.parts, [](const FormattedPart& part) { return part.written.range; });
  }
  void print(const TString& d, const Node&) {
    string_parts(d.parts, [](const FormattedPart& part) { return part.written.range; });
  }

  void print(const NumberLiteral&, const Node&) { operator_token(); }
  void print(const BooleanLiteral& d, const Node&) { token(d.value ? TokenKind::True : TokenKind::False); }
  void print(const NoneLiteral&, const Node&) { token(TokenKind::None); }
  void print(const EllipsisLiteral&, const Node&) { token(TokenKind::Ellipsis); }
  void print(const Name&, const Node&) { token(TokenKind::Name); }
  void print(const IpyEscapeCommand&, const Node&) { fail("an escape command has no tokens"); }

  std::string_view text_;
  const Expression& tree_;
  const std::vector<Token>& tokens_;
  std::size_t cursor_ = 0;
  std::uint32_t last_end_ = 0;            // end of the last token written
  bool written_any_ = false;
  bool need_break_ = false;               // a comment ends the current line
  bool comment_before_next_ = false;      // a comment stands between the last token and the next
  std::vector<ByteRange> pending_comments_;  // comments on lines of their own, before the next token
  std::size_t depth_ = 0;
  Document doc_;
  std::optional<SyntaxError> error_;
};

}  // namespace

std::expected<Document, SyntaxError> layout_expression(std::string_view text, const ParsedExpression& parsed) {
  return Layout(text, parsed).run();
}

}  // namespace python_syntax
