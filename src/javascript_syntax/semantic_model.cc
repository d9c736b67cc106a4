// Scopes, bindings and references of a module, and the early errors that need them, in one walk
// over the flat tree with an explicit work stack.
//
// Declarations are hoisted when their scope opens (a block's lexical names, a function body's
// `var`s from all its nested blocks, parameters), so every reference is resolved the moment it is
// met, against the bindings currently in scope: one stack of bindings per name.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "javascript_syntax/binding_patterns.h"
#include "javascript_syntax/identifier_names.h"
#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/syntax_tree.h"

namespace javascript_syntax {
namespace {

enum class BindingKind : std::uint8_t {
  var,
  function_var,  // a function declared at the top of a function body: `var`-like
  parameter,
  lexical,       // let, const, class, a function in a block or at module level
  import,
  simple_catch,  // `catch (e)`: a `var e` in its block is allowed
  pattern_catch,
  own_name,      // a named function expression's or a class's name inside itself
  implicit_arguments,
};

bool is_var_like(BindingKind kind) {
  return kind == BindingKind::var || kind == BindingKind::function_var || kind == BindingKind::parameter;
}

enum class ScopeKind : std::uint8_t { module, own_name, parameters, function_body, block, catch_parameter, catch_body, class_scope };

enum class FrameKind : std::uint8_t { module, function, arrow, method, constructor, field, static_block };

struct Binding {
  std::uint32_t symbol;
  std::uint32_t scope;  // depth in the scope stack
  BindingKind kind;
};

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

using BindingStack = std::vector<Binding>;

struct Scope {
  ScopeKind kind;
  std::vector<BindingStack*> declared;  // popped when the scope closes
};

struct Label {
  std::string_view name;
  bool is_loop;
};

struct Frame {
  FrameKind kind;
  bool is_async = false;
  bool is_generator = false;
  bool in_parameters = false;
  bool derived_constructor = false;
  std::uint32_t var_scope = 0;  // depth of the scope its `var`s go to
  std::uint32_t loops = 0;
  std::uint32_t switches = 0;
  std::vector<Label> labels;
};

enum class Mode : std::uint8_t { expression, binding, target, simple_target };

enum class Action : std::uint8_t {
  visit,
  function_body,
  close_scope,
  close_frame,
  end_parameters,
  close_label,
  close_loop,
  close_switch,
  close_class,
  object_method,
  class_member,  // `derived` tells whether the class has a heritage
  static_block,
};

struct Task {
  Action action;
  std::uint32_t node = kNone;
  Mode mode = Mode::expression;
  BindingKind binding = BindingKind::var;
  bool derived = false;
};

bool is_loop(Kind kind) {
  return kind == Kind::for_statement || kind == Kind::for_in_statement || kind == Kind::while_statement ||
         kind == Kind::do_statement;
}

class SemanticBuilder {
 public:
  SemanticBuilder(const SyntaxTree& tree, std::string_view text, SemanticModel& model)
      : tree_(tree), text_(text), model_(model) {}

  void run(Goal goal) {
    if (goal == Goal::async_function_body) {
      Frame body{FrameKind::function};
      body.is_async = true;
      frames_.push_back(std::move(body));
      open_scope(ScopeKind::function_body);
      hoist_lexical(0, BindingKind::function_var);
      hoist_vars(0);
    } else {
      frames_.push_back({FrameKind::module});
      open_scope(ScopeKind::module);
      hoist_lexical(0, BindingKind::lexical);
      hoist_vars(0);
      hoist_imports();
    }
    push_children(0, Mode::expression);
    drain();
  }

 private:
  // ---- the work loop -------------------------------------------------------------------------

  void drain() {
    while (!tasks_.empty()) {
      Task task = tasks_.back();
      tasks_.pop_back();
      switch (task.action) {
        case Action::visit: visit(task); break;
        case Action::function_body: open_function_body(task.node); break;
        case Action::close_scope: close_scope(); break;
        case Action::close_frame: frames_.pop_back(); break;
        case Action::end_parameters: frames_.back().in_parameters = false; break;
        case Action::close_label: frames_.back().labels.pop_back(); break;
        case Action::close_loop: --frames_.back().loops; break;
        case Action::close_switch: --frames_.back().switches; break;
        case Action::close_class: close_class(); break;
        case Action::object_method:
          push_key(task.node);
          visit_function(task.node, FrameKind::method);
          break;
        case Action::class_member: visit_class_member(task.node, task.derived); break;
        case Action::static_block:
          frames_.push_back({FrameKind::static_block});
          push_action(Action::close_frame);
          push_action(Action::function_body, task.node);
          break;
      }
    }
  }

  void push(std::uint32_t node, Mode mode = Mode::expression, BindingKind binding = BindingKind::var) {
    if (node != kNone) tasks_.push_back({Action::visit, node, mode, binding});
  }
  void push_action(Action action, std::uint32_t node = kNone, bool derived = false) {
    tasks_.push_back({action, node, Mode::expression, BindingKind::var, derived});
  }

  // Children are pushed last first so that they are visited in source order.
  void push_children(std::uint32_t index, Mode mode, BindingKind binding = BindingKind::var) {
    std::size_t first = tasks_.size();
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind != Kind::token) push(c, mode, binding);
    }
    std::reverse(tasks_.begin() + static_cast<std::ptrdiff_t>(first), tasks_.end());
  }

  void refuse(std::uint32_t index, std::string message) {
    model_.errors.push_back({std::move(message), {tree_[index].start, tree_[index].end}});
  }

  std::string_view text(std::uint32_t index) const { return text_of(text_, tree_[index]); }
  std::string name_of(std::uint32_t index) const {
    std::string_view written = text(index);
    if (written.find('\\') == std::string_view::npos) return std::string(written);
    return identifier_value(written).name;
  }

  // ---- scopes and bindings -------------------------------------------------------------------

  std::uint32_t depth() const { return static_cast<std::uint32_t>(scopes_.size() - 1); }

  void open_scope(ScopeKind kind) { scopes_.push_back({kind, {}}); }

  void close_scope() {
    for (BindingStack* stack : scopes_.back().declared) stack->pop_back();
    scopes_.pop_back();
  }

  BindingStack& stack_of(std::string_view name) {
    auto found = visible_.find(name);
    if (found == visible_.end()) found = visible_.emplace(std::string(name), BindingStack{}).first;
    return found->second;
  }

  std::uint32_t new_symbol(std::string name, Span span, std::uint32_t node, bool implicit_arguments = false) {
    model_.scoping.symbols.push_back({std::move(name), span, implicit_arguments, {}, node});
    return static_cast<std::uint32_t>(model_.scoping.symbols.size() - 1);
  }

  // Declares the identifier at `index` in the innermost scope, or in the scope at `scope_depth`.
  void declare(std::uint32_t index, BindingKind kind) {
    std::string name = name_of(index);
    declare_name(name, {tree_[index].start, tree_[index].end}, kind, index);
  }

  void declare_name(const std::string& name, Span span, BindingKind kind, std::uint32_t at) {
    BindingStack& stack = stack_of(name);
    std::uint32_t here = depth();
    ScopeKind scope_kind = scopes_.back().kind;
    if (!stack.empty() && stack.back().scope == here) {
      Binding& existing = stack.back();
      if (kind == BindingKind::parameter && existing.kind == BindingKind::parameter) {
        refuse(at, "Duplicate parameter name '" + name + "'");
      } else if (!is_var_like(kind) || !is_var_like(existing.kind)) {
        refuse(at, "Identifier '" + name + "' has already been declared");
      }
      return;
    }
    if (!stack.empty() && stack.back().scope + 1 == here) {
      const Binding& outer = stack.back();
      // A function body shares its parameters' names: a `var` there is the parameter itself,
      // a lexical declaration a conflict; a catch block likewise with its parameter.
      if (scope_kind == ScopeKind::function_body && outer.kind == BindingKind::parameter) {
        if (!is_var_like(kind)) refuse(at, "Identifier '" + name + "' has already been declared");
        return;
      }
      if (scope_kind == ScopeKind::catch_body &&
          (outer.kind == BindingKind::simple_catch || outer.kind == BindingKind::pattern_catch) &&
          !is_var_like(kind)) {
        refuse(at, "Identifier '" + name + "' has already been declared");
      }
    }
    stack.push_back({new_symbol(name, span, at), here, kind});
    scopes_.back().declared.push_back(&stack);
  }

  void declare_implicit_arguments(std::uint32_t function) {
    BindingStack& stack = stack_of("arguments");
    stack.push_back({new_symbol("arguments", {tree_[function].start, tree_[function].end}, function, true), depth(),
                     BindingKind::implicit_arguments});
    scopes_.back().declared.push_back(&stack);
  }

  void declare_pattern(std::uint32_t pattern, BindingKind kind) {
    scratch_.clear();
    collect_bound_identifiers(tree_, pattern, scratch_);
    for (std::uint32_t identifier : scratch_) declare(identifier, kind);
  }

  // A `var` also may not cross a lexical declaration of its name in the blocks between it and
  // its function body.
  void check_var_crossing(std::uint32_t index) {
    auto found = visible_.find(name_of(index));
    if (found == visible_.end()) return;
    std::uint32_t var_scope = frames_.back().var_scope;
    for (auto it = found->second.rbegin(); it != found->second.rend() && it->scope > var_scope; ++it) {
      if (it->kind != BindingKind::simple_catch && !is_var_like(it->kind)) {
        refuse(index, "Identifier '" + name_of(index) + "' has already been declared");
        return;
      }
    }
  }

  std::uint32_t resolve(std::uint32_t index) {
    std::string name = name_of(index);
    std::uint32_t symbol = kNoSymbol;
    auto found = visible_.find(name);
    if (found != visible_.end() && !found->second.empty()) symbol = found->second.back().symbol;
    auto reference = static_cast<std::uint32_t>(model_.scoping.references.size());
    model_.scoping.references.push_back({std::move(name), {tree_[index].start, tree_[index].end}, symbol, index});
    if (symbol != kNoSymbol) model_.scoping.symbols[symbol].references.push_back(reference);
    return symbol;
  }

  // ---- hoisting ------------------------------------------------------------------------------

  // The lexical declarations among the direct statements of a block, switch body or body.
  void hoist_lexical(std::uint32_t container, BindingKind function_kind) {
    for (std::uint32_t c = tree_[container].first_child; c != kNone; c = tree_[c].next_sibling) {
      std::uint32_t statement = c;
      if (tree_[c].kind == Kind::switch_case || tree_[c].kind == Kind::switch_default) {
        hoist_lexical(c, function_kind);
        continue;
      }
      if (tree_[c].kind == Kind::export_statement) statement = tree_.child(c, Field::declaration);
      if (statement == kNone) continue;
      switch (tree_[statement].kind) {
        case Kind::lexical_declaration:
          for (std::uint32_t d = tree_[statement].first_child; d != kNone; d = tree_[d].next_sibling) {
            if (tree_[d].kind == Kind::variable_declarator) declare_pattern(tree_.child(d, Field::name), BindingKind::lexical);
          }
          break;
        case Kind::class_declaration:
        case Kind::function_declaration:
        case Kind::generator_function_declaration: {
          std::uint32_t name = tree_.child(statement, Field::name);
          if (name != kNone) {
            declare(name, tree_[statement].kind == Kind::class_declaration ? BindingKind::lexical : function_kind);
          }
          break;
        }
        default: break;
      }
    }
  }

  // Every `var` of a function body (or module, or static block), through nested statements but
  // not into functions or classes; expressions never hold a `var` outside a function.
  void hoist_vars(std::uint32_t body) {
    std::vector<std::uint32_t> pending;
    for (std::uint32_t c = tree_[body].first_child; c != kNone; c = tree_[c].next_sibling) pending.push_back(c);
    while (!pending.empty()) {
      std::uint32_t index = pending.back();
      pending.pop_back();
      if (index == kNone) continue;
      const Node& node = tree_[index];
      switch (node.kind) {
        case Kind::variable_declaration:
          for (std::uint32_t d = node.first_child; d != kNone; d = tree_[d].next_sibling) {
            if (tree_[d].kind == Kind::variable_declarator) declare_pattern(tree_.child(d, Field::name), BindingKind::var);
          }
          break;
        case Kind::for_in_statement: {
          std::uint32_t kind = tree_.child(index, Field::kind);
          if (kind != kNone && text(kind) == "var") declare_pattern(tree_.child(index, Field::left), BindingKind::var);
          pending.push_back(tree_.child(index, Field::body));
          break;
        }
        case Kind::for_statement:
          pending.push_back(tree_.child(index, Field::initializer));
          pending.push_back(tree_.child(index, Field::body));
          break;
        case Kind::statement_block:
        case Kind::switch_body:
        case Kind::switch_case:
        case Kind::switch_default:
        case Kind::else_clause:
        case Kind::catch_clause:
        case Kind::finally_clause:
        case Kind::try_statement:
          for (std::uint32_t c = node.first_child; c != kNone; c = tree_[c].next_sibling) pending.push_back(c);
          break;
        case Kind::if_statement:
          pending.push_back(tree_.child(index, Field::consequence));
          pending.push_back(tree_.child(index, Field::alternative));
          break;
        case Kind::while_statement:
        case Kind::do_statement:
        case Kind::labeled_statement:
        case Kind::switch_statement:
        case Kind::with_statement: pending.push_back(tree_.child(index, Field::body)); break;
        case Kind::export_statement: pending.push_back(tree_.child(index, Field::declaration)); break;
        default: break;
      }
    }
  }

  void hoist_imports() {
    for (std::uint32_t s = tree_[0].first_child; s != kNone; s = tree_[s].next_sibling) {
      if (tree_[s].kind != Kind::import_statement) continue;
      std::uint32_t clause = tree_.child_of_kind(s, Kind::import_clause);
      if (clause == kNone) continue;
      for (std::uint32_t c = tree_[clause].first_child; c != kNone; c = tree_[c].next_sibling) {
        for_each_import_local(c, [&](std::uint32_t local) { declare(local, BindingKind::import); });
      }
    }
  }

  template <class Visit>
  void for_each_import_local(std::uint32_t part, Visit visit) {
    switch (tree_[part].kind) {
      case Kind::identifier: visit(part); break;
      case Kind::namespace_import: {
        std::uint32_t local = tree_.child_of_kind(part, Kind::identifier);
        if (local != kNone) visit(local);
        break;
      }
      case Kind::named_imports:
        for (std::uint32_t s = tree_[part].first_child; s != kNone; s = tree_[s].next_sibling) {
          if (tree_[s].kind != Kind::import_specifier) continue;
          std::uint32_t local = tree_.child(s, Field::alias);
          if (local == kNone) local = tree_.child(s, Field::name);
          if (local != kNone && tree_[local].kind == Kind::identifier) visit(local);
          else if (local != kNone) refuse(s, "An imported string name needs a local name");
        }
        break;
      default: break;
    }
  }

  // ---- frames --------------------------------------------------------------------------------

  Frame& frame() { return frames_.back(); }

  // The nearest frame that is not an arrow: arrows see its `this`, `arguments`, `super`.
  const Frame& this_frame() const {
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
      if (it->kind != FrameKind::arrow) return *it;
    }
    return frames_.front();
  }

  // ---- the visit -----------------------------------------------------------------------------

  void visit(const Task& task) {
    switch (task.mode) {
      case Mode::binding: return visit_binding(task.node, task.binding);
      case Mode::target: return visit_target(task.node, false);
      case Mode::simple_target: return visit_target(task.node, true);
      case Mode::expression: return visit_node(task.node);
    }
  }

  void visit_node(std::uint32_t index) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case Kind::identifier:
      case Kind::undefined_name:
      case Kind::shorthand_property_identifier: return visit_reference(index);
      case Kind::variable_declaration: return visit_declarators(index, BindingKind::var);
      case Kind::lexical_declaration: return visit_declarators(index, BindingKind::lexical);
      case Kind::function_declaration:
      case Kind::generator_function_declaration:
      case Kind::function_expression:
      case Kind::generator_function:
      case Kind::arrow_function: return visit_function(index, FrameKind::function);
      case Kind::class_declaration:
      case Kind::class_expression: return visit_class(index);
      case Kind::statement_block:
        // A catch block may not redeclare its parameter's names lexically.
        return visit_block(index, tree_[node.parent].kind == Kind::catch_clause ? ScopeKind::catch_body : ScopeKind::block);
      case Kind::switch_statement: return visit_switch(index);
      case Kind::for_statement: return visit_for(index);
      case Kind::for_in_statement: return visit_for_in(index);
      case Kind::while_statement:
      case Kind::do_statement:
        frame().loops++;
        push_action(Action::close_loop);
        return push_children(index, Mode::expression);
      case Kind::labeled_statement: return visit_labeled(index);
      case Kind::break_statement:
      case Kind::continue_statement: return check_jump(index);
      case Kind::return_statement: return visit_return(index);
      case Kind::catch_clause: return visit_catch(index);
      case Kind::import_statement: return check_import_names(index);
      case Kind::export_statement: return visit_export(index);
      case Kind::member_expression:
      case Kind::subscript_expression: return visit_member(index);
      case Kind::call_expression: return visit_call(index);
      case Kind::meta_property: return check_meta_property(index);
      case Kind::object: return visit_object(index);
      case Kind::pair:
        push(tree_.child(index, Field::value));
        return push_key(index);
      case Kind::binary_expression: return visit_binary(index);
      case Kind::assignment_expression:
        push(tree_.child(index, Field::right));
        return push(tree_.child(index, Field::left), Mode::target);
      case Kind::augmented_assignment_expression:
        push(tree_.child(index, Field::right));
        return push(tree_.child(index, Field::left), Mode::simple_target);
      case Kind::update_expression: return push(tree_.child(index, Field::argument), Mode::simple_target);
      case Kind::await_expression: check_await(index); return push_children(index, Mode::expression);
      case Kind::yield_expression: check_yield(index); return push_children(index, Mode::expression);
      case Kind::super_keyword: return refuse(index, "'super' keyword unexpected here");
      case Kind::private_property_identifier: return check_private_reference(index);
      case Kind::string:
      case Kind::number:
      case Kind::regex:
      case Kind::property_identifier:
      case Kind::statement_identifier:
      case Kind::token: return;
      default: return push_children(index, Mode::expression);
    }
  }

  void visit_reference(std::uint32_t index) {
    if (text(index) == "arguments") {
      FrameKind kind = this_frame().kind;
      if (kind == FrameKind::field || kind == FrameKind::static_block) {
        refuse(index, "'arguments' is not allowed in class field initializer or static initialization block");
      }
    }
    resolve(index);
  }

  void push_key(std::uint32_t owner) {
    std::uint32_t key = tree_.child(owner, Field::key);
    if (key == kNone) key = tree_.child(owner, Field::name);
    if (key == kNone) key = tree_.child(owner, Field::property);
    if (key != kNone && tree_[key].kind == Kind::computed_property_name) push(key);
  }

  void visit_declarators(std::uint32_t index, BindingKind kind) {
    bool is_const = kind == BindingKind::lexical && tree_.token_child(index, "const", text_) != kNone;
    std::size_t first = tasks_.size();
    for (std::uint32_t d = tree_[index].first_child; d != kNone; d = tree_[d].next_sibling) {
      if (tree_[d].kind != Kind::variable_declarator) continue;
      std::uint32_t value = tree_.child(d, Field::value);
      if (is_const && value == kNone) refuse(d, "Missing initializer in const declaration");
      push(tree_.child(d, Field::name), Mode::binding, kind);
      push(value);
    }
    std::reverse(tasks_.begin() + static_cast<std::ptrdiff_t>(first), tasks_.end());
  }

  // A declaration's pattern: its identifiers were declared when the scope opened; here only the
  // names are checked and the defaults and computed keys visited.
  void visit_binding(std::uint32_t index, BindingKind kind) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case Kind::identifier:
      case Kind::undefined_name:
      case Kind::shorthand_property_identifier_pattern:
        check_bindable(index);
        if (kind == BindingKind::var) check_var_crossing(index);
        return;
      case Kind::object_pattern:
      case Kind::array_pattern:
      case Kind::rest_pattern:
        for (std::uint32_t c = node.first_child; c != kNone; c = tree_[c].next_sibling) {
          if (tree_[c].kind != Kind::token) push(c, Mode::binding, kind);
        }
        return;
      case Kind::pair_pattern:
        push(tree_.child(index, Field::value), Mode::binding, kind);
        return push_key(index);
      case Kind::object_assignment_pattern:
      case Kind::assignment_pattern:
        push(tree_.child(index, Field::right));
        return push(tree_.child(index, Field::left), Mode::binding, kind);
      default: return refuse(index, "Invalid destructuring target in a declaration");
    }
  }

  void check_bindable(std::uint32_t index) {
    std::string_view name = text(index);
    if (name == "eval" || name == "arguments") refuse(index, "Binding '" + std::string(name) + "' in strict mode");
  }

  // An assignment target: names are references that write; a simple target is a name or a
  // property, a full one may also be a pattern.
  void visit_target(std::uint32_t index, bool simple) {
    const Node& node = tree_[index];
    switch (node.kind) {
      case Kind::identifier:
      case Kind::undefined_name:
      case Kind::shorthand_property_identifier_pattern:
        check_bindable(index);
        resolve(index);
        return;
      case Kind::member_expression:
      case Kind::subscript_expression:
        if (in_optional_chain(tree_, index)) refuse(index, "Invalid assignment target: optional chain");
        return push(index);
      case Kind::call_expression:
        if (!is_call_target(index)) return refuse(index, "Invalid assignment target");
        return push(index);
      case Kind::parenthesized_expression: {
        std::uint32_t inner = without_parentheses(tree_, index);
        Kind kind = inner == kNone ? Kind::other : tree_[inner].kind;
        if (kind != Kind::identifier && kind != Kind::undefined_name && kind != Kind::member_expression &&
            kind != Kind::subscript_expression && kind != Kind::call_expression) {
          return refuse(index, "Invalid assignment target");
        }
        return push(inner, Mode::simple_target);
      }
      default: break;
    }
    if (simple) return refuse(index, "Invalid assignment target");
    switch (node.kind) {
      case Kind::object_pattern:
      case Kind::array_pattern:
        for (std::uint32_t c = node.first_child; c != kNone; c = tree_[c].next_sibling) {
          if (tree_[c].kind != Kind::token) push(c, Mode::target);
        }
        return;
      case Kind::rest_pattern: return push(tree_.first_named_child(index), Mode::target);
      case Kind::pair_pattern:
        push(tree_.child(index, Field::value), Mode::target);
        return push_key(index);
      case Kind::object_assignment_pattern:
      case Kind::assignment_pattern:
        push(tree_.child(index, Field::right));
        return push(tree_.child(index, Field::left), Mode::target);
      default: return refuse(index, "Invalid assignment target");
    }
  }

  // Browsers take a plain call as the whole target of an assignment, an update or a for head, and
  // throw only when it runs; never inside a pattern, nor before a logical assignment.
  bool is_call_target(std::uint32_t call) const {
    std::uint32_t callee = tree_.child(call, Field::function);
    std::uint32_t arguments = tree_.child(call, Field::arguments);
    if (callee == kNone || tree_[callee].kind == Kind::import_keyword || arguments == kNone ||
        tree_[arguments].kind != Kind::arguments || in_optional_chain(tree_, call)) {
      return false;
    }
    std::uint32_t target = call;
    while (tree_[tree_[target].parent].kind == Kind::parenthesized_expression) target = tree_[target].parent;
    std::uint32_t owner = tree_[target].parent;
    switch (tree_[owner].kind) {
      case Kind::update_expression: return true;
      case Kind::assignment_expression:
      case Kind::for_in_statement: return tree_[target].field == Field::left;
      case Kind::augmented_assignment_expression: {
        std::uint32_t op = tree_.child(owner, Field::operator_);
        std::string_view written = op == kNone ? std::string_view() : text(op);
        return tree_[target].field == Field::left && written != "&&=" && written != "||=" && written != "?\?=";
      }
      default: return false;
    }
  }

  void visit_block(std::uint32_t index, ScopeKind kind) {
    open_scope(kind);
    hoist_lexical(index, BindingKind::lexical);
    push_action(Action::close_scope);
    push_children(index, Mode::expression);
  }

  void visit_switch(std::uint32_t index) {
    push(tree_.child(index, Field::value));
    std::uint32_t body = tree_.child(index, Field::body);
    if (body == kNone) return;
    frame().switches++;
    push_action(Action::close_switch);
    visit_block(body, ScopeKind::block);
  }

  void visit_for(std::uint32_t index) {
    std::uint32_t initializer = tree_.child(index, Field::initializer);
    if (initializer != kNone && tree_[initializer].kind == Kind::lexical_declaration) {
      open_scope(ScopeKind::block);
      for (std::uint32_t d = tree_[initializer].first_child; d != kNone; d = tree_[d].next_sibling) {
        if (tree_[d].kind == Kind::variable_declarator) declare_pattern(tree_.child(d, Field::name), BindingKind::lexical);
      }
      push_action(Action::close_scope);
    }
    frame().loops++;
    push_action(Action::close_loop);
    push_children(index, Mode::expression);
  }

  void visit_for_in(std::uint32_t index) {
    std::uint32_t kind_token = tree_.child(index, Field::kind);
    std::string_view kind = kind_token == kNone ? std::string_view() : text(kind_token);
    std::uint32_t left = tree_.child(index, Field::left);
    if (tree_.token_child(index, "await", text_) != kNone) check_await(index);
    if (kind == "let" || kind == "const") {
      open_scope(ScopeKind::block);
      declare_pattern(left, BindingKind::lexical);
      push_action(Action::close_scope);
    }
    frame().loops++;
    push_action(Action::close_loop);
    push(tree_.child(index, Field::body));
    push(tree_.child(index, Field::right));
    push(tree_.child(index, Field::value));
    if (kind.empty()) {
      push(left, Mode::target);
    } else {
      push(left, Mode::binding, kind == "var" ? BindingKind::var : BindingKind::lexical);
    }
  }

  static bool labels_loop(const SyntaxTree& tree, std::uint32_t body) {
    while (body != kNone && tree[body].kind == Kind::labeled_statement) body = tree.child(body, Field::body);
    return body != kNone && is_loop(tree[body].kind);
  }

  void visit_labeled(std::uint32_t index) {
    std::uint32_t label = tree_.child(index, Field::label);
    std::uint32_t body = tree_.child(index, Field::body);
    if (label != kNone) {
      std::string_view name = text(label);
      for (const Label& open : frame().labels) {
        if (open.name == name) refuse(label, "Label '" + std::string(name) + "' has already been declared");
      }
      frame().labels.push_back({name, labels_loop(tree_, body)});
      push_action(Action::close_label);
    }
    push(body);
  }

  void check_jump(std::uint32_t index) {
    bool is_continue = tree_[index].kind == Kind::continue_statement;
    std::uint32_t label = tree_.child(index, Field::label);
    const Frame& current = frames_.back();
    if (label == kNone) {
      if (current.loops == 0 && (is_continue || current.switches == 0)) {
        refuse(index, is_continue ? "Illegal continue statement" : "Illegal break statement");
      }
      return;
    }
    std::string_view name = text(label);
    for (const Label& open : current.labels) {
      if (open.name == name) {
        if (is_continue && !open.is_loop) refuse(index, "Illegal continue statement: '" + std::string(name) + "' does not denote an iteration statement");
        return;
      }
    }
    refuse(index, "Undefined label '" + std::string(name) + "'");
  }

  void visit_return(std::uint32_t index) {
    FrameKind kind = frame().kind;
    if (kind == FrameKind::module || kind == FrameKind::field || kind == FrameKind::static_block) {
      refuse(index, "Illegal return statement");
    }
    push_children(index, Mode::expression);
  }

  void visit_catch(std::uint32_t index) {
    std::uint32_t parameter = tree_.child(index, Field::parameter);
    std::uint32_t body = tree_.child(index, Field::body);
    if (parameter != kNone) {
      open_scope(ScopeKind::catch_parameter);
      BindingKind kind = tree_[parameter].kind == Kind::identifier ? BindingKind::simple_catch : BindingKind::pattern_catch;
      declare_pattern(parameter, kind);
      push_action(Action::close_scope);
      push(body);
      return push(parameter, Mode::binding, kind);
    }
    push(body);
  }

  void check_import_names(std::uint32_t index) {
    std::uint32_t clause = tree_.child_of_kind(index, Kind::import_clause);
    if (clause == kNone) return;
    for (std::uint32_t c = tree_[clause].first_child; c != kNone; c = tree_[c].next_sibling) {
      for_each_import_local(c, [&](std::uint32_t local) { check_bindable(local); });
    }
  }

  void add_export(std::uint32_t at, std::string name) {
    if (!exported_.insert(name).second) refuse(at, "Duplicate export of '" + name + "'");
  }

  std::string export_name(std::uint32_t index) const {
    if (tree_[index].kind != Kind::string) return name_of(index);
    std::string_view quoted = text(index);
    return std::string(quoted.substr(1, quoted.size() >= 2 ? quoted.size() - 2 : 0));
  }

  void visit_export(std::uint32_t index) {
    bool has_source = tree_.child(index, Field::source) != kNone;
    bool is_default = tree_.token_child(index, "default", text_) != kNone;
    if (is_default) add_export(index, "default");
    std::uint32_t declaration = tree_.child(index, Field::declaration);
    if (declaration != kNone && !is_default) {
      scratch_exports_.clear();
      if (tree_[declaration].kind == Kind::variable_declaration || tree_[declaration].kind == Kind::lexical_declaration) {
        for (std::uint32_t d = tree_[declaration].first_child; d != kNone; d = tree_[d].next_sibling) {
          if (tree_[d].kind == Kind::variable_declarator) collect_bound_identifiers(tree_, tree_.child(d, Field::name), scratch_exports_);
        }
      } else if (std::uint32_t name = tree_.child(declaration, Field::name); name != kNone) {
        scratch_exports_.push_back(name);
      }
      for (std::uint32_t name : scratch_exports_) add_export(name, name_of(name));
    }
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind == Kind::namespace_export) {
        std::uint32_t name = tree_.first_named_child(c);
        if (name != kNone) add_export(name, export_name(name));
      }
      if (tree_[c].kind != Kind::export_clause) continue;
      for (std::uint32_t s = tree_[c].first_child; s != kNone; s = tree_[s].next_sibling) {
        if (tree_[s].kind != Kind::export_specifier) continue;
        std::uint32_t local = tree_.child(s, Field::name);
        std::uint32_t alias = tree_.child(s, Field::alias);
        if (local == kNone) continue;
        add_export(s, export_name(alias != kNone ? alias : local));
        if (has_source) continue;
        if (tree_[local].kind != Kind::identifier) {
          refuse(local, "A string export name needs a local binding");
        } else if (resolve(local) == kNoSymbol) {
          refuse(local, "Export '" + name_of(local) + "' is not defined");
        }
      }
    }
    push(declaration);
    push(tree_.child(index, Field::value));
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind == Kind::decorator) push(c);
    }
  }

  void visit_member(std::uint32_t index) {
    if (tree_[index].kind == Kind::subscript_expression) push(tree_.child(index, Field::index));  // visited after the object
    std::uint32_t object = tree_.child(index, Field::object);
    if (object != kNone && tree_[object].kind == Kind::super_keyword) {
      check_super_property(object);
    } else {
      push(object);
    }
    std::uint32_t property = tree_.child(index, Field::property);
    if (property != kNone && tree_[property].kind == Kind::private_property_identifier) check_private_reference(property);
  }

  void check_super_property(std::uint32_t at) {
    FrameKind kind = this_frame().kind;
    if (kind == FrameKind::module || kind == FrameKind::function) refuse(at, "'super' keyword unexpected here");
  }

  void visit_call(std::uint32_t index) {
    std::uint32_t callee = tree_.child(index, Field::function);
    if (callee != kNone && tree_[callee].kind == Kind::super_keyword) {
      const Frame& owner = this_frame();
      std::uint32_t arguments = tree_.child(index, Field::arguments);
      bool tagged = arguments != kNone && tree_[arguments].kind == Kind::template_string;
      if (tagged || owner.kind != FrameKind::constructor || !owner.derived_constructor) refuse(callee, "'super' keyword unexpected here");
    } else {
      push(callee);
    }
    push(tree_.child(index, Field::arguments));
  }

  void check_meta_property(std::uint32_t index) {
    std::string_view written = text(index);
    if (written.starts_with("new") && this_frame().kind == FrameKind::module) {
      refuse(index, "new.target expression is not allowed here");
    }
  }

  void visit_object(std::uint32_t index) {
    int proto_count = 0;
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      switch (tree_[c].kind) {
        case Kind::pair: {
          std::uint32_t key = tree_.child(c, Field::key);
          if (key != kNone && is_proto_key(key)) ++proto_count;
          push(c);
          break;
        }
        case Kind::method_definition: push_action(Action::object_method, c); break;
        case Kind::token: break;
        default: push(c); break;
      }
    }
    if (proto_count > 1) refuse(index, "Duplicate __proto__ fields are not allowed in object literals");
  }

  bool is_proto_key(std::uint32_t key) const {
    if (tree_[key].kind == Kind::property_identifier) return name_of(key) == "__proto__";
    if (tree_[key].kind != Kind::string) return false;
    std::string_view quoted = text(key);
    return quoted.size() == 11 && quoted.substr(1, 9) == "__proto__";
  }

  void visit_binary(std::uint32_t index) {
    std::uint32_t left = tree_.child(index, Field::left);
    if (left != kNone && tree_[left].kind == Kind::private_property_identifier) {
      check_private_reference(left);
    } else {
      push(left);
    }
    push(tree_.child(index, Field::right));
  }

  void check_await(std::uint32_t index) {
    const Frame& current = frame();
    bool allowed = current.kind == FrameKind::module || (current.is_async && !current.in_parameters);
    if (!allowed) refuse(index, "await is only valid in async functions and the top level of modules");
  }

  void check_yield(std::uint32_t index) {
    const Frame& current = frame();
    if (!current.is_generator || current.in_parameters) refuse(index, "yield is only valid in generator functions");
  }

  // ---- functions -----------------------------------------------------------------------------

  // Opens the function's scopes and frame now and schedules its parts, so it runs from a task.
  void visit_function(std::uint32_t index, FrameKind kind, bool derived = false) {
    const Node& node = tree_[index];
    Frame next{kind};
    next.derived_constructor = derived;
    if (node.kind == Kind::arrow_function) next.kind = FrameKind::arrow;
    std::uint32_t name = tree_.child(index, Field::name);
    std::uint32_t body = tree_.child(index, Field::body);
    for (std::uint32_t c = node.first_child; c != kNone && c != name && c != body; c = tree_[c].next_sibling) {
      if (tree_[c].kind != Kind::token) continue;
      std::string_view word = text(c);
      if (word == "async") next.is_async = true;
      if (word == "*") next.is_generator = true;
    }
    if (node.kind == Kind::generator_function || node.kind == Kind::generator_function_declaration) next.is_generator = true;
    if (name != kNone && node.kind != Kind::method_definition) check_bindable(name);

    std::size_t scopes_opened = 0;
    if (name != kNone && (node.kind == Kind::function_expression || node.kind == Kind::generator_function)) {
      open_scope(ScopeKind::own_name);
      declare(name, BindingKind::own_name);
      ++scopes_opened;
    }
    open_scope(ScopeKind::parameters);
    ++scopes_opened;
    if (next.kind != FrameKind::arrow) declare_implicit_arguments(index);
    std::uint32_t parameters = tree_.child(index, Field::parameters);
    if (parameters == kNone) parameters = tree_.child(index, Field::parameter);
    if (parameters != kNone) {
      if (tree_[parameters].kind == Kind::formal_parameters) {
        for (std::uint32_t p = tree_[parameters].first_child; p != kNone; p = tree_[p].next_sibling) {
          if (tree_[p].kind != Kind::token) declare_pattern(p, BindingKind::parameter);
        }
      } else {
        declare_pattern(parameters, BindingKind::parameter);
      }
    }
    if (body != kNone && tree_[body].kind == Kind::statement_block && !has_simple_parameters(parameters) &&
        has_use_strict(body)) {
      refuse(body, "Illegal 'use strict' directive in function with non-simple parameter list");
    }
    next.in_parameters = true;
    frames_.push_back(std::move(next));

    push_action(Action::close_frame);
    for (std::size_t i = 0; i < scopes_opened; ++i) push_action(Action::close_scope);
    if (body != kNone && tree_[body].kind == Kind::statement_block) {
      push_action(Action::function_body, body);
    } else {
      push(body);
    }
    push_action(Action::end_parameters);
    if (parameters != kNone) {
      if (tree_[parameters].kind == Kind::formal_parameters) {
        push_children(parameters, Mode::binding, BindingKind::parameter);
      } else {
        push(parameters, Mode::binding, BindingKind::parameter);
      }
    }
  }

  bool has_simple_parameters(std::uint32_t parameters) const {
    if (parameters == kNone || tree_[parameters].kind != Kind::formal_parameters) return true;
    for (std::uint32_t p = tree_[parameters].first_child; p != kNone; p = tree_[p].next_sibling) {
      Kind kind = tree_[p].kind;
      if (kind != Kind::token && kind != Kind::identifier && kind != Kind::undefined_name) return false;
    }
    return true;
  }

  // A "use strict" in the body's directive prologue (its leading string statements).
  bool has_use_strict(std::uint32_t body) const {
    for (std::uint32_t c = tree_.first_named_child(body); c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind == Kind::token) continue;
      if (tree_[c].kind != Kind::expression_statement) return false;
      std::uint32_t literal = tree_.first_named_child(c);
      if (literal == kNone || tree_[literal].kind != Kind::string) return false;
      std::string_view written = text(literal);
      if (written == "'use strict'" || written == "\"use strict\"") return true;
    }
    return false;
  }

  // A function body (or static block) opens the scope its `var`s and top-level functions go to.
  void open_function_body(std::uint32_t body) {
    open_scope(ScopeKind::function_body);
    frame().var_scope = depth();
    hoist_lexical(body, BindingKind::function_var);
    hoist_vars(body);
    push_action(Action::close_scope);
    push_children(body, Mode::expression);
  }

  // ---- classes -------------------------------------------------------------------------------

  struct ClassElement {
    std::uint32_t node;
    bool is_static = false;
    bool is_getter = false;
    bool is_setter = false;
    bool is_special = false;  // async, generator or accessor
    std::uint32_t name = kNone;
  };

  ClassElement read_element(std::uint32_t member) const {
    ClassElement element{member};
    element.name = tree_.child(member, tree_[member].kind == Kind::field_definition ? Field::property : Field::name);
    for (std::uint32_t c = tree_[member].first_child; c != kNone && c != element.name; c = tree_[c].next_sibling) {
      if (tree_[c].kind != Kind::token) continue;
      std::string_view word = text(c);
      if (word == "static") element.is_static = true;
      if (word == "get") element.is_getter = true;
      if (word == "set") element.is_setter = true;
      if (word == "async" || word == "*") element.is_special = true;
    }
    return element;
  }

  // The static name of a class element's key, or nullopt when it is computed or private.
  std::optional<std::string> plain_key_name(std::uint32_t key) const {
    if (key == kNone) return std::nullopt;
    if (tree_[key].kind == Kind::property_identifier) return name_of(key);
    if (tree_[key].kind == Kind::string) {
      std::string_view quoted = text(key);
      if (quoted.size() >= 2 && quoted.find('\\') == std::string_view::npos) return std::string(quoted.substr(1, quoted.size() - 2));
    }
    return std::nullopt;
  }

  void visit_class(std::uint32_t index) {
    std::uint32_t name = tree_.child(index, Field::name);
    std::uint32_t body = tree_.child(index, Field::body);
    std::uint32_t heritage = tree_.child_of_kind(index, Kind::class_heritage);
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind == Kind::decorator) push(c);
    }
    if (name != kNone) check_bindable(name);
    open_scope(ScopeKind::class_scope);
    if (name != kNone) declare(name, BindingKind::own_name);
    declare_private_names(body);
    push_action(Action::close_class);
    push_action(Action::close_scope);
    if (body != kNone) visit_class_body(body, heritage != kNone);
    push(heritage);
  }

  void declare_private_names(std::uint32_t body) {
    private_scopes_.emplace_back();
    if (body == kNone) return;
    struct Declared {
      bool is_static;
      bool getter;
      bool setter;
      bool plain;
    };
    std::unordered_map<std::string, Declared> seen;
    for (std::uint32_t m = tree_[body].first_child; m != kNone; m = tree_[m].next_sibling) {
      Kind kind = tree_[m].kind;
      if (kind != Kind::method_definition && kind != Kind::field_definition) continue;
      ClassElement element = read_element(m);
      if (element.name == kNone || tree_[element.name].kind != Kind::private_property_identifier) continue;
      std::string private_name(text(element.name));
      if (private_name == "#constructor") refuse(element.name, "Classes may not have a private field named '#constructor'");
      auto [it, fresh] = seen.emplace(private_name, Declared{element.is_static, element.is_getter, element.is_setter,
                                                             !element.is_getter && !element.is_setter});
      if (!fresh) {
        Declared& before = it->second;
        bool pairs = !before.plain && before.is_static == element.is_static &&
                     ((before.getter && !before.setter && element.is_setter) ||
                      (before.setter && !before.getter && element.is_getter));
        if (!pairs) refuse(element.name, "Identifier '" + private_name + "' has already been declared");
        before.getter = before.getter || element.is_getter;
        before.setter = before.setter || element.is_setter;
        before.plain = true;  // a third declaration is always one too many
        continue;
      }
      ++private_visible_[private_name];
      private_scopes_.back().push_back(private_name);
    }
  }

  void close_class() {
    for (const std::string& name : private_scopes_.back()) --private_visible_[name];
    private_scopes_.pop_back();
  }

  void check_private_reference(std::uint32_t index) {
    auto found = private_visible_.find(text(index));
    if (found == private_visible_.end() || found->second == 0) {
      refuse(index, "Private field '" + std::string(text(index)) + "' must be declared in an enclosing class");
    }
  }

  void visit_class_body(std::uint32_t body, bool derived) {
    bool has_constructor = false;
    for (std::uint32_t m = tree_[body].first_child; m != kNone; m = tree_[m].next_sibling) {
      Kind kind = tree_[m].kind;
      if (kind == Kind::method_definition) {
        ClassElement element = read_element(m);
        if (!element.is_static && plain_key_name(element.name) == "constructor") {
          if (has_constructor) refuse(m, "A class may only have one constructor");
          has_constructor = true;
        }
      }
      if (kind == Kind::method_definition || kind == Kind::field_definition) push_action(Action::class_member, m, derived);
      if (kind == Kind::class_static_block) {
        std::uint32_t block = tree_.child(m, Field::body);
        if (block != kNone) push_action(Action::static_block, block);
      }
    }
  }

  void push_decorators(std::uint32_t index) {
    for (std::uint32_t c = tree_[index].first_child; c != kNone; c = tree_[c].next_sibling) {
      if (tree_[c].kind == Kind::decorator) push(c);
    }
  }

  // One method or field; its key and decorators run in the class's context, outside the frame
  // of its body or initializer.
  void visit_class_member(std::uint32_t member, bool derived) {
    ClassElement element = read_element(member);
    auto key = plain_key_name(element.name);
    push_key(member);
    push_decorators(member);
    if (tree_[member].kind == Kind::field_definition) {
      if (key == "constructor" || (element.is_static && key == "prototype")) {
        refuse(member, "Classes may not have a field named '" + *key + "'");
      }
      std::uint32_t value = tree_.child(member, Field::value);
      if (value == kNone) return;
      frames_.push_back({FrameKind::field});
      push_action(Action::close_frame);
      return push(value);
    }
    if (element.is_static && key == "prototype") refuse(member, "Classes may not have a static property named 'prototype'");
    bool is_constructor = !element.is_static && key == "constructor";
    bool is_plain = !element.is_getter && !element.is_setter && !element.is_special;
    if (is_constructor && !is_plain) refuse(member, "Class constructor may not be an accessor, a generator or async");
    if (is_constructor && is_plain) return visit_function(member, FrameKind::constructor, derived);
    visit_function(member, FrameKind::method);
  }

  const SyntaxTree& tree_;
  std::string_view text_;
  SemanticModel& model_;
  std::vector<Task> tasks_;
  std::vector<Scope> scopes_;
  std::vector<Frame> frames_;
  std::unordered_map<std::string, BindingStack, NameHash, std::equal_to<>> visible_;
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> private_visible_;
  std::vector<std::vector<std::string>> private_scopes_;
  std::unordered_set<std::string> exported_;
  std::vector<std::uint32_t> scratch_;
  std::vector<std::uint32_t> scratch_exports_;
};

}  // namespace

SemanticModel build_semantic_model(const ParsedModule& module) {
  SemanticModel model;
  if (!module.syntax_errors().empty()) {
    model.errors = module.syntax_errors();
    return model;
  }
  SemanticBuilder(module.tree(), module.text(), model).run(module.goal());
  return model;
}

}  // namespace javascript_syntax
