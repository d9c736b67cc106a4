#include "python_safe_eval/sandbox_rewrite.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "hash_index/hash_index.h"
#include "keyed_hash/keyed_hash.h"
#include "python_safe_eval/specifier_template.h"
#include "python_syntax/debug_form.h"
#include "stack_guard/stack_guard.h"

namespace python_safe_eval {
namespace {

using namespace python_syntax;

constexpr std::string_view kAsyncComprehension =
    "Validation Error: Async comprehensions are not allowed for security reasons";
// The parser's refusal, for a tree deeper than the calling thread's stack can walk.
constexpr std::string_view kTooDeep =
    "Parse error: expression is too deep for this thread's stack at byte range {}..{}";
constexpr std::string_view kWalrusTarget = "Validation Error: Named expression target must be a simple variable name";
constexpr std::string_view kUnsupportedExpression = "Validation Error: Unsupported expression: {}";
constexpr std::string_view kUnsupportedTarget = "Validation Error: Unsupported target type in comprehension: {}";
constexpr std::string_view kRebindComprehension =
    "SyntaxError: assignment expression cannot rebind comprehension iteration variable '{}'";
constexpr std::string_view kRebindLambda = "SyntaxError: assignment expression cannot rebind lambda parameter '{}'";
constexpr std::string_view kWalrusInIterable =
    "SyntaxError: assignment expression cannot be used in a comprehension iterable expression";
constexpr std::string_view kAmbiguousFStringText =
    "Validation Error: F-string text holds a literal '{}' that would be read as a replacement field";
constexpr std::string_view kShadowedSandboxName =
    "Validation Error: Cannot shadow sandbox name '{}' in a lambda or comprehension";

// Names bound by the enclosing lambdas or comprehensions, as a stack that scopes push onto and
// pop back to where they started. Each name keeps the place of its latest push, so whether a
// scope binds it is one look-up.
class BoundNames {
 public:
  static constexpr std::size_t kNowhere = SIZE_MAX;

  std::size_t size() const { return stack_.size(); }

  // Pushes a name kept here, for names the tree holds in nodes that a rewrite may move.
  void push(std::string_view name) {
    const std::string& kept = kept_.emplace_back(name);
    push(kept, keyed_hash::hash_text(kept));
  }

  // Pushes the names of the lambda's parameters in order, read where they are: a lambda's
  // parameters stay in place while its body is walked. The index of a lambda of tens of
  // thousands of parameters is larger than the cache: each name's slot is asked for some names
  // ahead.
  void push_parameters(const Lambda& lambda) {
    const std::vector<Parameter>& parameters = lambda.parameters;
    reserve_more(parameters.size());
    const auto hash_of = [&](std::size_t i) { return keyed_hash::hash_text(lambda.name_of(parameters[i])); };
    latest_.visit_ahead(parameters.size(), hash_of, [&](std::size_t i, std::uint64_t hash) {
      push(lambda.name_of(parameters[i]), hash);
      return true;
    });
  }

  void pop_to(std::size_t size) {
    if (size == 0) {  // leaving the outermost scope: nothing to restore name by name
      stack_.clear();
      kept_.clear();
      latest_ = hash_index::HashIndex();
      return;
    }
    while (stack_.size() > size) {
      const Entry& top = stack_.back();
      const std::string_view name = name_of(top);
      const std::uint64_t hash = keyed_hash::hash_text(name);
      if (top.previous == kNoPush) {
        latest_.erase(hash, named(name));
      } else {
        *latest_.find_stored(hash, named(name)) = top.previous;
      }
      if (!kept_.empty() && top.name == kept_.back().data()) kept_.pop_back();
      stack_.pop_back();
    }
  }

  bool contains(std::string_view name) const { return latest(name) != kNowhere; }

  // Where `name` was pushed last, or kNowhere.
  std::size_t latest(std::string_view name) const {
    if (stack_.empty()) return kNowhere;
    const std::uint32_t place = latest_.find(keyed_hash::hash_text(name), named(name));
    return place == hash_index::HashIndex::kAbsent ? kNowhere : place;
  }

  // Whether a name pushed at or after `mark` is `name`.
  bool contains_since(std::size_t mark, std::string_view name) const {
    const std::size_t at = latest(name);
    return at != kNowhere && at >= mark;
  }

 private:
  static constexpr std::uint32_t kNoPush = UINT32_MAX;

  // A push is 16 bytes: a lambda of tens of thousands of parameters binds them without a copy
  // of each name.
  struct Entry {
    const char* name;        // in the tree or in kept_
    std::uint32_t size;      // names are shorter than the text
    std::uint32_t previous;  // the name's push before this one, or kNoPush
  };

  // Room for `count` more pushes, so that a lambda of many parameters grows the stack and its
  // index once instead of step by step.
  void reserve_more(std::size_t count) {
    const std::size_t needed = stack_.size() + count;
    if (needed > stack_.capacity()) stack_.reserve(std::max(needed, stack_.capacity() * 2));
    latest_.reserve(needed);  // also after pop_to(0), which keeps the stack's room but not the index
  }

  void push(std::string_view name, std::uint64_t hash) {
    // Places fit 32 bits: every push is of a name in the text, and a text is shorter than kMaxTextSize.
    const auto place = static_cast<std::uint32_t>(stack_.size());
    const auto [latest, fresh] = latest_.try_insert(hash, place, named(name));
    stack_.push_back({name.data(), static_cast<std::uint32_t>(name.size()), fresh ? kNoPush : *latest});
    *latest = place;
  }

  static std::string_view name_of(const Entry& entry) { return {entry.name, entry.size}; }

  // Whether the push at a place in stack_ is of `name`.
  struct Named {
    const BoundNames& bound;
    std::string_view name;
    bool operator()(std::size_t at) const { return name_of(bound.stack_[at]) == name; }
  };
  Named named(std::string_view name) const { return {*this, name}; }

  std::vector<Entry> stack_;
  std::deque<std::string> kept_;  // the names push() copied, in push order; a deque never moves them
  hash_index::HashIndex latest_;  // each name's latest push, as a place in stack_
};

// In `Mode::check` the walk records the names and makes every refusal of the rewrite, in the
// same order, but builds no helper call: the tree is left as parsed.
enum class Mode : bool { rewrite, check };

class Rewriter {
 public:
  Rewriter(Expression& tree, std::uint32_t source_offset, Mode mode, const RewriteOutline& outline)
      : tree_(tree), source_offset_(source_offset), building_(mode == Mode::rewrite), outline_(outline) {}

  std::expected<RecordedNames, Refusal> run() {
    if (building_) reserve_for_helpers();
    if (tree_.root != kNoNode) walk(tree_.root);
    if (error_) return std::unexpected(Refusal{std::move(*error_), too_deep_});
    return std::move(names_);
  }

 private:
  template <class T>
  T& payload(NodeId id) {
    return std::get<T>(tree_[id].data);
  }

  // Growing the arena moves every node, so room for the helper calls is made once: each
  // helper site adds at most this many nodes (name, context, source, two offsets, their tuple,
  // a literal, and for slices and fields a few more).
  void reserve_for_helpers() {
    constexpr std::size_t kNodesPerHelper = 10;
    tree_.nodes.reserve(tree_.nodes.size() + kNodesPerHelper * outline_.helper_sites);
  }

  // ----- refusals

  // The latest refusal wins; the walk goes on.
  void record_error(std::string message) {
    if (!stopped_) error_ = std::move(message);
  }

  // A refusal that ends the walk and that nothing later replaces.
  void stop(std::string message) {
    error_ = std::move(message);
    stopped_ = true;
  }

  void refuse_unsupported(NodeId id) { record_error(fmt::format(kUnsupportedExpression, debug_form(tree_, id))); }

  // ----- building helper calls

  std::uint32_t relative(std::uint32_t offset) const { return offset > source_offset_ ? offset - source_offset_ : 0; }

  // A helper call evaluated where a lambda parameter or a comprehension variable hides one of
  // the names it uses would reach the user's value instead of the sandbox's, so that is refused.
  void check_helper_names(std::string_view helper) {
    for (std::string_view name : {std::string_view("context"), std::string_view("source"), helper}) {
      if (comprehension_bound_.contains(name) || lambda_bound_.contains(name)) {
        record_error(fmt::format(kShadowedSandboxName, name));
      }
    }
  }

  // helper(context, source, (start, end), arguments..., keywords...), `range` being the
  // replaced node's range in the parsed text.
  Call helper_call(std::string_view helper, ByteRange range, std::span<const NodeId> arguments,
                   std::vector<Keyword> keywords = {}) {
    check_helper_names(helper);
    const NodeId context = add_name(tree_, "context", range);
    const NodeId source = add_name(tree_, "source", range);
    const NodeId start = add_integer(tree_, relative(range.start), range);
    const NodeId end = add_integer(tree_, relative(range.end), range);
    const NodeId position = tree_.add(TupleDisplay{{start, end}, true}, range);
    std::vector<NodeId> all(3 + arguments.size());
    all[0] = context;
    all[1] = source;
    all[2] = position;
    std::ranges::copy(arguments, all.begin() + 3);
    return Call{add_name(tree_, std::string(helper), range), std::move(all), std::move(keywords)};
  }

  void become_helper(NodeId id, std::string_view helper, std::span<const NodeId> arguments,
                     std::vector<Keyword> keywords = {}) {
    Call call = helper_call(helper, tree_[id].range, arguments, std::move(keywords));
    tree_[id].data = std::move(call);
  }

  NodeId none_if_absent(NodeId id, ByteRange range) { return id == kNoNode ? add_none(tree_, range) : id; }

  // ----- the walk: children first, then the node's own rule

  void walk(NodeId id) {
    // Most of a long list of literals is left as it is without reading its nodes.
    if (stopped_ || (id < outline_.untouched.size() && outline_.untouched[id])) return;
    if (stack_guard::exhausted()) {
      const ByteRange& range = tree_[id].range;
      too_deep_ = true;
      return stop(fmt::format(kTooDeep, relative(range.start), relative(range.end)));
    }
    switch (tree_[id].kind()) {
      case NodeKind::BooleanOperation: return walk_each<BooleanOperation>(id, &BooleanOperation::values);
      case NodeKind::NamedExpression: return rewrite_walrus(id);
      case NodeKind::BinaryOperation: return walk_operator_chain(id);
      case NodeKind::UnaryOperation: return walk(innermost_operand(id));
      case NodeKind::Lambda: return walk_lambda(id);
      case NodeKind::Conditional:
        walk(payload<Conditional>(id).test);
        walk(payload<Conditional>(id).body);
        return walk(payload<Conditional>(id).orelse);
      case NodeKind::DictDisplay: return walk_dict(id);
      case NodeKind::SetDisplay: return walk_each<SetDisplay>(id, &SetDisplay::elements);
      case NodeKind::ListComprehension: return walk_comprehension<ListComprehension>(id);
      case NodeKind::SetComprehension: return walk_comprehension<SetComprehension>(id);
      case NodeKind::DictComprehension: return walk_comprehension<DictComprehension>(id);
      case NodeKind::GeneratorExpression: return walk_comprehension<GeneratorExpression>(id);
      case NodeKind::Await:
      case NodeKind::Yield:
      case NodeKind::YieldFrom:
      case NodeKind::IpyEscapeCommand: return refuse_unsupported(id);
      case NodeKind::Comparison:
        walk(payload<Comparison>(id).left);
        return walk_each<Comparison>(id, &Comparison::comparators);
      case NodeKind::Call:
        if (is_postfix(payload<Call>(id).function)) return rewrite_postfix_chain(payload<Call>(id).function, id);
        walk(payload<Call>(id).function);
        return rewrite_call(id);
      case NodeKind::Attribute:
        if (is_postfix(payload<Attribute>(id).value)) return rewrite_postfix_chain(payload<Attribute>(id).value, id);
        walk(payload<Attribute>(id).value);
        return rewrite_attribute(id);
      case NodeKind::Subscript:
        if (is_postfix(payload<Subscript>(id).value)) return rewrite_postfix_chain(payload<Subscript>(id).value, id);
        walk(payload<Subscript>(id).value);
        return rewrite_subscript(id);
      case NodeKind::FString: return rewrite_fstring(id);
      case NodeKind::TString: return rewrite_tstring(id);
      case NodeKind::StringLiteral:
      case NodeKind::BytesLiteral:
      case NodeKind::NumberLiteral:
      case NodeKind::BooleanLiteral:
      case NodeKind::NoneLiteral:
      case NodeKind::EllipsisLiteral: return;
      case NodeKind::Starred: return walk(payload<Starred>(id).value);
      case NodeKind::Name: return rewrite_name(id);
      case NodeKind::ListDisplay: return walk_each<ListDisplay>(id, &ListDisplay::elements);
      case NodeKind::TupleDisplay: return walk_each<TupleDisplay>(id, &TupleDisplay::elements);
      case NodeKind::Slice: return rewrite_slice(id);
    }
  }

  // An operator chain is walked in a loop, its innermost left operand first.
  void walk_operator_chain(NodeId head) {
    std::vector<NodeId> links;  // below `head`, the innermost last; most operations have none
    for (NodeId link = chained_left(tree_, payload<BinaryOperation>(head)); link != kNoNode;
         link = chained_left(tree_, payload<BinaryOperation>(link))) {
      links.push_back(link);
    }
    walk(payload<BinaryOperation>(links.empty() ? head : links.back()).left);
    for (auto link = links.rbegin(); link != links.rend(); ++link) walk(payload<BinaryOperation>(*link).right);
    walk(payload<BinaryOperation>(head).right);
  }

  // A chain of unary operations has nothing to rewrite but its innermost operand.
  NodeId innermost_operand(NodeId id) {
    NodeId operand = payload<UnaryOperation>(id).operand;
    while (const auto* unary = std::get_if<UnaryOperation>(&tree_[operand].data)) operand = unary->operand;
    return operand;
  }

  // Walking a child adds nodes and may move the arena, so the parent is looked up again for
  // every child rather than held by reference.
  template <class T>
  void walk_each(NodeId id, std::vector<NodeId> T::*children) {
    for (std::size_t i = 0; i < (payload<T>(id).*children).size(); ++i) walk((payload<T>(id).*children)[i]);
  }

  void walk_dict(NodeId id) {
    for (std::size_t i = 0; i < payload<DictDisplay>(id).items.size(); ++i) {
      const DictItem item = payload<DictDisplay>(id).items[i];
      if (item.key != kNoNode) walk(item.key);
      walk(item.value);
    }
  }

  void rewrite_name(NodeId id) {
    const std::string& identifier = payload<Name>(id).id;
    if (comprehension_bound_.contains(identifier) || lambda_bound_.contains(identifier)) return;
    const ByteRange range = tree_[id].range;
    std::string name = identifier;
    names_.referenced.push_back({name, range.start, range.end});
    if (!building_) return check_helper_names("variable");
    become_helper(id, "variable", std::array{add_string(tree_, std::move(name), range)});
  }

  void rewrite_walrus(NodeId id) {
    walk(payload<NamedExpression>(id).value);
    if (stopped_) return;
    const auto [target, value] = payload<NamedExpression>(id);
    const auto* name = std::get_if<Name>(&tree_[target].data);
    if (name == nullptr) return record_error(std::string(kWalrusTarget));
    std::string identifier = name->id;
    if (iterable_depth_ > 0) return record_error(std::string(kWalrusInIterable));
    // Only the comprehensions between the walrus and the scope it binds in count: the variable
    // of a comprehension around an enclosing lambda is not rebound.
    if (comprehension_bound_.contains_since(lambda_comprehension_mark_, identifier)) {
      return record_error(fmt::format(kRebindComprehension, identifier));
    }
    if (innermost_lambda_ != kNoNode) {
      const std::size_t bound_at = lambda_bound_.latest(identifier);
      if (bound_at != BoundNames::kNowhere && bound_at >= innermost_parameters_.first &&
          bound_at < innermost_parameters_.second) {
        return record_error(fmt::format(kRebindLambda, identifier));
      }
      return;  // the lambda's own local, bound on entry like its parameters and written as Python wrote it
    }
    const ByteRange target_range = tree_[target].range;
    names_.assigned.push_back({identifier, target_range.start, target_range.end});
    if (!building_) return check_helper_names("assign");
    become_helper(id, "assign", std::array{add_string(tree_, std::move(identifier), target_range), value});
  }

  // A chain of lambdas, lambda a: lambda b: x, is walked in a loop: each lambda's defaults in
  // the scope around it, then its parameters bound for the rest. (The loops over chains stay out
  // of line: the walk's own frame, one per level of nesting, stays small.)
  [[gnu::noinline]] void walk_lambda(NodeId head) {
    const std::size_t mark = lambda_bound_.size();
    const NodeId enclosing_lambda = innermost_lambda_;
    const std::size_t enclosing_mark = lambda_comprehension_mark_;
    const auto enclosing_parameters = innermost_parameters_;
    for (NodeId id = head;; id = payload<Lambda>(id).body) {
      const std::size_t count = payload<Lambda>(id).parameters.size();
      for (std::size_t i = payload<Lambda>(id).first_default; i < count; ++i) {
        const NodeId default_value = payload<Lambda>(id).parameters[i].default_value;
        if (default_value != kNoNode) walk(default_value);
      }
      const std::size_t parameters_start = lambda_bound_.size();
      lambda_bound_.push_parameters(payload<Lambda>(id));
      innermost_parameters_ = {parameters_start, lambda_bound_.size()};
      // A local named like a parameter or an earlier local is bound already; its parameter
      // stays the name's latest push of this lambda.
      for (const std::string& local : walrus_locals(id)) {
        if (!lambda_bound_.contains_since(parameters_start, local)) lambda_bound_.push(local);
      }
      innermost_lambda_ = id;
      lambda_comprehension_mark_ = comprehension_bound_.size();
      if (tree_[payload<Lambda>(id).body].kind() != NodeKind::Lambda) {
        walk(payload<Lambda>(id).body);
        break;
      }
    }
    innermost_lambda_ = enclosing_lambda;
    innermost_parameters_ = enclosing_parameters;
    lambda_comprehension_mark_ = enclosing_mark;
    lambda_bound_.pop_to(mark);
  }

  // The walrus targets that Python makes locals of the lambda: those of its body, comprehensions
  // included, and of the default values of the lambdas nested in it, which run in its scope. A
  // read of such a name anywhere in the body is the local's, even before the walrus runs.
  std::vector<std::string> walrus_locals(NodeId lambda) {
    std::vector<std::string> locals;
    std::vector<NodeId> pending{payload<Lambda>(lambda).body};
    while (!pending.empty()) {
      const Node& node = tree_[pending.back()];
      pending.pop_back();
      if (const auto* nested = std::get_if<Lambda>(&node.data)) {
        for (const Parameter& parameter : nested->parameters) {
          if (parameter.default_value != kNoNode) pending.push_back(parameter.default_value);
        }
        continue;
      }
      if (const auto* walrus = std::get_if<NamedExpression>(&node.data)) {
        if (const auto* name = std::get_if<Name>(&tree_[walrus->target].data)) locals.push_back(name->id);
      }
      for_each_child(node, [&](NodeId child) { pending.push_back(child); });
    }
    return locals;
  }

  // The names a comprehension target binds: a name, or tuples of them at any depth.
  bool collect_targets(NodeId target, std::vector<std::string>& names) {
    if (const auto* name = std::get_if<Name>(&tree_[target].data)) {
      names.push_back(name->id);
      return true;
    }
    if (const auto* tuple = std::get_if<TupleDisplay>(&tree_[target].data)) {
      return std::ranges::all_of(tuple->elements, [&](NodeId element) { return collect_targets(element, names); });
    }
    stop(fmt::format(kUnsupportedTarget, debug_form(tree_, target)));
    return false;
  }

  // The first iterable is evaluated in the enclosing scope, as Python does, so its free names
  // go through the sandbox even when a target of the comprehension has the same name. The
  // conditions, the later iterables and the element see every target.
  template <class T>
  void walk_comprehension(NodeId id) {
    const std::vector<Comprehension>& generators = payload<T>(id).generators;
    if (std::ranges::any_of(generators, &Comprehension::is_async)) {
      return record_error(std::string(kAsyncComprehension));
    }
    std::vector<std::string> names;
    for (const Comprehension& generator : generators) {
      if (!collect_targets(generator.target, names)) return;
    }
    const std::size_t count = generators.size();
    if (count > 0) walk_iterable(payload<T>(id).generators[0].iterable);
    const std::size_t mark = comprehension_bound_.size();
    for (const std::string& name : names) comprehension_bound_.push(name);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) walk_iterable(payload<T>(id).generators[i].iterable);
      for (std::size_t j = 0; j < payload<T>(id).generators[i].conditions.size(); ++j) {
        walk(payload<T>(id).generators[i].conditions[j]);
      }
    }
    if constexpr (std::is_same_v<T, DictComprehension>) {
      walk(payload<T>(id).key);
      walk(payload<T>(id).value);
    } else {
      walk(payload<T>(id).element);
    }
    comprehension_bound_.pop_to(mark);
  }

  // Python refuses a walrus anywhere in a comprehension's iterable, nested lambdas included.
  void walk_iterable(NodeId id) {
    ++iterable_depth_;
    walk(id);
    --iterable_depth_;
  }

  // A chain of attributes, calls and subscripts, a.b(c)[d], is rewritten in a loop: its
  // innermost object first, then each link around the rewritten link inside it.
  bool is_postfix(NodeId id) { return postfix_object(tree_[id]) != kNoNode; }

  [[gnu::noinline]] void rewrite_postfix_chain(NodeId object, NodeId head) {
    const std::size_t first = links_.size();
    links_.push(head);
    for (; is_postfix(object); object = postfix_object(tree_[object])) links_.push(object);
    walk(object);
    while (links_.size() > first) rewrite_link(links_.pop());
  }

  void rewrite_link(NodeId id) {
    switch (tree_[id].kind()) {
      case NodeKind::Call: return rewrite_call(id);
      case NodeKind::Attribute: return rewrite_attribute(id);
      default: return rewrite_subscript(id);
    }
  }

  // The link's own part of a chain, its object already rewritten.
  void rewrite_call(NodeId id) {
    walk_each<Call>(id, &Call::arguments);
    for (std::size_t i = 0; i < payload<Call>(id).keywords.size(); ++i) walk(payload<Call>(id).keywords[i].value);
    if (stopped_) return;
    if (!building_) return check_helper_names("call");
    Call& call = payload<Call>(id);
    std::vector<NodeId> arguments;
    arguments.reserve(1 + call.arguments.size());
    arguments.push_back(call.function);
    arguments.insert(arguments.end(), call.arguments.begin(), call.arguments.end());
    std::vector<Keyword> keywords = std::move(call.keywords);
    become_helper(id, "call", arguments, std::move(keywords));
  }

  void rewrite_attribute(NodeId id) {
    if (stopped_) return;
    if (!building_) return check_helper_names("attribute");
    const Attribute& attribute = payload<Attribute>(id);
    const NodeId value = attribute.value;
    const ByteRange name_range = attribute.name_range;
    std::string name = attribute.name;
    become_helper(id, "attribute", std::array{value, add_string(tree_, std::move(name), name_range)});
  }

  void rewrite_subscript(NodeId id) {
    walk(payload<Subscript>(id).index);
    if (stopped_) return;
    if (!building_) return check_helper_names("subscript");
    const Subscript subscript = payload<Subscript>(id);
    become_helper(id, "subscript", std::array{subscript.value, subscript.index});
  }

  void rewrite_slice(NodeId id) {
    const Slice parts = payload<Slice>(id);
    for (NodeId part : {parts.lower, parts.upper, parts.step}) {
      if (part != kNoNode) walk(part);
    }
    if (stopped_) return;
    if (!building_) return check_helper_names("slice");
    const ByteRange range = tree_[id].range;
    become_helper(id, "slice",
                  std::array{none_if_absent(parts.lower, range), none_if_absent(parts.upper, range),
                   none_if_absent(parts.step, range)});
  }

  // ----- f- and t-strings

  // A replacement field's conversion. A self-documenting field {x=} without a conversion or a
  // format specifier converts with repr, as Python does.
  static Conversion effective_conversion(const FStringElement& field) {
    if (field.conversion == Conversion::None && !field.debug_text.empty() && !field.has_format_spec) {
      return Conversion::Repr;
    }
    return field.conversion;
  }

  NodeId conversion_node(const FStringElement& field) {
    const Conversion conversion = effective_conversion(field);
    if (conversion == Conversion::None) return add_none(tree_, field.range);
    return add_string(tree_, std::string(1, static_cast<char>(conversion)), field.range);
  }

  static void append_doubling_braces(std::string& text, std::string_view literal) {
    for (char c : literal) {
      text += c;
      if (c == '{' || c == '}') text += c;
    }
  }

  // A format specifier: its text when it has no nested field. With nested fields it is a
  // template that the helpers fill with str.format, so its literal braces are doubled (else a
  // brace written as \x7b would open a field that reads attributes of the arguments), and each
  // nested field is written as a str.format field carrying its `=` text, conversion and own
  // specifier, the values going to `values` in the order str.format takes them.
  struct FormatSpec {
    std::string text;
    std::vector<NodeId> values;
    bool is_template = false;
  };

  // Where a specifier that str.format cannot read inside a specifier is formatted: an
  // f-string's by the `format` helper, as every value an f-string formats; a t-string's in
  // place, by str.format on the template the rewrite made.
  enum class Formatting : bool { by_helper, in_place };

  FormatSpec format_spec(const FStringElement& field, Formatting formatting) {
    FormatSpec spec;
    spec.is_template = has_nested_fields(field);
    if (spec.is_template) {
      append_template(spec, field.format_spec, formatting);
    } else {
      for (const FStringElement& element : field.format_spec) spec.text += element.literal;
    }
    return spec;
  }

  void append_template(FormatSpec& spec, const std::vector<FStringElement>& elements, Formatting formatting) {
    for (const FStringElement& element : elements) {
      if (!element.is_field) {
        append_doubling_braces(spec.text, element.literal);
        continue;
      }
      walk(element.expression);
      spec.values.push_back(element.expression);
      append_doubling_braces(spec.text, element.debug_text);
      append_field(spec, element, [&] { append_nested_spec(spec, element, formatting); });
    }
  }

  // {!r}, {:>3} or {:{}}: a str.format field with the field's conversion and, written by
  // `write_spec`, its specifier.
  template <class WriteSpec>
  void append_field(FormatSpec& spec, const FStringElement& field, WriteSpec write_spec) {
    spec.text += '{';
    if (const Conversion conversion = effective_conversion(field); conversion != Conversion::None) {
      spec.text += '!';
      spec.text += static_cast<char>(conversion);
    }
    if (field.has_format_spec) {
      spec.text += ':';
      write_spec();
    }
    spec.text += '}';
  }

  // The specifier of a nested field. Inside a specifier str.format reads no escaped brace and
  // nests fields one level deep, without their `=` text: a specifier it can read as written
  // stays in the template, its own fields becoming str.format fields; any other is "{}" with
  // the specifier, text or computed, as one more value.
  void append_nested_spec(FormatSpec& spec, const FStringElement& field, Formatting formatting) {
    if (!readable_inside_spec(field.format_spec)) {
      spec.text += "{}";
      spec.values.push_back(computed_spec(field, formatting));
      return;
    }
    for (const FStringElement& element : field.format_spec) {
      if (!element.is_field) {
        spec.text += element.literal;
        continue;
      }
      walk(element.expression);
      spec.values.push_back(element.expression);
      spec.text += element.debug_text;
      append_field(spec, element, [&] {
        for (const FStringElement& literal : element.format_spec) spec.text += literal.literal;
      });
    }
  }

  // A nested field's specifier as a value: its text, or, when it has fields of its own, a
  // `format` helper call that formats them like an f-string's, or in place
  // 'template'.format(values...), a plain method call on a literal the rewrite made.
  NodeId computed_spec(const FStringElement& field, Formatting formatting) {
    if (!has_nested_fields(field)) {
      std::string text;
      for (const FStringElement& element : field.format_spec) text += element.literal;
      return add_string(tree_, std::move(text), field.range);
    }
    if (formatting == Formatting::by_helper) return spec_format_helper(field);
    FormatSpec inner;
    append_template(inner, field.format_spec, formatting);
    return format_call(std::move(inner), field.range);
  }

  // format(context, source, (start, end), template, fields...) of the specifier's own fields,
  // which nest no deeper: each field's specifier is its text.
  NodeId spec_format_helper(const FStringElement& field) {
    std::vector<NodeId> arguments{kNoNode};  // the template text goes first
    for (const FStringElement& element : field.format_spec) {
      if (!element.is_field) continue;
      walk(element.expression);
      std::string spec_text;
      for (const FStringElement& literal : element.format_spec) spec_text += literal.literal;
      const NodeId conversion = conversion_node(element);
      const NodeId spec = add_string(tree_, std::move(spec_text), element.range);
      arguments.push_back(tree_.add(TupleDisplay{{element.expression, conversion, spec}, true}, element.range));
    }
    std::optional<std::string> text = template_text(field.format_spec);
    if (!text) {
      record_error(std::string(kAmbiguousFStringText));
      return add_string(tree_, std::string(), field.range);
    }
    arguments[0] = add_string(tree_, std::move(*text), field.range);
    return tree_.add(helper_call("format", field.range, arguments), field.range);
  }

  NodeId format_call(FormatSpec spec, ByteRange range) {
    const NodeId text = add_string(tree_, std::move(spec.text), range);
    const NodeId method = tree_.add(Attribute{text, "format", range}, range);
    return tree_.add(Call{method, std::move(spec.values), {}}, range);
  }

  // '' without a format specifier, its text when it has no nested field, else
  // ('template', values...).
  NodeId fstring_spec(const FStringElement& field) {
    FormatSpec spec = format_spec(field, Formatting::by_helper);
    const NodeId text = add_string(tree_, std::move(spec.text), field.range);
    if (!spec.is_template) return text;
    spec.values.insert(spec.values.begin(), text);
    return tree_.add(TupleDisplay{std::move(spec.values), true}, field.range);
  }

  // '' without a format specifier, its text when it has no nested field, else
  // 'template'.format(values...): a plain method call on a literal the rewrite made, not routed
  // through the helpers.
  NodeId tstring_spec(const FStringElement& field) {
    FormatSpec spec = format_spec(field, Formatting::in_place);
    if (spec.is_template) return format_call(std::move(spec), field.range);
    return add_string(tree_, std::move(spec.text), field.range);
  }

  // The template text of an f-string: its literal text with braces single, each field's `=` text,
  // and "{}" for each field. A format helper finds the fields by reading the "{}" pairs from the
  // left, so an f-string whose literal text would make that reading find anything other than
  // exactly its fields has no template text.
  static std::optional<std::string> fstring_template(const FString& fstring) {
    TemplateText text;
    for (const FormattedPart& part : fstring.parts) {
      if (part.elements.empty()) text.text += part.value;
      text.append(part.elements);
    }
    return text.unambiguous();
  }

  // The same of a format specifier's elements.
  static std::optional<std::string> template_text(const std::vector<FStringElement>& elements) {
    TemplateText text;
    text.append(elements);
    return text.unambiguous();
  }

  struct TemplateText {
    std::string text;
    std::vector<std::size_t> fields;

    void append(const std::vector<FStringElement>& elements) {
      for (const FStringElement& element : elements) {
        if (!element.is_field) {
          text += element.literal;
          continue;
        }
        text += element.debug_text;
        fields.push_back(text.size());
        text += "{}";
      }
    }

    std::optional<std::string> unambiguous() {
      std::size_t field = 0;
      for (std::size_t pair = text.find("{}"); pair != std::string::npos; pair = text.find("{}", pair + 2)) {
        if (field == fields.size() || fields[field] != pair) return std::nullopt;
        ++field;
      }
      if (field != fields.size()) return std::nullopt;
      return std::move(text);
    }
  };

  // The walk of a formatted string in `Mode::check`: its fields and the fields nested in their
  // format specifiers, in the order the rewrite walks them, with the checks of the helpers it
  // would call.
  void check_formatted_parts(const std::vector<FormattedPart>& parts, bool interpolations) {
    for (const FormattedPart& part : parts) {
      for (const FStringElement& element : part.elements) {
        if (!element.is_field) continue;
        walk(element.expression);
        // Fields nest in format specs at most three deep.
        for (const FStringElement& nested : element.format_spec) {
          if (!nested.is_field) continue;
          walk(nested.expression);
          for (const FStringElement& innermost : nested.format_spec) {
            if (innermost.is_field) walk(innermost.expression);
          }
          if (!interpolations && spec_formatted_apart(nested)) {
            if (!template_text(nested.format_spec)) {
              record_error(std::string(kAmbiguousFStringText));
            } else {
              check_helper_names("format");
            }
          }
        }
        if (interpolations) check_helper_names("interpolation");
      }
    }
  }

  void rewrite_fstring(NodeId id) {
    if (!building_) {
      check_formatted_parts(payload<FString>(id).parts, false);
      if (stopped_) return;
      if (!fstring_template(payload<FString>(id))) return record_error(std::string(kAmbiguousFStringText));
      return check_helper_names("format");
    }
    // The parts are taken out of the node: walking their fields adds nodes to the arena.
    const FString fstring = std::move(payload<FString>(id));
    std::vector<NodeId> arguments{kNoNode};  // the template text goes first
    for (const FormattedPart& part : fstring.parts) {
      for (const FStringElement& element : part.elements) {
        if (!element.is_field) continue;
        walk(element.expression);
        const NodeId conversion = conversion_node(element);
        const NodeId spec = fstring_spec(element);
        arguments.push_back(tree_.add(TupleDisplay{{element.expression, conversion, spec}, true}, element.range));
      }
    }
    if (stopped_) return;
    std::optional<std::string> text = fstring_template(fstring);
    if (!text) return record_error(std::string(kAmbiguousFStringText));
    arguments[0] = add_string(tree_, std::move(*text), tree_[id].range);
    become_helper(id, "format", arguments);
  }

  void rewrite_tstring(NodeId id) {
    if (!building_) {
      check_formatted_parts(payload<TString>(id).parts, true);
      if (!stopped_) check_helper_names("template");
      return;
    }
    const TString tstring = std::move(payload<TString>(id));
    std::vector<NodeId> arguments;
    for (const FormattedPart& part : tstring.parts) {
      for (const FStringElement& element : part.elements) {
        if (!element.is_field) {
          arguments.push_back(add_string(tree_, element.literal, element.range));
          continue;
        }
        walk(element.expression);
        if (!element.debug_text.empty()) arguments.push_back(add_string(tree_, element.debug_text, element.range));
        const NodeId expression_text = add_string(tree_, std::string(), element.range);
        const NodeId conversion = conversion_node(element);
        const NodeId spec = tstring_spec(element);
        Call interpolation =
            helper_call("interpolation", element.range, std::array{element.expression, expression_text, conversion, spec});
        arguments.push_back(tree_.add(std::move(interpolation), element.range));
      }
    }
    if (stopped_) return;
    become_helper(id, "template", arguments);
  }

  Expression& tree_;
  const std::uint32_t source_offset_;
  const bool building_;
  const RewriteOutline& outline_;
  std::optional<std::string> error_;
  bool too_deep_ = false;  // the error is the refusal for the stack
  bool stopped_ = false;
  RecordedNames names_;
  BoundNames comprehension_bound_;
  BoundNames lambda_bound_;  // the parameters and walrus locals of every enclosing lambda
  NodeId innermost_lambda_ = kNoNode;
  std::pair<std::size_t, std::size_t> innermost_parameters_{0, 0};  // its parameters' places in lambda_bound_
  std::size_t lambda_comprehension_mark_ = 0;  // the comprehension names bound inside the innermost lambda start here
  std::uint32_t iterable_depth_ = 0;
  LinkStack<NodeId> links_;  // of the attribute, call and subscript chains being rewritten
};

}  // namespace

std::expected<RecordedNames, Refusal> rewrite_for_sandbox(Expression& tree, std::uint32_t source_offset,
                                                              const RewriteOutline& outline) {
  return Rewriter(tree, source_offset, Mode::rewrite, outline).run();
}

std::expected<RecordedNames, Refusal> check_for_sandbox(const Expression& tree) {
  // The check mode never writes to the tree.
  return Rewriter(const_cast<Expression&>(tree), 0, Mode::check, RewriteOutline{}).run();
}

}  // namespace python_safe_eval
