// Classes: heritage, members, constructors, fields, static blocks and private names. A class's
// private names are in scope in its whole body, declared before or after their use; the
// heritage is read before the class's own names come into scope.
#include <algorithm>

#include "javascript_syntax/parser/parser.h"
#include "javascript_syntax/static_names.h"

namespace javascript_syntax {

// `start` comes from the caller and may lie before the current token, while `first` marks where
// the class's child nodes begin. A missing name is refused unless `name_optional`; the flags
// record which of name and heritage are present, since both are optional children.
std::uint32_t Parser::parse_class(std::uint32_t start, bool declaration, bool name_optional) {
  std::uint32_t first = mark();
  advance();
  std::uint8_t flags = 0;
  if (!at(TokenKind::kw_extends) && !at(TokenKind::l_brace)) {
    parse_binding_identifier();
    flags |= node_flags::has_name;
  } else if (!name_optional) {
    unexpected();
    return error_node();
  }
  if (eat(TokenKind::kw_extends)) {
    // The heritage is a left-hand-side expression, so a bare arrow function cannot stand there:
    // `class A extends x => x {}` is refused.
    std::uint32_t heritage = parse_lhs(true);
    if (node(heritage).kind == NodeKind::arrow_function) fail(Message::needs_parentheses, start_of(heritage), end_of(heritage));
    flags |= node_flags::has_heritage;
  }
  parse_class_body(flags & node_flags::has_heritage);
  return emit(declaration ? NodeKind::class_declaration : NodeKind::class_expression, first, start, previous_end_,
              flags);
}

// Reads the members between the braces. `derived` is handed down to each member because it decides
// whether a constructor may call `super(...)`.
std::uint32_t Parser::parse_class_body(bool derived) {
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  expect(TokenKind::l_brace);
  // The scope is just the current sizes of two stacks shared by all open classes. Whatever is
  // pushed above these marks belongs to this class until close_private_scope cuts the stacks back.
  classes_.push_back({static_cast<std::uint32_t>(private_declared_.size()),
                      static_cast<std::uint32_t>(private_references_.size())});
  // Shared by all members through a reference, so that a second constructor is noticed.
  bool has_constructor = false;
  ListTurns turns(*this);
  while (!at(TokenKind::r_brace) && !at_end()) {
    turns.next();
    if (eat(TokenKind::semicolon)) continue;
    parse_class_member(derived, has_constructor);
  }
  std::uint32_t end = token_.end;
  expect(TokenKind::r_brace);
  // Names can be resolved only now, since a member may use a private name that a later member
  // declares.
  close_private_scope();
  return emit(NodeKind::class_body, first, start, end);
}

// Reads one member from left to right: `static`, `async`, `*`, `get` or `set`, then the key, and
// last a method or a field. Each modifier word may also be the member's own name, so the token
// after it is looked at before it is consumed.
void Parser::parse_class_member(bool derived, bool& has_constructor) {
  Nesting nesting(*this);
  std::uint32_t start = token_.start;
  std::uint32_t first = mark();
  // A modifier word followed by one of these is itself the name: `static = 1`, `get() {}` and
  // `async;` declare members called `static`, `get` and `async`.
  auto ends_name = [](const Token& next) {
    return next.kind == TokenKind::l_paren || next.kind == TokenKind::equal || next.kind == TokenKind::semicolon ||
           next.kind == TokenKind::r_brace;
  };
  bool is_static = false;
  if (at(TokenKind::kw_static) && !ends_name(peek())) {
    if (peek().kind == TokenKind::l_brace) {
      advance();
      // The block has its own rules for `await`, `yield`, `super` and the like, and a fresh cover
      // keeps what it notes out of the expression around the class. Both must be put back before
      // the return.
      Context outer = context_;
      Cover outer_cover = cover_;
      context_ = initializer_context();
      cover_ = {};
      std::uint32_t block_first = mark();
      std::uint32_t block_start = token_.start;
      expect(TokenKind::l_brace);
      ListTurns turns(*this);
      while (!at(TokenKind::r_brace) && !at_end()) {
        turns.next();
        parse_statement_list_item(false);
      }
      std::uint32_t end = token_.end;
      expect(TokenKind::r_brace);
      context_ = outer;
      cover_ = outer_cover;
      emit(NodeKind::static_block, block_first, block_start, end);
      (void)first;
      return;
    }
    is_static = true;
    advance();
  }
  bool is_async = false;
  bool is_generator = false;
  MethodKind kind = MethodKind::method;
  // With a line break after it, `async` is a field of that name and the next line begins another
  // member.
  if (at_word(TokenKind::kw_async) && !ends_name(peek()) && !peek().line_break_before) {
    is_async = true;
    advance();
  }
  if (at(TokenKind::star)) {
    is_generator = true;
    advance();
  }
  // `get` before `*` is a field named `get` (an accessor is no generator).
  if (!is_async && !is_generator && (at_word(TokenKind::kw_get) || at_word(TokenKind::kw_set)) && !ends_name(peek()) &&
      peek().kind != TokenKind::star) {
    kind = at(TokenKind::kw_get) ? MethodKind::getter : MethodKind::setter;
    advance();
  }
  std::uint32_t key = parse_property_key(true);
  if (failed()) return;
  bool is_private = node(key).kind == NodeKind::private_name;
  std::optional<std::string> name;
  // A string key counts like an identifier, so `'constructor'() {}` is the constructor. A computed
  // `['constructor']` leaves `name` empty and is an ordinary method.
  if (node(key).kind == NodeKind::identifier_name || node(key).kind == NodeKind::string_literal) {
    name = static_key_name(tree_, scanner_.text(), key);
  }
  if (is_private && tree_.name(key) == "#constructor") {
    fail(Message::private_constructor, start_of(key), end_of(key));
    return;
  }
  // A modifier commits the member to being a method even when no `(` follows the key.
  bool method = at(TokenKind::l_paren) || is_async || is_generator || kind != MethodKind::method;
  if (method) {
    // `static constructor() {}` is an ordinary static method, so neither the limit of one nor the
    // ban on modifiers applies to it.
    if (!is_static && name == "constructor") {
      if (is_async || is_generator || kind != MethodKind::method) {
        fail(Message::constructor_special, start_of(key), end_of(key));
        return;
      }
      if (has_constructor) {
        fail(Message::duplicate_constructor, start_of(key), end_of(key));
        return;
      }
      has_constructor = true;
      kind = MethodKind::constructor;
    }
    // A class already has its own fixed `prototype` property, which a static member would have to
    // redefine.
    if (is_static && name == "prototype") {
      fail(Message::static_prototype, start_of(key), end_of(key));
      return;
    }
    if (is_private) declare_private(key, is_static, kind);
    std::uint8_t flags = (is_async ? node_flags::is_async : 0) | (is_generator ? node_flags::is_generator : 0);
    Context context = function_context(is_async, is_generator);
    context.super_property_ok = true;
    // `super.x` is allowed in each method, but `super(...)` needs a constructor and a class with
    // `extends`.
    context.super_call_ok = kind == MethodKind::constructor && derived;
    parse_function_rest(mark(), token_.start, NodeKind::method, flags, context, kind);
    emit(NodeKind::class_method, first, start, previous_end_, is_static ? node_flags::is_static : 0,
         static_cast<std::uint16_t>(kind));
    return;
  }
  // Fields are stricter than methods: `constructor` is refused with or without `static`,
  // `prototype` only with it.
  if (name == "constructor" || (is_static && name == "prototype")) {
    fail(Message::field_named, start_of(key), end_of(key), *name);
    return;
  }
  // A field is recorded with the plain method kind, so it never pairs with an accessor: `#a; get
  // #a() {}` is a duplicate.
  if (is_private) declare_private(key, is_static, MethodKind::method);
  std::uint8_t flags = is_static ? node_flags::is_static : 0;
  if (eat(TokenKind::equal)) {
    // The value runs as code of its own, so it gets the initializer context and an empty cover;
    // the outer ones return after it.
    Context outer = context_;
    Cover outer_cover = cover_;
    context_ = initializer_context();
    cover_ = {};
    parse_assignment(true);
    context_ = outer;
    cover_ = outer_cover;
    flags |= node_flags::has_value;
  }
  // Taken before the semicolon is consumed, so the field's span ends with its key or value.
  std::uint32_t end = previous_end_;
  consume_semicolon();
  emit(NodeKind::class_field, first, start, end, flags);
}

// Duplicates are not looked for here. The position on the stack is stored as `order`, which lets
// close_private_scope restore source order among equal names after sorting.
void Parser::declare_private(std::uint32_t key, bool is_static, MethodKind kind) {
  private_declared_.push_back({node(key).data(), static_cast<std::uint32_t>(private_declared_.size()), start_of(key),
                               end_of(key), is_static, kind});
}

// Outside all class bodies the name can never be declared, so it fails at once. Inside one it is
// only recorded, to be resolved when the body closes.
void Parser::reference_private(const Token& token, std::uint32_t name) {
  if (classes_.empty()) {
    fail(Message::private_outside_class, token.start, token.end, tree_.names[name]);
    return;
  }
  private_references_.push_back({name, token.start, token.end});
}

// At the end of a class body: its names declared at most once (a getter and a setter of the
// same placement make one), and each reference resolved here or left to the enclosing class.
void Parser::close_private_scope() {
  ClassScope scope = classes_.back();
  classes_.pop_back();
  auto declared_begin = private_declared_.begin() + scope.declared_from;
  // Sorting puts equal names side by side and allows the binary search below. `std::sort` is not
  // stable, hence `order` as the tie-break: the later declaration is the one reported.
  std::sort(declared_begin, private_declared_.end(), [](const PrivateDeclaration& a, const PrivateDeclaration& b) {
    return a.name != b.name ? a.name < b.name : a.order < b.order;
  });
  for (auto it = declared_begin; it != private_declared_.end() && !failed(); ++it) {
    auto next = it + 1;
    if (next == private_declared_.end() || next->name != it->name) continue;
    // A third declaration of the name spoils the pair: `get #a`, `set #a`, `get #a` fails,
    // reported at the second.
    bool pair = next + 1 == private_declared_.end() || (next + 1)->name != it->name;
    pair = pair && it->is_static == next->is_static &&
           ((it->kind == MethodKind::getter && next->kind == MethodKind::setter) ||
            (it->kind == MethodKind::setter && next->kind == MethodKind::getter));
    if (!pair) fail(Message::private_duplicate, next->start, next->end, tree_.names[it->name]);
    // Steps over the partner just compared, so that it is not taken as the start of another pair.
    ++it;
  }
  // Unresolved references are moved down in place; `kept` never passes `r`, so none is overwritten
  // before it is read. After the resize they sit above the enclosing class's mark and are tried
  // again when that class closes. An inner class can thus use the `#a` of an outer one.
  std::uint32_t kept = scope.references_from;
  for (std::uint32_t r = scope.references_from; r < private_references_.size(); ++r) {
    const PrivateReference& reference = private_references_[r];
    bool declared = std::binary_search(declared_begin, private_declared_.end(), reference.name,
                                       [](const auto& a, const auto& b) {
                                         // `std::binary_search` calls the comparison with the name
                                         // on either side, so the branch picks the order by the
                                         // type of the first argument.
                                         if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::uint32_t>) {
                                           return a < b.name;
                                         } else {
                                           return a.name < b;
                                         }
                                       });
    if (!declared) private_references_[kept++] = reference;
  }
  private_references_.resize(kept);
  private_declared_.resize(scope.declared_from);
  // Only the outermost class can say that a name is missing, as no scope is left that could
  // declare it.
  if (classes_.empty() && kept > 0 && !failed()) {
    const PrivateReference& missing = private_references_.front();
    fail(Message::private_not_declared, missing.start, missing.end, tree_.names[missing.name]);
  }
  if (classes_.empty()) private_references_.clear();
}

}  // namespace javascript_syntax
