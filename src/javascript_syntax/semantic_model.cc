// Scopes, bindings and references of a module, and the early errors that need them, in one walk
// over the tree with an explicit work stack.
//
// Declarations are hoisted when their scope opens (a block's lexical names, a function body's
// `var`s from all its nested blocks, parameters), so every reference is resolved the moment it is
// met, against the bindings currently in scope. The bindings in scope form one stack; each entry
// links to the entry its name shadows, so a name's innermost binding is found in one step.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "javascript_syntax/diagnostics.h"
#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/static_names.h"
#include "keyed_hash/keyed_hash.h"

namespace javascript_syntax {
namespace {

// The kind decides what `declare` and `check_var_crossing` do when a name is met twice; `resolve`
// does not look at it.
enum class BindingKind : std::uint8_t {
  var,
  function_var,  // a function declared at the top of a function body: `var`-like
  parameter,
  lexical,  // let, const, class, a function in a block or at module level
  import,
  simple_catch,  // `catch (e)`: a `var e` in its block is allowed
  pattern_catch,
  own_name,  // a named function expression's or a class's name inside itself
  implicit_arguments,
};

// Two var-like declarations of a name in one scope share a symbol. For `var a; function a() {}` in
// a function body, the function is declared first and the `var` then finds it and adds nothing.
// Repeated parameters are the exception, which `declare` refuses before it asks this.
bool is_var_like(BindingKind kind) {
  return kind == BindingKind::var || kind == BindingKind::function_var || kind == BindingKind::parameter;
}

// `declare` reads the innermost kind to see whether the scope directly outside shares its names:
// `function_body` is matched with parameters and `catch_body` with the catch parameter. The other
// kinds shadow freely.
enum class ScopeKind : std::uint8_t { module, own_name, parameters, function_body, block, catch_parameter, catch_body, class_scope };

// One entry of the stack of names in scope. It goes away when its scope closes, while the symbol
// it points to stays in the model.
struct Binding {
  std::uint32_t symbol;
  std::uint32_t scope;     // depth in the scope stack
  std::uint32_t previous;  // the binding of the same name this one shadows, or kNone
  std::uint32_t name;
  BindingKind kind;
};

struct Scope {
  ScopeKind kind;
  std::uint32_t bindings_from;  // its bindings are the entries from here to the stack's top
  bool var_scope;               // a function body, static block or the module: `var`s go here
};

// What a task does when it is popped. The last three open a scope, and they are tasks rather than
// direct calls because something before them, such as a parameter default or a switch
// discriminant, must be visited while that scope is still closed.
enum class Action : std::uint8_t { visit, visit_target, visit_binding, close_scope, function_body, catch_body, switch_cases };

// `binding` is read only for `visit_binding`, and `node` is kNone for `close_scope`.
struct Task {
  Action action;
  BindingKind binding;
  std::uint32_t node;
};

// Serves one run over one tree. Opening a scope declares its names at once and then schedules its
// contents, so a reference met later finds them whatever the source order. Tasks are popped last
// in, first out: what must happen last, such as closing the scope, is pushed first.
class SemanticBuilder {
 public:
  // `visible_` has one slot for each distinct name of the tree and is indexed by the number that
  // an identifier node carries as its data.
  SemanticBuilder(const Tree& tree, std::string_view text, SemanticModel& model)
      : tree_(tree), text_(text), model_(model), visible_(tree.names.size(), kNone) {}

  void run(Goal goal) {
    std::uint32_t program = tree_.root();
    model_.scoping.references.reserve(tree_.identifiers);
    // The implicit `arguments` symbols have no identifier node of their own, so the functions are
    // added to the estimate.
    model_.scoping.symbols.reserve(tree_.identifiers + tree_.functions);
    tasks_.reserve(32);
    for (auto* stack : {&forward_, &scratch_, &pending_}) stack->reserve(32);
    scopes_.reserve(16);
    bindings_.reserve(32);
    if (goal == Goal::module) {
      open_scope(ScopeKind::module, true);
      // Imports are declared last, so for `import { a } from "m"; let a;` the clash is reported at
      // the import specifier. Top-level functions count as lexical here, and a `var` of the same
      // name is refused.
      hoist_lexical(program, BindingKind::lexical);
      hoist_vars(program);
      hoist_imports(program);
    } else {
      // Outside a module the top level behaves like a function body: its functions are var-like,
      // so `function f() {} var f;` is accepted. No scope lies outside this one, so the parameter
      // rule in `declare` finds nothing to compare with.
      open_scope(ScopeKind::function_body, true);
      hoist_lexical(program, BindingKind::function_var);
      hoist_vars(program);
    }
    // No close task is pushed for the outermost scope, which stays open until the walk ends.
    push_children(program, Action::visit);
    drain();
  }

 private:
  // ---- the work loop -------------------------------------------------------------------------

  void drain() {
    // The first refusal ends the walk and leaves the remaining tasks undone, so the symbols and
    // references in the model then cover only the part already reached.
    while (!tasks_.empty() && !failed_) {
      Task task = tasks_.back();
      tasks_.pop_back();
      switch (task.action) {
        case Action::visit: visit(task.node); break;
        case Action::visit_target: visit_target(task.node); break;
        case Action::visit_binding: visit_binding(task.node, task.binding); break;
        case Action::close_scope: close_scope(); break;
        case Action::function_body: open_function_body(task.node); break;
        case Action::catch_body: open_block(task.node, ScopeKind::catch_body); break;
        case Action::switch_cases: open_switch_cases(task.node); break;
      }
    }
  }

  void push(std::uint32_t node, Action action = Action::visit, BindingKind binding = BindingKind::var) {
    // Dropping kNone lets callers pass an optional child, such as a class without heritage,
    // without a test of their own.
    if (node != kNone) tasks_.push_back({action, binding, node});
  }
  // Goes to the stack directly, because `push` would drop a task whose node is kNone.
  void push_close_scope() { tasks_.push_back({Action::close_scope, BindingKind::var, kNone}); }

  // Children are pushed last first, so that they are visited in source order.
  void push_children(std::uint32_t index, Action action, BindingKind binding = BindingKind::var) {
    for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
      tasks_.push_back({action, binding, c});
    }
  }

  void refuse(std::uint32_t start, std::uint32_t end, Message message, std::string_view name = {}) {
    // The hoisting loops carry on after a refusal, so this test is what keeps the model to a
    // single error, the first one met.
    if (failed_) return;
    failed_ = true;
    model_.errors.push_back({message_text(message, name), {start, end}});
  }
  void refuse(std::uint32_t index, Message message, std::string_view name = {}) {
    refuse(tree_[index].start, tree_[index].end, message, name);
  }

  // ---- scopes and bindings -------------------------------------------------------------------

  std::uint32_t depth() const { return static_cast<std::uint32_t>(scopes_.size() - 1); }

  void open_scope(ScopeKind kind, bool var_scope = false) {
    scopes_.push_back({kind, static_cast<std::uint32_t>(bindings_.size()), var_scope});
    // `depth()` counts the scope just pushed, so this must follow the `push_back` above to record
    // the new scope's own depth.
    if (var_scope) var_scopes_.push_back(depth());
  }

  void close_scope() {
    const Scope& scope = scopes_.back();
    // Entries are undone from the top down. A parameter named `arguments` sits above the implicit
    // binding in the same scope, so popping it first leads `visible_` back to the implicit one and
    // then to whatever lay outside; the other direction would leave an index to a removed entry.
    while (bindings_.size() > scope.bindings_from) {
      const Binding& binding = bindings_.back();
      visible_[binding.name] = binding.previous;
      bindings_.pop_back();
    }
    // `scope` refers into `scopes_`, so it must be read before the pop that follows.
    if (scope.var_scope) var_scopes_.pop_back();
    scopes_.pop_back();
  }

  std::uint32_t new_symbol(std::uint32_t name, Span span, std::uint32_t node, bool implicit_arguments = false) {
    model_.scoping.symbols.push_back({name, span, implicit_arguments, node});
    return static_cast<std::uint32_t>(model_.scoping.symbols.size() - 1);
  }

  void bind(std::uint32_t name, std::uint32_t symbol, BindingKind kind) {
    // The old value of `visible_[name]` has to be saved as `previous` before the next line
    // overwrites it, or `close_scope` could not bring the shadowed binding back.
    bindings_.push_back({symbol, depth(), visible_[name], name, kind});
    visible_[name] = static_cast<std::uint32_t>(bindings_.size() - 1);
  }

  // Declares the binding identifier at `index` in the innermost scope.
  void declare(std::uint32_t index, BindingKind kind) {
    const Node& identifier = tree_[index];
    std::uint32_t name = identifier.data();
    std::uint32_t here = depth();
    // This may be a binding of any enclosing scope. Its depth tells the cases apart: the same
    // scope is a redeclaration, one scope out may share names with this one, and anything further
    // out is simply shadowed.
    std::uint32_t existing = visible_[name];
    // A parameter named `arguments` (escaped, where the parser lets it be) replaces the implicit one.
    bool replaces_arguments = existing != kNone && bindings_[existing].kind == BindingKind::implicit_arguments;
    if (existing != kNone && bindings_[existing].scope == here && !replaces_arguments) {
      BindingKind before = bindings_[existing].kind;
      if (kind == BindingKind::parameter && before == BindingKind::parameter) {
        refuse(index, Message::duplicate_parameter, tree_.names[name]);
      } else if (!is_var_like(kind) || !is_var_like(before)) {
        refuse(index, Message::already_declared, tree_.names[name]);
      }
      // A permitted repeat keeps the first symbol: `var a; var a;` gives one symbol with the span
      // of the first `a`, and references to either resolve to it.
      return;
    }
    // In `function f(a) { var a; let b; }` the parameter `a` lies at depth n and the body at n +
    // 1, so `var a` returns without a new symbol. This relies on the body's scope being opened
    // directly on top of the parameters' scope.
    if (existing != kNone && bindings_[existing].scope + 1 == here) {
      BindingKind outer = bindings_[existing].kind;
      ScopeKind scope = scopes_.back().kind;
      // A function body shares its parameters' names: a `var` there is the parameter itself,
      // a lexical declaration a conflict; a catch block likewise with its parameter.
      if (scope == ScopeKind::function_body && outer == BindingKind::parameter) {
        if (!is_var_like(kind)) refuse(index, Message::already_declared, tree_.names[name]);
        return;
      }
      if (scope == ScopeKind::catch_body &&
          (outer == BindingKind::simple_catch || outer == BindingKind::pattern_catch) && !is_var_like(kind)) {
        // `catch (e) { let e; }` ends here. A `var e` in the same block is not declared in this
        // scope, since `hoist_vars` has put it in the function's; `check_var_crossing` judges it
        // when it is visited.
        refuse(index, Message::already_declared, tree_.names[name]);
      }
    }
    bind(name, new_symbol(name, {identifier.start, identifier.end}, index), kind);
  }

  // Must run before the parameters are declared, so that one named `arguments` finds this binding
  // and replaces it. Arrow functions skip the call, so `arguments` inside them resolves to that of
  // an enclosing function, if there is one.
  void declare_implicit_arguments(std::uint32_t function) {
    std::uint32_t name = arguments_name();
    if (name == kNoName) return;  // no text names `arguments`: nothing can refer to it
    bind(name, new_symbol(name, {tree_[function].start, tree_[function].end}, kNone, true),
         BindingKind::implicit_arguments);
  }

  std::uint32_t arguments_name() {
    // The names are searched once per run, and a failed search is remembered too.
    if (!arguments_name_looked_up_) {
      arguments_name_looked_up_ = true;
      for (std::uint32_t name = 0; name < tree_.names.size(); ++name) {
        if (tree_.names[name] == "arguments") arguments_name_ = name;
      }
    }
    return arguments_name_;
  }

  // The binding identifiers of a pattern (not those of its defaults and keys), in source order.
  void collect_bound(std::uint32_t pattern, std::vector<std::uint32_t>& out) {
    out.clear();
    std::vector<std::uint32_t>& stack = pending_;
    // `pending_` is shared: `hoist_vars` may have its own nodes waiting in it when a declaration
    // leads here. Stopping at `base` leaves those entries for the outer walk.
    std::size_t base = stack.size();
    stack.push_back(pattern);
    while (stack.size() > base) {
      std::uint32_t index = stack.back();
      stack.pop_back();
      const Node& node = tree_[index];
      switch (node.kind) {
        case NodeKind::binding_identifier: out.push_back(index); break;
        case NodeKind::object_pattern:
        case NodeKind::array_pattern:
          for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
            stack.push_back(c);
          }
          break;
        case NodeKind::rest_element: stack.push_back(tree_.last_child(index)); break;
        case NodeKind::pattern_property:
          // In `{ a = 1 }` the last child is the default, so the name is the one before it. In `{
          // a }` and `{ k: p }` the last child is the target itself.
          stack.push_back(node.has(node_flags::shorthand) && node.has(node_flags::has_default)
                              ? tree_.child_from_end(index, 1)
                              : tree_.last_child(index));
          break;
        case NodeKind::assignment_pattern: stack.push_back(tree_.child_from_end(index, 1)); break;
        default: break;
      }
    }
    std::sort(out.begin(), out.end());  // identifiers are leaves: their order is the text's
  }

  void declare_pattern(std::uint32_t pattern, BindingKind kind) {
    if (tree_[pattern].kind == NodeKind::binding_identifier) return declare(pattern, kind);
    // `scratch_` is cleared by each `collect_bound`, so the loop depends on `declare` not calling
    // it.
    collect_bound(pattern, scratch_);
    for (std::uint32_t identifier : scratch_) declare(identifier, kind);
  }

  // The children of `index` in source order, appended to `forward_`; the caller reads them from
  // the returned position and cuts `forward_` back to it.
  std::size_t children_forward(std::uint32_t index) {
    // Lists nest in `forward_` like stack frames. The callers' loops run up to `forward_.size()`,
    // so an inner call that did not cut its part off again would have its nodes taken for the
    // outer list. They read by index because an append may move the storage.
    std::size_t from = forward_.size();
    for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
      forward_.push_back(c);
    }
    std::reverse(forward_.begin() + static_cast<std::ptrdiff_t>(from), forward_.end());
    return from;
  }

  // A `var` also may not cross a lexical declaration of its name in the blocks between it and
  // its function body.
  void check_var_crossing(std::uint32_t index) {
    // In `{ let a; { var a; } }` the `var` is already bound in the function's scope, say at depth
    // 2, and the `let` at depth 3 shadows it. Following `previous` from the visible binding meets
    // the `let` first, and 3 > 2 makes it a conflict. A simple catch parameter is stepped over,
    // and the search goes on outward from it.
    std::uint32_t var_scope = var_scopes_.back();
    for (std::uint32_t b = visible_[tree_[index].data()]; b != kNone && bindings_[b].scope > var_scope;
         b = bindings_[b].previous) {
      BindingKind kind = bindings_[b].kind;
      if (kind != BindingKind::simple_catch && !is_var_like(kind)) {
        return refuse(index, Message::already_declared, tree_.name(index));
      }
    }
  }

  std::uint32_t resolve(std::uint32_t index) {
    const Node& identifier = tree_[index];
    std::uint32_t binding = visible_[identifier.data()];
    // A name with no binding is recorded with kNoSymbol and is no error here; `visit_export_named`
    // makes it one for exported locals. The symbol index is copied, so the reference stays valid
    // after the binding is popped.
    std::uint32_t symbol = binding == kNone ? kNoSymbol : bindings_[binding].symbol;
    model_.scoping.references.push_back({identifier.data(), {identifier.start, identifier.end}, symbol, index});
    return symbol;
  }

  // ---- hoisting ------------------------------------------------------------------------------

  void hoist_statement(std::uint32_t statement, BindingKind function_kind) {
    const Node& node = tree_[statement];
    switch (node.kind) {
      case NodeKind::export_declaration:
      case NodeKind::export_default: {
        // The exported declaration is hoisted as if it stood alone. For `export default` followed
        // by an expression there is nothing to declare.
        std::uint32_t inner = tree_.last_child(statement);
        NodeKind kind = tree_[inner].kind;
        if (kind == NodeKind::variable_declaration || kind == NodeKind::class_declaration ||
            kind == NodeKind::function_declaration) {
          hoist_statement(inner, function_kind);
        }
        return;
      }
      case NodeKind::variable_declaration:
        // `var`s belong to the function's scope, not to this one, and are left to `hoist_vars`.
        if (node.aux == static_cast<std::uint16_t>(DeclarationKind::var_)) return;
        return declare_declarators(statement, BindingKind::lexical);
      case NodeKind::class_declaration:
      case NodeKind::function_declaration:
        // `export default function () {}` has no name and so adds no binding.
        if (node.has(node_flags::has_name)) {
          declare(tree_.first_child(statement),
                  node.kind == NodeKind::class_declaration ? BindingKind::lexical : function_kind);
        }
        return;
      default: return;
    }
  }

  void declare_declarators(std::uint32_t declaration, BindingKind kind) {
    std::size_t from = children_forward(declaration);
    // The first child of a declarator is its pattern; the initializer is not looked at until the
    // visit.
    for (std::size_t i = from; i < forward_.size(); ++i) declare_pattern(tree_.first_child(forward_[i]), kind);
    forward_.resize(from);
  }

  // The lexical declarations among the direct statements of a block, switch or body.
  void hoist_lexical(std::uint32_t container, BindingKind function_kind) {
    std::size_t from = children_forward(container);
    for (std::size_t i = from; i < forward_.size(); ++i) {
      std::uint32_t statement = forward_[i];
      // All cases of a switch share one scope, so `case 1: let a; case 2: let a;` is refused. The
      // case's test is passed along too, but `hoist_statement` ignores expressions.
      if (tree_[statement].kind == NodeKind::switch_case) {
        std::size_t inner = children_forward(statement);
        for (std::size_t j = inner; j < forward_.size(); ++j) hoist_statement(forward_[j], function_kind);
        forward_.resize(inner);
        continue;
      }
      hoist_statement(statement, function_kind);
    }
    forward_.resize(from);
  }

  // Every `var` of a function body (or module, or static block), through nested statements but
  // not into functions or classes; expressions never hold a `var` outside a function.
  void hoist_vars(std::uint32_t body) {
    std::vector<std::uint32_t>& stack = pending_;
    // As in `collect_bound`, only the entries above `base` are this walk's. Declaring a `var`
    // pattern pushes and pops above them in the middle of the loop.
    std::size_t base = stack.size();
    for (std::uint32_t c = tree_.last_child(body); c != kNone; c = tree_.previous_sibling(body, c)) stack.push_back(c);
    while (stack.size() > base) {
      std::uint32_t index = stack.back();
      stack.pop_back();
      const Node& node = tree_[index];
      switch (node.kind) {
        case NodeKind::variable_declaration:
          if (node.aux == static_cast<std::uint16_t>(DeclarationKind::var_)) declare_declarators(index, BindingKind::var);
          break;
        case NodeKind::export_declaration:
        case NodeKind::block:
        case NodeKind::if_statement:
        case NodeKind::for_statement:
        case NodeKind::for_in_statement:
        case NodeKind::for_of_statement:
        case NodeKind::while_statement:
        case NodeKind::do_while_statement:
        case NodeKind::labeled_statement:
        case NodeKind::switch_statement:
        case NodeKind::switch_case:
        case NodeKind::try_statement:
        case NodeKind::catch_clause:
          // For `if (x) { for (var i;;) {} }` the walk goes through the `if`, the block and the
          // loop to the declaration of `i`. Function and class nodes have no case, so their `var`s
          // wait until their own bodies open.
          for (std::uint32_t c = tree_.last_child(index); c != kNone; c = tree_.previous_sibling(index, c)) {
            stack.push_back(c);
          }
          break;
        default: break;
      }
    }
  }

  void hoist_imports(std::uint32_t program) {
    std::size_t from = children_forward(program);
    for (std::size_t i = from; i < forward_.size(); ++i) {
      std::uint32_t statement = forward_[i];
      if (tree_[statement].kind != NodeKind::import_declaration) continue;
      std::size_t parts = children_forward(statement);
      for (std::size_t j = parts; j < forward_.size(); ++j) {
        // The last child of the specifier is the local name, the only one that becomes a binding.
        // Since this happens before the visit, an import can be used above its statement.
        if (tree_[forward_[j]].kind == NodeKind::import_specifier) declare(tree_.last_child(forward_[j]), BindingKind::import);
      }
      forward_.resize(parts);
    }
    forward_.resize(from);
  }

  // ---- the visit -----------------------------------------------------------------------------

  void visit(std::uint32_t index) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case NodeKind::identifier_reference: resolve(index); return;
      case NodeKind::variable_declaration: return visit_declarators(index);
      case NodeKind::function_declaration:
      case NodeKind::function_expression:
      case NodeKind::arrow_function:
      case NodeKind::method: return visit_function(index);
      case NodeKind::class_declaration:
      case NodeKind::class_expression: return visit_class(index);
      case NodeKind::block: return open_block(index, ScopeKind::block);
      case NodeKind::switch_statement: return visit_switch(index);
      case NodeKind::for_statement: return visit_for(index);
      case NodeKind::for_in_statement:
      case NodeKind::for_of_statement: return visit_for_each(index);
      case NodeKind::catch_clause: return visit_catch(index);
      case NodeKind::import_declaration: return;
      case NodeKind::export_named: return visit_export_named(index);
      case NodeKind::export_declaration: return visit_export_declaration(index);
      case NodeKind::export_default:
        add_export(index, "default");
        return push(tree_.last_child(index));
      case NodeKind::export_all:
        // A child before the last is there only when the export has a name, as in `export * as ns
        // from "m"`; a bare `export *` adds nothing to the duplicate check.
        if (tree_.child_from_end(index, 1) != kNone) add_export_name(tree_.first_child(index));
        return;
      case NodeKind::member_expression:
      // In `a.b` only the object can hold references; the property name is the last child and is
      // left out.
      case NodeKind::private_member_expression: return push(tree_.child_from_end(index, 1));
      case NodeKind::property: return visit_property(index);
      case NodeKind::assignment_expression:
        // The value is pushed first so that the target, pushed after it, is visited first.
        push(tree_.last_child(index));
        return push(tree_.child_from_end(index, 1), Action::visit_target);
      case NodeKind::update_expression: return push(tree_.last_child(index), Action::visit_target);
      case NodeKind::identifier_name:
      case NodeKind::binding_identifier:
      case NodeKind::private_name:
      case NodeKind::string_literal:
      case NodeKind::number_literal:
      case NodeKind::bigint_literal:
      case NodeKind::regexp_literal:
      case NodeKind::boolean_literal:
      case NodeKind::null_literal:
      case NodeKind::this_expression:
      case NodeKind::super_keyword:
      case NodeKind::meta_property:
      case NodeKind::break_statement:
      case NodeKind::continue_statement:
      case NodeKind::empty_statement:
      case NodeKind::debugger_statement: return;
      default: return push_children(index, Action::visit);
    }
  }

  void visit_property(std::uint32_t index) {
    const Node& node = tree_[index];
    // In the shorthand `{ a }` the name is itself a reference, so here the children are visited,
    // not skipped as a plain key would be.
    if (node.has(node_flags::shorthand)) return push_children(index, Action::visit);
    std::uint32_t value = tree_.last_child(index);
    push(value);
    push_key(tree_.child_from_end(index, 1));
  }

  void push_key(std::uint32_t key) {
    // In `{ a: x }` the key refers to no variable, while in `{ [a]: x }` it holds an expression
    // that does.
    if (key != kNone && tree_[key].kind == NodeKind::computed_key) push(key);
  }

  void visit_declarators(std::uint32_t index) {
    BindingKind kind = tree_[index].aux == static_cast<std::uint16_t>(DeclarationKind::var_) ? BindingKind::var
                                                                                              : BindingKind::lexical;
    // For `var a = b, c = d` the pushes are d, c, b, a, so the visits run a, b, c, d.
    for (std::uint32_t d = tree_.last_child(index); d != kNone; d = tree_.previous_sibling(index, d)) {
      if (tree_[d].has(node_flags::has_initializer)) {
        push(tree_.last_child(d));
        push(tree_.child_from_end(d, 1), Action::visit_binding, kind);
      } else {
        push(tree_.last_child(d), Action::visit_binding, kind);
      }
    }
  }

  // A declaration's pattern: its identifiers were declared when the scope opened; here only
  // `var`s are checked against lexical names between, and the defaults and keys visited.
  void visit_binding(std::uint32_t index, BindingKind kind) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case NodeKind::binding_identifier:
        // Lexical names, parameters and catch parameters were checked in full by `declare`. A
        // `var` was declared in the function's scope before the inner blocks opened, so its clash
        // with their names can only be seen from here.
        if (kind == BindingKind::var) check_var_crossing(index);
        return;
      case NodeKind::object_pattern:
      case NodeKind::array_pattern:
      case NodeKind::rest_element: return push_children(index, Action::visit_binding, kind);
      case NodeKind::pattern_property:
        if (node.has(node_flags::shorthand)) {
          if (node.has(node_flags::has_default)) {
            push(tree_.last_child(index));
            return push(tree_.child_from_end(index, 1), Action::visit_binding, kind);
          }
          return push(tree_.last_child(index), Action::visit_binding, kind);
        }
        push(tree_.last_child(index), Action::visit_binding, kind);
        return push_key(tree_.child_from_end(index, 1));
      case NodeKind::assignment_pattern:
        push(tree_.last_child(index));
        return push(tree_.child_from_end(index, 1), Action::visit_binding, kind);
      default: return;
    }
  }

  // An assignment target: names are references that write.
  void visit_target(std::uint32_t index) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case NodeKind::identifier_reference: resolve(index); return;
      case NodeKind::parenthesized_expression: return push(tree_.last_child(index), Action::visit_target);
      case NodeKind::object_pattern:
      case NodeKind::array_pattern:
      case NodeKind::rest_element: return push_children(index, Action::visit_target);
      case NodeKind::pattern_property:
        if (node.has(node_flags::shorthand)) {
          if (node.has(node_flags::has_default)) {
            push(tree_.last_child(index));
            return push(tree_.child_from_end(index, 1), Action::visit_target);
          }
          return push(tree_.last_child(index), Action::visit_target);
        }
        push(tree_.last_child(index), Action::visit_target);
        return push_key(tree_.child_from_end(index, 1));
      case NodeKind::assignment_pattern:
        push(tree_.last_child(index));
        return push(tree_.child_from_end(index, 1), Action::visit_target);
      // Other targets, such as `a.b` in `a.b = 1`, are visited as ordinary expressions, which
      // resolves `a`.
      default: return visit(index);
    }
  }

  void open_block(std::uint32_t index, ScopeKind kind) {
    open_scope(kind);
    hoist_lexical(index, BindingKind::lexical);
    // Pushed before the children, so it is popped after them and after everything they schedule in
    // turn. Pushed later, it would close the scope before its contents were resolved.
    push_close_scope();
    push_children(index, Action::visit);
  }

  // The discriminant is read before the cases' scope opens.
  void visit_switch(std::uint32_t index) {
    // In `switch (a) { case 1: let a; }` the first `a` must resolve to the outer binding. The
    // discriminant is therefore pushed on top, and the cases' scope opens only when the task
    // beneath it is popped.
    push(index, Action::switch_cases);
    push(tree_.first_child(index));
  }

  void open_switch_cases(std::uint32_t index) {
    std::uint32_t discriminant = tree_.first_child(index);
    open_scope(ScopeKind::block);
    hoist_lexical(index, BindingKind::lexical);
    push_close_scope();
    // The loop stops short of the discriminant, which has been visited already.
    for (std::uint32_t c = tree_.last_child(index); c != discriminant; c = tree_.previous_sibling(index, c)) push(c);
  }

  void visit_for(std::uint32_t index) {
    std::uint32_t initializer = tree_[index].has(node_flags::has_initializer) ? tree_.first_child(index) : kNone;
    if (initializer != kNone && tree_[initializer].kind == NodeKind::variable_declaration &&
        tree_[initializer].aux != static_cast<std::uint16_t>(DeclarationKind::var_)) {
      // This scope covers the head and the body. A body block opens another one inside it, so `for
      // (let i;;) { let i; }` is accepted: `declare` treats neighbouring scopes as shared only for
      // function and catch bodies.
      open_scope(ScopeKind::block);
      declare_declarators(initializer, BindingKind::lexical);
      push_close_scope();
    }
    push_children(index, Action::visit);
  }

  void visit_for_each(std::uint32_t index) {
    std::uint32_t body = tree_.last_child(index);
    std::uint32_t right = tree_.previous_sibling(index, body);
    std::uint32_t left = tree_.previous_sibling(index, right);
    if (tree_[left].kind == NodeKind::variable_declaration) {
      std::uint32_t target = tree_.first_child(tree_.last_child(left));
      bool is_var = tree_[left].aux == static_cast<std::uint16_t>(DeclarationKind::var_);
      if (!is_var) {
        // The scope opens before `right` is visited, so in `for (let a of a)` the second `a`
        // resolves to the loop's own binding and not to an outer one.
        open_scope(ScopeKind::block);
        declare_pattern(target, BindingKind::lexical);
        push_close_scope();
      }
      push(body);
      push(right);
      return push(target, Action::visit_binding, is_var ? BindingKind::var : BindingKind::lexical);
    }
    push(body);
    push(right);
    push(left, Action::visit_target);
  }

  void visit_catch(std::uint32_t index) {
    std::uint32_t body = tree_.last_child(index);
    // Without a parameter the body is an ordinary block and needs no `catch_body` rules.
    if (!tree_[index].has(node_flags::has_parameter)) return push(body);
    std::uint32_t parameter = tree_.child_from_end(index, 1);
    open_scope(ScopeKind::catch_parameter);
    BindingKind kind = tree_[parameter].kind == NodeKind::binding_identifier ? BindingKind::simple_catch
                                                                            : BindingKind::pattern_catch;
    declare_pattern(parameter, kind);
    push_close_scope();
    // The parameter is pushed after the body, so its defaults and keys are visited before the
    // body's scope opens. That scope then lies directly on the parameter's, which the depth test
    // in `declare` needs.
    push(body, Action::catch_body);
    push(parameter, Action::visit_binding, kind);
  }

  // ---- modules -------------------------------------------------------------------------------

  void add_export(std::uint32_t at, std::string name) {
    if (exported_.contains(name)) return refuse(at, Message::duplicate_export, name);
    exported_.insert(std::move(name));
  }

  void add_export_name(std::uint32_t name) {
    std::optional<std::string> value = static_key_name(tree_, text_, name);
    // A name for which `static_key_name` gives no value is left out of the duplicate check.
    if (value) add_export(name, std::move(*value));
  }

  void visit_export_named(std::uint32_t index) {
    bool has_source = tree_[index].has(node_flags::has_source);
    std::size_t from = children_forward(index);
    for (std::size_t i = from; i < forward_.size(); ++i) {
      std::uint32_t specifier = forward_[i];
      if (tree_[specifier].kind != NodeKind::export_specifier) continue;
      std::uint32_t local = tree_.first_child(specifier);
      std::uint32_t exported = tree_.last_child(specifier);
      add_export_name(exported);
      // In `export { a } from "m"` the name `a` belongs to the other module, so it is not resolved
      // here.
      if (has_source) continue;
      if (resolve(local) == kNoSymbol) refuse(local, Message::export_not_defined, tree_.name(local));
    }
    forward_.resize(from);
  }

  void visit_export_declaration(std::uint32_t index) {
    std::uint32_t declaration = tree_.last_child(index);
    if (tree_[declaration].kind == NodeKind::variable_declaration) {
      std::size_t from = children_forward(declaration);
      for (std::size_t i = from; i < forward_.size(); ++i) {
        // `export const { a, b: c } = o` exports `a` and `c`: the bound names count, not the keys.
        collect_bound(tree_.first_child(forward_[i]), scratch_);
        for (std::uint32_t name : scratch_) add_export(name, std::string(tree_.name(name)));
      }
      forward_.resize(from);
    } else if (tree_[declaration].has(node_flags::has_name)) {
      std::uint32_t name = tree_.first_child(declaration);
      add_export(name, std::string(tree_.name(name)));
    }
    // The checks above concern only the exported names; the declaration itself still gets its
    // ordinary visit.
    push(declaration);
  }

  // ---- functions -----------------------------------------------------------------------------

  // Opens the function's scopes now and schedules its parts.
  void visit_function(std::uint32_t index) {
    const Node& node = tree_[index];
    std::uint32_t body = tree_.last_child(index);
    std::uint32_t parameters = tree_.previous_sibling(index, body);
    // The name is the child before the parameters. It is used only for function expressions below,
    // since a declaration's name was bound in the surrounding scope by hoisting.
    std::uint32_t name = node.has(node_flags::has_name) && node.kind != NodeKind::arrow_function &&
                                 node.kind != NodeKind::method
                             ? tree_.previous_sibling(index, parameters)
                             : kNone;
    std::size_t scopes_opened = 0;
    if (name != kNone && node.kind == NodeKind::function_expression) {
      open_scope(ScopeKind::own_name);
      declare(name, BindingKind::own_name);
      ++scopes_opened;
    }
    open_scope(ScopeKind::parameters);
    ++scopes_opened;
    if (node.kind != NodeKind::arrow_function) declare_implicit_arguments(index);
    std::size_t from = children_forward(parameters);
    // All parameters are declared before any default is visited, so in `(a = b, b) => a` the
    // default resolves to the second parameter.
    for (std::size_t i = from; i < forward_.size(); ++i) declare_pattern(forward_[i], BindingKind::parameter);
    forward_.resize(from);
    // One close task for each scope opened, one or two, lying beneath the body and the parameters.
    for (std::size_t i = 0; i < scopes_opened; ++i) push_close_scope();
    // An arrow function may have an expression as its body. It holds no declarations of its own
    // and is visited directly in the parameters' scope.
    if (tree_[body].kind == NodeKind::function_body) {
      push(body, Action::function_body);
    } else {
      push(body);
    }
    // Pushed last and so visited first, while the body's scope is still closed: in `function f(a =
    // b) { var b; }` the default does not see the body's `b`.
    push_children(parameters, Action::visit_binding, BindingKind::parameter);
  }

  // A function body (or static block) opens the scope its `var`s and top-level functions go to.
  void open_function_body(std::uint32_t body) {
    open_scope(ScopeKind::function_body, true);
    // Lexical names go first, so for `let a; var a;` the refusal falls on the `var`.
    hoist_lexical(body, BindingKind::function_var);
    hoist_vars(body);
    push_close_scope();
    push_children(body, Action::visit);
  }

  // ---- classes -------------------------------------------------------------------------------

  void visit_class(std::uint32_t index) {
    const Node& node = tree_[index];
    std::uint32_t body = tree_.last_child(index);
    std::uint32_t heritage = node.has(node_flags::has_heritage) ? tree_.previous_sibling(index, body) : kNone;
    std::uint32_t name = kNone;
    if (node.has(node_flags::has_name)) name = tree_.first_child(index);
    // Opened even for a class without a name, so that the close task always has its scope. A
    // declared class is bound twice: outside by hoisting, and here for uses inside the class.
    open_scope(ScopeKind::class_scope);
    if (name != kNone) declare(name, BindingKind::own_name);
    push_close_scope();
    for (std::uint32_t m = tree_.last_child(body); m != kNone; m = tree_.previous_sibling(body, m)) {
      switch (tree_[m].kind) {
        case NodeKind::class_method:
          // The value is pushed before the key, so a computed key is visited ahead of its method
          // or field value.
          push(tree_.last_child(m));
          push_key(tree_.child_from_end(m, 1));
          break;
        case NodeKind::class_field:
          if (tree_[m].has(node_flags::has_value)) {
            push(tree_.last_child(m));
            push_key(tree_.child_from_end(m, 1));
          } else {
            push_key(tree_.last_child(m));
          }
          break;
        // A static block gets a `var` scope of its own, so its `var`s do not reach the function
        // around the class.
        case NodeKind::static_block: push(m, Action::function_body); break;
        default: break;
      }
    }
    // Pushed last, so the heritage is visited first but already inside the class scope: in `class
    // A extends A {}` the second `A` resolves to the class's own inner name.
    push(heritage);
  }

  const Tree& tree_;
  std::string_view text_;
  SemanticModel& model_;
  bool failed_ = false;
  std::vector<Task> tasks_;
  std::vector<Scope> scopes_;
  // Depths of the open scopes that take `var`s, innermost last; `check_var_crossing` stops its
  // search at the last one.
  std::vector<std::uint32_t> var_scopes_;
  std::vector<Binding> bindings_;
  std::vector<std::uint32_t> visible_;  // by name: the innermost binding, or kNone
  std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> exported_;
  // Holds the result of the latest `collect_bound` only, unlike `forward_` and `pending_`, which
  // nested walks share.
  std::vector<std::uint32_t> scratch_;
  std::vector<std::uint32_t> forward_;
  std::vector<std::uint32_t> pending_;  // the nodes left to look at in a walk of patterns or statements
  std::uint32_t arguments_name_ = kNoName;
  bool arguments_name_looked_up_ = false;  // kNoName (none) is kNone, so it cannot mark "not yet looked for"
};

}  // namespace

SemanticModel build_semantic_model(const ParsedModule& module) {
  SemanticModel model;
  // After a parse error the tree is not walked: the errors are copied and no symbols or references
  // are added.
  if (!module.errors().empty()) {
    model.errors = module.errors();
    return model;
  }
  // The builder keeps references to the tree and to `model`, and it lives only for this statement.
  SemanticBuilder(module.tree(), module.text(), model).run(module.goal());
  return model;
}

}  // namespace javascript_syntax
