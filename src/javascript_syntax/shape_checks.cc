/*
 * Finds JavaScript that the grammar accepted as a tree but the language refuses, and reports it as
 * diagnostics. check_shapes builds one ShapeChecker and calls check for each node index; check
 * switches on the node's kind and hands over to a helper for that rule. The helpers read the
 * node's children, siblings, parent and source text, and leave the tree as it is. Their reports
 * all go through refuse into the caller's vector, and a report does not end the pass, so one node
 * can yield several. Strict-mode rules, such as those on `with` and `delete`, apply whatever the
 * goal is.
 */
#include "javascript_syntax/shape_checks.h"

#include "javascript_syntax/identifier_names.h"
#include "javascript_syntax/literal_checks.h"
#include "javascript_syntax/regex_pattern.h"

namespace javascript_syntax {
namespace {

// Works on node indices, with kNone standing for a missing node, so the result of a child lookup
// has to be tested before it indexes the tree. It holds references and a view, not copies: the
// tree, the text and the error vector must outlive it.
class ShapeChecker {
 public:
  ShapeChecker(const SyntaxTree& tree, std::string_view text, Goal goal, std::vector<Diagnostic>& errors)
      : tree_(tree), text_(text), goal_(goal), errors_(errors) {}

  // Judges this one node and does not descend; children are judged when the caller reaches their
  // own indices. A kind with no case here has no shape rule and passes.
  void check(std::uint32_t index) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case Kind::jsx: return refuse(index, "JSX is not part of JavaScript");
      case Kind::hash_bang_line:
        // The grammar takes one after leading white space too; only a module's first bytes may be one.
        if (node.start != 0 || goal_ != Goal::module) refuse(index, "#! is only allowed at the start of a module");
        return;
      case Kind::error: return refuse(index, "Unexpected token");
      case Kind::number:
        if (!is_valid_number(text_of(text_, node), byte_at(node.end))) refuse(index, "Invalid number");
        return;
      case Kind::escape_sequence:
        if (!is_valid_escape(text_of(text_, node), byte_at(node.end))) refuse(index, "Invalid escape sequence");
        return;
      case Kind::regex: return check_regex(index);
      case Kind::string:
        if (!is_valid_string_literal(text_of(text_, node))) refuse(index, "Invalid or unexpected token");
        return;
      case Kind::identifier:
      case Kind::shorthand_property_identifier:
      case Kind::shorthand_property_identifier_pattern:
      case Kind::statement_identifier: return check_name(index, takes_reserved_word(index));
      // After a dot or as a written-out key any word will do, as in `a.class` or `{ if: 1 }`. The
      // shorthand `{ if }` also reads a variable of that name, so it goes through the stricter
      // case above.
      case Kind::property_identifier: return check_name(index, true);
      case Kind::private_property_identifier: return check_private_name(index);
      case Kind::unary_expression: return check_unary(index);
      case Kind::binary_expression: return check_binary(index);
      // Only the condition is limited. The two branches may be assignments or arrows without
      // parentheses, as in `a ? b = 1 : c => d`.
      case Kind::ternary_expression: return check_operand(tree_.child(index, Field::condition));
      case Kind::member_expression:
      // Just the part before the dot or bracket matters here; the index in `a[b = 1]` may be a
      // whole assignment.
      case Kind::subscript_expression: return check_operand(tree_.child(index, Field::object));
      case Kind::update_expression: return check_update(index);
      case Kind::await_expression: return check_operand(tree_.first_named_child(index));
      case Kind::class_heritage: return check_operand(tree_.first_named_child(index));
      case Kind::call_expression: return check_call(index);
      case Kind::new_expression: return check_new(index);
      case Kind::arrow_function: return check_arrow(index);
      case Kind::function_declaration:
      case Kind::function_expression:
      case Kind::generator_function:
      case Kind::generator_function_declaration: return check_async_line(index);
      case Kind::method_definition: return check_method(index);
      case Kind::if_statement:
      case Kind::while_statement:
      case Kind::do_statement:
      case Kind::for_statement:
      case Kind::labeled_statement:
      case Kind::with_statement: return check_statement_body(index);
      // The check of an if statement looks only at its consequence, so the else branch is covered
      // here, from its own node. `else if` passes because an if statement is no declaration.
      case Kind::else_clause: return check_body(tree_.first_named_child(index));
      case Kind::for_in_statement: return check_for_in(index);
      case Kind::formal_parameters:
      // Array patterns get no check for holes: `[, b]` is legal and skips an element.
      case Kind::array_pattern: return check_rest_last(index);
      case Kind::object_pattern:
        check_rest_last(index);
        return check_no_holes(index);
      case Kind::arguments:
      case Kind::object:
      case Kind::named_imports:
      case Kind::export_clause: return check_no_holes(index);
      case Kind::expression_statement: return check_statement_start(index);
      case Kind::try_statement:
        if (tree_.child(index, Field::handler) == kNone && tree_.child(index, Field::finalizer) == kNone) {
          refuse(index, "Missing catch or finally after try");
        }
        return;
      case Kind::variable_declarator: return check_declarator(index);
      case Kind::throw_statement:
        // The first child is the keyword itself. Were the break let through, the operand would be
        // taken for part of a statement that the language ends right after `throw`.
        if (line_break_after(tree_[index].first_child)) refuse(index, "Illegal newline after throw");
        return;
      case Kind::import_statement:
      case Kind::export_statement:
        // Index 0 is the root, so only its direct children count as top level; an import inside a
        // block has the block as its parent and is refused.
        if (node.parent != 0 || goal_ != Goal::module) {
          refuse(index, "import and export may only appear at the top level of a module");
        }
        return;
      default: return;
    }
  }

 private:
  // Gives '\0' past the end, so a literal that closes the text can still ask for the byte after it
  // without an out-of-range read.
  char byte_at(std::uint32_t offset) const { return offset < text_.size() ? text_[offset] : '\0'; }

  // Records the message with the byte range of the whole node. It does not stop the caller: a
  // helper that wants a single report has to return along with it, and the others go on to their
  // next test.
  void refuse(std::uint32_t index, const char* message) {
    errors_.push_back({message, {tree_[index].start, tree_[index].end}});
  }

  // Names a module may not bind or read; import and export lists also carry plain names (the
  // imported and exported ones), which may be any word.
  bool takes_reserved_word(std::uint32_t index) const {
    const Node& node = tree_[index];
    if (node.parent == kNone) return false;
    Kind parent = tree_[node.parent].kind;
    if (parent == Kind::export_specifier || parent == Kind::namespace_export) return true;
    // In `import { default as x }` the name is only the exported one, so any word will do, while
    // the alias `x` is bound and stays restricted. In `import { if }` there is no alias, the name
    // is itself the binding, and the answer is false.
    return parent == Kind::import_specifier && node.field == Field::name &&
           tree_.child(node.parent, Field::alias) != kNone;
  }

  void check_name(std::uint32_t index, bool reserved_allowed) {
    std::string_view written = text_of(text_, tree_[index]);
    if (is_plain_ascii(written)) {  // the lexer only takes well-formed ASCII names
      if (!reserved_allowed && is_reserved_word(written)) refuse(index, "Reserved word used as a name");
      return;
    }
    // Other spellings are judged by the name that identifier_value gives back, not by the written
    // text, so the reserved-word test has to come after the validity test.
    IdentifierValue value = identifier_value(written);
    if (!value.valid) return refuse(index, "Invalid identifier");
    if (!reserved_allowed && is_reserved_word(value.name)) refuse(index, "Reserved word used as a name");
  }

  // Flags come first because the pattern is judged in their light, and bad flags end the check, so
  // one literal gets at most one report. A missing flags or pattern child is treated as empty
  // text.
  void check_regex(std::uint32_t index) {
    std::uint32_t flags = tree_.child_of_kind(index, Kind::regex_flags);
    std::string_view written_flags = flags == kNone ? std::string_view() : text_of(text_, tree_[flags]);
    if (!is_valid_regex_flags(written_flags)) return refuse(index, "Invalid regular expression flags");
    std::uint32_t pattern = tree_.child_of_kind(index, Kind::regex_pattern);
    std::string_view written_pattern = pattern == kNone ? std::string_view() : text_of(text_, tree_[pattern]);
    if (!is_valid_regex_pattern(written_pattern, written_flags)) refuse(index, "Invalid regular expression");
  }

  void check_private_name(std::uint32_t index) {
    std::string_view written = text_of(text_, tree_[index]);
    // The first character is the `#`, dropped before the name is judged. A lone `#` has size 1 and
    // is refused before an empty name could be passed on. Reserved words are not tested, since
    // `#if` is a legal private name.
    if (written.size() < 2 || !identifier_value(written.substr(1)).valid) refuse(index, "Invalid private name");
  }

  // An empty result means the node has no operator child; it equals none of the operators the
  // callers compare with, so they need no test of their own.
  std::string_view operator_of(std::uint32_t index) const {
    std::uint32_t op = tree_.child(index, Field::operator_);
    return op == kNone ? std::string_view() : text_of(text_, tree_[op]);
  }

  // An operand that binds tighter than an assignment-level expression: an arrow, assignment,
  // yield or conditional there means the grammar read it without the parentheses JS requires.
  void check_operand(std::uint32_t index) {
    // Lets callers pass the result of a child lookup straight in; an absent operand is not
    // reported here.
    if (index == kNone) return;
    switch (tree_[index].kind) {
      case Kind::arrow_function:
      case Kind::assignment_expression:
      case Kind::augmented_assignment_expression:
      case Kind::yield_expression:
      case Kind::ternary_expression: return refuse(index, "This expression needs parentheses here");
      default: return;
    }
  }

  void check_unary(std::uint32_t index) {
    std::uint32_t argument = tree_.child(index, Field::argument);
    check_operand(argument);
    if (operator_of(index) != "delete") return;
    // Parentheses do not change what is deleted: `delete (a)` is refused just like `delete a`.
    std::uint32_t target = without_parentheses(tree_, argument);
    if (target == kNone) return;
    // undefined_name is a kind apart from identifier, so testing for identifier alone would let it
    // through.
    if (tree_[target].kind == Kind::identifier || tree_[target].kind == Kind::undefined_name) {
      refuse(index, "Deleting a plain name is not allowed in strict code");
    }
    // Only a member expression can end in a private name, so `delete this.#x` is refused, while
    // `delete a.b` and `delete a[0]` pass.
    std::uint32_t property = tree_[target].kind == Kind::member_expression ? tree_.child(target, Field::property) : kNone;
    if (property != kNone && tree_[property].kind == Kind::private_property_identifier) {
      refuse(index, "Private fields cannot be deleted");
    }
  }

  bool is_logical(std::uint32_t index) const {
    if (index == kNone || tree_[index].kind != Kind::binary_expression) return false;
    std::string_view op = operator_of(index);
    return op == "||" || op == "&&";
  }

  bool is_coalesce(std::uint32_t index) const {
    return index != kNone && tree_[index].kind == Kind::binary_expression && operator_of(index) == "??";
  }

  void check_binary(std::uint32_t index) {
    std::uint32_t left = tree_.child(index, Field::left);
    std::uint32_t right = tree_.child(index, Field::right);
    check_operand(left);
    check_operand(right);
    std::string_view op = operator_of(index);
    // `-a ** b` is refused and `(-a) ** b` passes, because the left child is then the
    // parenthesized expression. The right side is not tested: `a ** -b` is legal.
    if (op == "**" && left != kNone &&
        (tree_[left].kind == Kind::unary_expression || tree_[left].kind == Kind::await_expression)) {
      refuse(index, "A unary expression before ** needs parentheses");
    }
    if (op == "??" && (is_logical(left) || is_logical(right))) refuse(index, "?? cannot be mixed with || or &&");
    if ((op == "||" || op == "&&") && (is_coalesce(left) || is_coalesce(right))) {
      refuse(index, "?? cannot be mixed with || or &&");
    }
  }

  void check_call(std::uint32_t index) {
    std::uint32_t callee = tree_.child(index, Field::function);
    check_operand(callee);
    if (callee != kNone && tree_[callee].kind == Kind::import_keyword) check_import_call(index);
    std::uint32_t arguments = tree_.child(index, Field::arguments);
    // A tagged template is a call whose arguments child is the template string itself, so this
    // catches a tag such as `a?.b` directly before a template.
    if (arguments != kNone && tree_[arguments].kind == Kind::template_string && in_optional_chain(tree_, callee)) {
      refuse(index, "An optional chain cannot be the tag of a template");
    }
  }

  void check_new(std::uint32_t index) {
    std::uint32_t callee = tree_.child(index, Field::constructor);
    check_operand(callee);
    // `new import(a)` reads as `new` of the call: an import call is no constructor.
    std::uint32_t import_call = callee != kNone && tree_[callee].kind == Kind::call_expression ? tree_.child(callee, Field::function) : callee;
    // Two readings meet here: a callee that is a call made on `import`, and a callee that is the
    // keyword itself. In `new (import(a))` the callee is a parenthesized expression, so it passes.
    if (import_call != kNone && tree_[import_call].kind == Kind::import_keyword) refuse(index, "Cannot use new with import");
    if (in_optional_chain(tree_, callee)) refuse(index, "An optional chain cannot follow new");
  }

  // A postfix `++` or `--` must be on its operand's line; after a line break it is a prefix
  // operator of the next statement.
  void check_update(std::uint32_t index) {
    std::uint32_t argument = tree_.child(index, Field::argument);
    check_operand(argument);
    // Equal starts mark the postfix form: in `a++` the operand begins where the whole node does,
    // while in `++a` it begins after the operator. The prefix form may have a line break, so it
    // must not reach the second test.
    if (argument != kNone && tree_[argument].start == tree_[index].start && line_break_after(argument)) {
      refuse(index, "Unexpected token after a line break");
    }
  }

  // `async` must be on the same line as what it makes asynchronous.
  void check_async_line(std::uint32_t index) {
    std::uint32_t async_token = tree_.token_child(index, "async", text_);
    if (async_token == kNone) return;
    std::uint32_t next = tree_[async_token].next_sibling;
    // Looks at the text between the two siblings. For `async function` at offset 0 the token ends
    // at 5 and the next starts at 6, so one byte is examined.
    if (next != kNone && has_line_terminator(text_.substr(tree_[async_token].end, tree_[next].start - tree_[async_token].end))) {
      refuse(index, "No line break is allowed after async");
    }
  }

  void check_arrow(std::uint32_t index) {
    check_async_line(index);
    std::uint32_t previous = kNone;
    // Keeps the child just before the arrow, so that the gap between them can be examined. With
    // `(a)`, a line feed and `=>`, the parameters end at 3 and the arrow starts at 4, so the gap
    // is the line feed. A break after the arrow is legal, hence the return once it is found.
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind == Kind::token && text_of(text_, tree_[c]) == "=>") {
        if (previous != kNone && has_line_terminator(text_.substr(tree_[previous].end, tree_[c].start - tree_[previous].end))) {
          refuse(index, "No line break is allowed before =>");
        }
        return;
      }
      previous = c;
    }
  }

  void check_method(std::uint32_t index) {
    check_async_line(index);
    std::uint32_t name = tree_.child(index, Field::name);
    bool getter = false;
    bool setter = false;
    bool asynchronous = false;
    // Stopping at the name keeps a method called `get` or `set` from passing for an accessor: in
    // `get() {}` the word is the name and there is no modifier before it.
    for (std::uint32_t c = tree_[index].first_child; c != kNone && c != name; c = tree_[c].next_sibling) {
      std::string_view word = text_of(text_, tree_[c]);
      getter = getter || (tree_[c].kind == Kind::token && word == "get");
      setter = setter || (tree_[c].kind == Kind::token && word == "set");
      asynchronous = asynchronous || (tree_[c].kind == Kind::token && word == "async");
    }
    if (!getter && !setter) return;
    if (asynchronous) refuse(index, "An accessor cannot be async");
    std::uint32_t parameters = tree_.child(index, Field::parameters);
    std::size_t count = 0;
    bool rest = false;
    for (std::uint32_t c = parameters == kNone ? kNone : tree_[parameters].first_child; c != kNone; c = tree_[c].next_sibling) {
      // Parentheses and commas are tokens, so only the parameters are counted. `set x(a, b)`
      // counts 2 and is refused; `set x(...a)` counts 1 and is refused for its rest element.
      if (tree_[c].kind == Kind::token) continue;
      ++count;
      rest = rest || tree_[c].kind == Kind::rest_pattern;
    }
    if (getter && count != 0) refuse(index, "A getter takes no parameters");
    if (setter && (count != 1 || rest)) refuse(index, "A setter takes exactly one parameter");
  }

  // `var` is deliberately no match, as `if (a) var b;` is legal. A block is a kind of its own, so
  // declarations inside braces pass.
  static bool is_declaration(Kind kind) {
    return kind == Kind::lexical_declaration || kind == Kind::class_declaration ||
           kind == Kind::function_declaration || kind == Kind::generator_function_declaration;
  }

  void check_body(std::uint32_t index) {
    if (index != kNone && is_declaration(tree_[index].kind)) refuse(index, "A declaration cannot be the body of a statement");
  }

  void check_statement_body(std::uint32_t index) {
    // An if statement keeps its body under another field than the loops, labels and `with`.
    // Reading the wrong field would find nothing and let a declaration through.
    check_body(tree_.child(index, tree_[index].kind == Kind::if_statement ? Field::consequence : Field::body));
    if (tree_[index].kind == Kind::with_statement) refuse(index, "with is not allowed in strict code");
  }

  // `import(specifier)` or `import(specifier, options)`, a trailing comma allowed, no spread.
  void check_import_call(std::uint32_t index) {
    std::uint32_t arguments = tree_.child(index, Field::arguments);
    // Rejects `import` tagged onto a template, where the arguments child is a template string and
    // not a list.
    if (arguments == kNone || tree_[arguments].kind != Kind::arguments) return refuse(index, "Invalid import call");
    std::size_t count = 0;
    for (std::uint32_t c = tree_[arguments].first_child; c != kNone; c = tree_[c].next_sibling) {
      // Reported at the spread itself, and it ends the check, since a spread leaves the number of
      // arguments unknown.
      if (tree_[c].kind == Kind::spread_element) return refuse(c, "import() does not take spread arguments");
      if (tree_[c].kind != Kind::token) ++count;
    }
    if (count == 0 || count > 2) refuse(index, "import() takes one or two arguments");
  }

  // Looks at the gap up to the next sibling: the operator when check_update passes an operand, the
  // thrown expression when it is given the `throw` keyword. With no sibling there is no gap, and
  // the answer is false.
  bool line_break_after(std::uint32_t token) const {
    if (token == kNone || tree_[token].next_sibling == kNone) return false;
    std::uint32_t next = tree_[token].next_sibling;
    return has_line_terminator(text_.substr(tree_[token].end, tree_[next].start - tree_[token].end));
  }

  // Lists whose commas separate items and may trail the last one, never stand for an item:
  // arguments, object literals and patterns, import and export lists.
  void check_no_holes(std::uint32_t index) {
    bool after_item = false;
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind != Kind::token) {
        after_item = true;
        continue;
      }
      // In `(a, , b)` the item sets after_item, the first comma passes and clears it, and the
      // second comma is refused. In `(a,)` the closing token is no comma, so the trailing one
      // stands. A leading comma fails because the opening token leaves the flag false.
      if (!after_item && text_of(text_, tree_[c]) == ",") return refuse(c, "Unexpected token ','");
      after_item = false;
    }
  }

  // An expression statement cannot begin with `{`, `function`, `async function` or `class`:
  // there the language reads a block or a declaration. A `for` head is no statement.
  void check_statement_start(std::uint32_t index) {
    const Node& statement = tree_[index];
    if (statement.parent != kNone && tree_[statement.parent].kind == Kind::for_statement) return;
    // Goes down the leftmost edge for as long as a child begins exactly where the statement does,
    // so `{}.a` is caught although its object lies below a member expression. For `({})` the
    // descent ends at the `(` token, which has no children.
    for (std::uint32_t c = statement.first_child; c != kNone && tree_[c].start == statement.start; c = tree_[c].first_child) {
      switch (tree_[c].kind) {
        case Kind::object:
          if (reads_as_block(c, index)) return;
          return refuse(index, "Unexpected token at the start of a statement");
        case Kind::object_pattern:
        case Kind::function_expression:
        case Kind::generator_function:
        case Kind::class_expression: return refuse(index, "Unexpected token at the start of a statement");
        default: break;
      }
    }
  }

  // A whole statement `{ a, b }` or `{ a: b, c }` that the grammar took for an object is a block
  // holding an expression or a labelled one.
  bool reads_as_block(std::uint32_t object, std::uint32_t statement) const {
    // The object must be the whole expression: in `{ a }.b` it sits deeper, and what follows the
    // block would not parse.
    if (tree_[statement].first_child != object) return false;
    bool first = true;
    for (std::uint32_t c = tree_[object].first_child; c != kNone; c = tree_[c].next_sibling) {
      Kind kind = tree_[c].kind;
      if (kind == Kind::token || kind == Kind::shorthand_property_identifier) {
        std::uint32_t next = tree_[c].next_sibling;
        if (next != kNone && text_of(text_, tree_[c]) == "," && text_of(text_, tree_[next]) == "}") {
          return false;  // `{ a: b, }`: a comma before the block's end
        }
        // Stays true across the opening brace and turns false at the first item, so that a later
        // pair can be told from a leading one.
        first = first && kind == Kind::token;
        continue;
      }
      std::uint32_t key = tree_.child(c, Field::key);
      // A label can only open the block: `{ a: b, c }` reads as label `a` before `b, c`, but in `{
      // a, b: c }` the colon comes too late. The key must also be a plain name, so `{ "a": b }`
      // fails, as do methods and spreads.
      if (!first || kind != Kind::pair || key == kNone || tree_[key].kind != Kind::property_identifier) return false;
      std::uint32_t value = tree_.child(c, Field::value);
      Kind labelled = value == kNone ? Kind::other : tree_[value].kind;
      if (labelled == Kind::function_expression || labelled == Kind::generator_function || labelled == Kind::class_expression) {
        return false;  // a labelled declaration, which strict code refuses
      }
      first = false;
    }
    return true;
  }

  // A destructuring declaration needs an initializer (a for-in or for-of head has no declarator).
  void check_declarator(std::uint32_t index) {
    std::uint32_t name = tree_.child(index, Field::name);
    // A declarator with a value passes whatever its name is; without one, `let a;` passes and `let
    // [a];` does not.
    if (name == kNone || tree_.child(index, Field::value) != kNone) return;
    if (tree_[name].kind == Kind::array_pattern || tree_[name].kind == Kind::object_pattern) {
      refuse(index, "Missing initializer in destructuring declaration");
    }
  }

  void check_for_in(std::uint32_t index) {
    if (tree_.child(index, Field::value) != kNone) refuse(index, "for-in initializers are not allowed in strict code");
    // The `of` token tells the two loops apart. A comma expression on the right is legal in `for
    // (a in b, c)` but not after `of`.
    if (tree_.token_child(index, "of", text_) != kNone) {
      std::uint32_t right = tree_.child(index, Field::right);
      if (right != kNone && tree_[right].kind == Kind::sequence_expression) refuse(right, "for-of takes one expression");
      std::uint32_t left = tree_.child(index, Field::left);
      bool declares = tree_.child(index, Field::kind) != kNone;
      // Only the bare `for (async of b)` is refused. `for (let async of b)` declares the name and
      // `for await (async of b)` carries the await token, and both are legal.
      if (!declares && left != kNone && tree_.token_child(index, "await", text_) == kNone &&
          tree_[left].kind == Kind::identifier && text_of(text_, tree_[left]) == "async") {
        refuse(left, "The left-hand side of a for-of loop may not be 'async'");
      }
    }
    // Runs whatever the head looked like, so a bad head and a declaration as the body are both
    // reported.
    check_statement_body(index);
  }

  // A rest element ends its list: nothing, not even a comma, follows it.
  void check_rest_last(std::uint32_t index) {
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind != Kind::rest_pattern) continue;
      std::uint32_t next = tree_[c].next_sibling;
      if (next == kNone) continue;
      std::string_view after = text_of(text_, tree_[next]);
      // Only a closing bracket may come next. In `[...a]` that is `]`; in `[...a, b]` and
      // `[...a,]` it is the comma, which is refused.
      if (tree_[next].kind != Kind::token || (after != ")" && after != "]" && after != "}")) {
        refuse(c, "A rest element must be last");
      }
    }
  }

  const SyntaxTree& tree_;
  // Node starts and ends are byte offsets into this view, so it must be the very text the tree was
  // parsed from.
  std::string_view text_;
  Goal goal_;
  std::vector<Diagnostic>& errors_;
};

}  // namespace

// Goes through the nodes in storage order with a plain loop, so deep nesting costs no call stack
// here. Diagnostics are appended in that order after those the vector already holds; an unchanged
// size means nothing was refused.
void check_shapes(const SyntaxTree& tree, std::string_view text, Goal goal, std::vector<Diagnostic>& errors) {
  ShapeChecker checker(tree, text, goal, errors);
  for (std::uint32_t index = 0; index < tree.nodes.size(); ++index) checker.check(index);
}

}  // namespace javascript_syntax
