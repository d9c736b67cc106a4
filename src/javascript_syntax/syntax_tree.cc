/*
 * Parses JavaScript with Tree-sitter and copies the result into one flat vector of nodes that
 * refer to each other by index. The parse borrows the calling thread's parser, looks for the first
 * error if there is one, and then walks the library's tree once, translating its symbol and field
 * numbers through tables shared by all threads. Comments are set aside in lists of their own, so
 * the lookups over child and sibling links do not meet them. The library's tree is freed when
 * parsing returns, so the copy holds only byte offsets, indices and enum values.
 */
#include "javascript_syntax/syntax_tree.h"

#include <tree_sitter/api.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

// The grammar is generated C code; without C linkage here the name would be mangled and would not
// link.
extern "C" const TSLanguage* tree_sitter_javascript(void);

namespace javascript_syntax {
namespace {

// One row of the table from grammar names to kinds. Several names may share a kind, as the JSX
// ones do. A name should appear once, because the lookup does not stop at a match and a later row
// would win.
struct KindName {
  std::string_view name;
  Kind kind;
};

// The grammar's named node types this library tells apart.
constexpr KindName kKindNames[] = {
    {"ERROR", Kind::error},
    {"program", Kind::program},
    {"hash_bang_line", Kind::hash_bang_line},
    {"html_comment", Kind::html_comment},
    {"jsx_element", Kind::jsx},
    {"jsx_self_closing_element", Kind::jsx},
    {"jsx_opening_element", Kind::jsx},
    {"jsx_closing_element", Kind::jsx},
    {"jsx_expression", Kind::jsx},
    {"jsx_attribute", Kind::jsx},
    {"jsx_namespace_name", Kind::jsx},
    {"jsx_text", Kind::jsx},
    {"expression_statement", Kind::expression_statement},
    {"variable_declaration", Kind::variable_declaration},
    {"lexical_declaration", Kind::lexical_declaration},
    {"variable_declarator", Kind::variable_declarator},
    {"function_declaration", Kind::function_declaration},
    {"generator_function_declaration", Kind::generator_function_declaration},
    {"class_declaration", Kind::class_declaration},
    {"statement_block", Kind::statement_block},
    {"if_statement", Kind::if_statement},
    {"else_clause", Kind::else_clause},
    {"for_statement", Kind::for_statement},
    {"for_in_statement", Kind::for_in_statement},
    {"while_statement", Kind::while_statement},
    {"do_statement", Kind::do_statement},
    {"try_statement", Kind::try_statement},
    {"catch_clause", Kind::catch_clause},
    {"finally_clause", Kind::finally_clause},
    {"with_statement", Kind::with_statement},
    {"break_statement", Kind::break_statement},
    {"continue_statement", Kind::continue_statement},
    {"return_statement", Kind::return_statement},
    {"throw_statement", Kind::throw_statement},
    {"labeled_statement", Kind::labeled_statement},
    {"switch_statement", Kind::switch_statement},
    {"switch_body", Kind::switch_body},
    {"switch_case", Kind::switch_case},
    {"switch_default", Kind::switch_default},
    {"import_statement", Kind::import_statement},
    {"import_clause", Kind::import_clause},
    {"named_imports", Kind::named_imports},
    {"namespace_import", Kind::namespace_import},
    {"import_specifier", Kind::import_specifier},
    {"export_statement", Kind::export_statement},
    {"export_clause", Kind::export_clause},
    {"export_specifier", Kind::export_specifier},
    {"namespace_export", Kind::namespace_export},
    {"identifier", Kind::identifier},
    {"undefined", Kind::undefined_name},
    {"property_identifier", Kind::property_identifier},
    {"shorthand_property_identifier", Kind::shorthand_property_identifier},
    {"shorthand_property_identifier_pattern", Kind::shorthand_property_identifier_pattern},
    {"statement_identifier", Kind::statement_identifier},
    {"private_property_identifier", Kind::private_property_identifier},
    {"number", Kind::number},
    {"string", Kind::string},
    {"escape_sequence", Kind::escape_sequence},
    {"template_string", Kind::template_string},
    {"template_substitution", Kind::template_substitution},
    {"regex", Kind::regex},
    {"regex_pattern", Kind::regex_pattern},
    {"regex_flags", Kind::regex_flags},
    {"meta_property", Kind::meta_property},
    {"super", Kind::super_keyword},
    {"member_expression", Kind::member_expression},
    {"subscript_expression", Kind::subscript_expression},
    {"call_expression", Kind::call_expression},
    {"new_expression", Kind::new_expression},
    {"arguments", Kind::arguments},
    {"array", Kind::array},
    {"object", Kind::object},
    {"pair", Kind::pair},
    {"method_definition", Kind::method_definition},
    {"spread_element", Kind::spread_element},
    {"computed_property_name", Kind::computed_property_name},
    {"assignment_expression", Kind::assignment_expression},
    {"augmented_assignment_expression", Kind::augmented_assignment_expression},
    {"update_expression", Kind::update_expression},
    {"unary_expression", Kind::unary_expression},
    {"binary_expression", Kind::binary_expression},
    {"ternary_expression", Kind::ternary_expression},
    {"parenthesized_expression", Kind::parenthesized_expression},
    {"await_expression", Kind::await_expression},
    {"yield_expression", Kind::yield_expression},
    {"arrow_function", Kind::arrow_function},
    {"function_expression", Kind::function_expression},
    {"generator_function", Kind::generator_function},
    {"class", Kind::class_expression},
    {"class_heritage", Kind::class_heritage},
    {"class_body", Kind::class_body},
    {"field_definition", Kind::field_definition},
    {"class_static_block", Kind::class_static_block},
    {"decorator", Kind::decorator},
    {"formal_parameters", Kind::formal_parameters},
    {"object_pattern", Kind::object_pattern},
    {"array_pattern", Kind::array_pattern},
    {"pair_pattern", Kind::pair_pattern},
    {"object_assignment_pattern", Kind::object_assignment_pattern},
    {"assignment_pattern", Kind::assignment_pattern},
    {"rest_pattern", Kind::rest_pattern},
    {"optional_chain", Kind::optional_chain},
    {"sequence_expression", Kind::sequence_expression},
    {"import", Kind::import_keyword},
};

// One row of the table from the grammar's field names to the enum.
struct FieldName {
  std::string_view name;
  Field field;
};

// A field of the grammar that has no row here reads as `Field::none`, so a lookup by field cannot
// find it until a row is added.
constexpr FieldName kFieldNames[] = {
    {"alias", Field::alias},
    {"alternative", Field::alternative},
    {"argument", Field::argument},
    {"arguments", Field::arguments},
    {"body", Field::body},
    {"condition", Field::condition},
    {"consequence", Field::consequence},
    {"constructor", Field::constructor},
    {"declaration", Field::declaration},
    {"finalizer", Field::finalizer},
    {"function", Field::function},
    {"handler", Field::handler},
    {"index", Field::index},
    {"initializer", Field::initializer},
    {"key", Field::key},
    {"kind", Field::kind},
    {"label", Field::label},
    {"left", Field::left},
    {"name", Field::name},
    {"object", Field::object},
    {"operator", Field::operator_},
    {"parameter", Field::parameter},
    {"parameters", Field::parameters},
    {"property", Field::property},
    {"right", Field::right},
    {"source", Field::source},
    {"value", Field::value},
};

// The runtime's own symbol for an ERROR node, outside the grammar's table.
constexpr TSSymbol kErrorSymbol = static_cast<TSSymbol>(-1);

// The grammar's symbol and field numbers mapped onto the enums above, built once per process.
struct GrammarTables {
  // Initialized before the constructor body runs, which reads the symbol and field tables through
  // it.
  const TSLanguage* language = tree_sitter_javascript();
  // Indexed by symbol number. A named node type without a row in the name table stays
  // `Kind::other`.
  std::vector<Kind> kinds;
  // Indexed by field number; entry 0 stands for a child that has no field.
  std::vector<Field> fields;
  // Kept apart from the kinds because comments are taken out by symbol before any kind is looked
  // up.
  TSSymbol comment_symbol = 0;

  GrammarTables() {
    std::uint32_t symbol_count = ts_language_symbol_count(language);
    kinds.assign(symbol_count, Kind::other);
    for (std::uint32_t symbol = 0; symbol < symbol_count; ++symbol) {
      TSSymbolType type = ts_language_symbol_type(language, static_cast<TSSymbol>(symbol));
      // This test must come before the name lookup: a keyword token such as `class` has the same
      // name as a named node, and by name alone it would become `Kind::class_expression`.
      if (type != TSSymbolTypeRegular) {
        kinds[symbol] = Kind::token;
        continue;
      }
      std::string_view name = ts_language_symbol_name(language, static_cast<TSSymbol>(symbol));
      if (name == "comment") comment_symbol = static_cast<TSSymbol>(symbol);
      for (const KindName& row : kKindNames) {
        if (row.name == name) kinds[symbol] = row.kind;
      }
    }
    std::uint32_t field_count = ts_language_field_count(language);
    // The library numbers fields from 1, so the table needs one entry more than the count. With 3
    // fields it has entries 0 to 3.
    fields.assign(field_count + 1, Field::none);
    for (std::uint32_t id = 1; id <= field_count; ++id) {
      const char* name = ts_language_field_name_for_id(language, static_cast<TSFieldId>(id));
      if (name == nullptr) continue;
      for (const FieldName& row : kFieldNames) {
        if (row.name == name) fields[id] = row.field;
      }
    }
  }
};

// Built once, by the first thread that asks (the compiler guards the one-time build); read only after.
const GrammarTables& grammar_tables() {
  static const GrammarTables tables;
  return tables;
}

// Lets a `unique_ptr` release the parser through the library's own function, as plain `delete`
// must not be used on it.
struct ParserDeleter {
  void operator()(TSParser* parser) const { ts_parser_delete(parser); }
};
struct TreeDeleter {
  void operator()(TSTree* tree) const { ts_tree_delete(tree); }
};

// Creating a parser costs more than parsing a short directive, so each thread keeps one (a parser
// is not safe to share, and a thread's own needs no lock).
TSParser* thread_parser() {
  // The lambda runs on the thread's first call only. The pointer handed out stays owned by this
  // variable, which deletes the parser when the thread ends, so callers must neither free it nor
  // pass it to another thread.
  thread_local std::unique_ptr<TSParser, ParserDeleter> parser = [] {
    std::unique_ptr<TSParser, ParserDeleter> made(ts_parser_new());
    ts_parser_set_language(made.get(), grammar_tables().language);
    return made;
  }();
  return parser.get();
}

// The first ERROR or MISSING node, found by descending through the children that hold one.
Span first_grammar_error(TSNode node) {
  while (true) {
    // Stops at the outermost ERROR node on the path and does not look for a narrower one inside
    // it.
    if (ts_node_is_missing(node) || std::string_view(ts_node_type(node)) == "ERROR") break;
    std::uint32_t count = ts_node_child_count(node);
    bool descended = false;
    for (std::uint32_t i = 0; i < count; ++i) {
      TSNode child = ts_node_child(node, i);
      // True for a child that is an error or contains one. Taking the first such child at each
      // level leads to the earliest error in source order.
      if (ts_node_has_error(child)) {
        node = child;
        descended = true;
        break;
      }
    }
    // With no child to blame, the current node is the narrowest span known.
    if (!descended) break;
  }
  // A MISSING node takes up no text, so its span can be empty, with start equal to end.
  return {ts_node_start_byte(node), ts_node_end_byte(node)};
}

// Walks the tree in source order, parents before children, and appends a node for each one kept,
// tokens included. For `a;` the program is node 0, the statement 1, the name 2 and the semicolon
// 3: node 1 becomes the first child of 0, node 2 the first child of 1, and node 3 the next sibling
// of 2. The cursor and `levels` must move together, or nodes would be linked to the wrong parent.
void flatten(TSNode root, const GrammarTables& tables, ParsedTree& out) {
  std::vector<Node>& nodes = out.tree.nodes;
  TSTreeCursor cursor = ts_tree_cursor_new(root);
  // One entry for each depth the cursor is at: the index of the parent there, and the last child
  // linked to it so far, which makes appending a sibling a single step.
  struct Level {
    std::uint32_t parent;
    std::uint32_t last_child;
  };
  std::vector<Level> levels;
  // The root is recorded as a program whatever symbol the library gave it, so node 0 always has
  // that kind.
  nodes.push_back({ts_node_start_byte(root), ts_node_end_byte(root), kNone, kNone, kNone, Kind::program, Field::none});
  levels.push_back({0, kNone});
  bool descend = true;
  while (true) {
    // Going down happens only right after a node was kept, so the last node in the vector is the
    // parent of the new level.
    bool moved = descend && ts_tree_cursor_goto_first_child(&cursor);
    if (moved) {
      levels.push_back({static_cast<std::uint32_t>(nodes.size() - 1), kNone});
    } else {
      // Climbs until some ancestor has a next sibling, dropping one level for each step up. Once
      // the root has neither sibling nor parent, the walk is over and the cursor must be freed by
      // hand.
      while (!ts_tree_cursor_goto_next_sibling(&cursor)) {
        if (!ts_tree_cursor_goto_parent(&cursor)) {
          ts_tree_cursor_delete(&cursor);
          return;
        }
        levels.pop_back();
      }
    }
    TSNode node = ts_tree_cursor_current_node(&cursor);
    TSSymbol symbol = ts_node_symbol(node);
    if (symbol == tables.comment_symbol) {
      out.comments.push_back({ts_node_start_byte(node), ts_node_end_byte(node)});
      // Moves on to the next sibling. Going down from here would open a level under the last kept
      // node, which is not this comment's parent.
      descend = false;
      continue;
    }
    // The size test comes first because the ERROR symbol lies far past the end of the table.
    Kind kind = symbol < tables.kinds.size() ? tables.kinds[symbol] : symbol == kErrorSymbol ? Kind::error : Kind::other;
    if (kind == Kind::html_comment) {
      out.html_comments.push_back({ts_node_start_byte(node), ts_node_end_byte(node)});
      descend = false;
      continue;
    }
    TSFieldId field_id = ts_tree_cursor_current_field_id(&cursor);
    // The reference stays valid to the end of this pass, since `levels` grows only at the top of
    // the loop.
    Level& level = levels.back();
    auto index = static_cast<std::uint32_t>(nodes.size());
    nodes.push_back({ts_node_start_byte(node), ts_node_end_byte(node), level.parent, kNone, kNone, kind,
                     field_id < tables.fields.size() ? tables.fields[field_id] : Field::none});
    // The first kept child hangs from its parent, and each later one from the sibling before it. A
    // comment between two children leaves no gap in the chain.
    if (level.last_child == kNone) {
      nodes[level.parent].first_child = index;
    } else {
      nodes[level.last_child].next_sibling = index;
    }
    level.last_child = index;
    descend = true;  // a kept node opens its own level below; one left out keeps its parent's
  }
}

}  // namespace

// Gives the first child in source order when several carry the same field, and `kNone` when none
// does. `index` must name a node, as it is not checked; the other child lookups share this rule.
std::uint32_t SyntaxTree::child(std::uint32_t index, Field field) const {
  for (std::uint32_t c = nodes[index].first_child; c != kNone; c = nodes[c].next_sibling) {
    if (nodes[c].field == field) return c;
  }
  return kNone;
}

std::uint32_t SyntaxTree::child_of_kind(std::uint32_t index, Kind kind) const {
  for (std::uint32_t c = nodes[index].first_child; c != kNone; c = nodes[c].next_sibling) {
    if (nodes[c].kind == kind) return c;
  }
  return kNone;
}

// Skips punctuation and keywords, so for `(a)` it gives `a` and not the opening parenthesis.
std::uint32_t SyntaxTree::first_named_child(std::uint32_t index) const {
  for (std::uint32_t c = nodes[index].first_child; c != kNone; c = nodes[c].next_sibling) {
    if (nodes[c].kind != Kind::token) return c;
  }
  return kNone;
}

// Tokens share one kind, so they are told apart by their spelling. `text` must be the text that
// was parsed.
std::uint32_t SyntaxTree::token_child(std::uint32_t index, std::string_view token, std::string_view text) const {
  for (std::uint32_t c = nodes[index].first_child; c != kNone; c = nodes[c].next_sibling) {
    if (nodes[c].kind == Kind::token && text_of(text, nodes[c]) == token) return c;
  }
  return kNone;
}

// Peels any number of layers: `((a))` gives `a`. `kNone` is accepted, and is also the result when
// parentheses hold no named child.
std::uint32_t without_parentheses(const SyntaxTree& tree, std::uint32_t index) {
  while (index != kNone && tree[index].kind == Kind::parenthesized_expression) {
    index = tree.first_named_child(index);
  }
  return index;
}

// Follows the chain leftwards through objects and callees. For `a?.b.c` the outer access has no
// `?.` of its own, but its object `a?.b` has, so the answer is true. For `(a?.b).c` the object is
// a parenthesized expression, which ends the chain, so the answer is false.
bool in_optional_chain(const SyntaxTree& tree, std::uint32_t index) {
  while (index != kNone) {
    Kind kind = tree[index].kind;
    if (kind != Kind::member_expression && kind != Kind::subscript_expression && kind != Kind::call_expression) {
      return false;
    }
    if (tree.child_of_kind(index, Kind::optional_chain) != kNone) return true;
    index = tree.child(index, kind == Kind::call_expression ? Field::function : Field::object);
  }
  return false;
}

// A text with errors still gets a full tree, so callers must look at `has_grammar_error` before
// they rely on its shape. Node 0 exists in each case, even when the parser returns nothing.
ParsedTree parse_grammar(std::string_view text) {
  ParsedTree out;
  std::unique_ptr<TSTree, TreeDeleter> tree(
      ts_parser_parse_string(thread_parser(), nullptr, text.data(), static_cast<std::uint32_t>(text.size())));
  if (!tree) {  // the parser was halted; it never is here, but an empty tree must not follow
    out.has_grammar_error = true;
    out.tree.nodes.push_back({0, static_cast<std::uint32_t>(text.size())});
    return out;
  }
  TSNode root = ts_tree_root_node(tree.get());
  if (ts_node_has_error(root)) {
    out.has_grammar_error = true;
    out.grammar_error = first_grammar_error(root);
  }
  // A guess that saves regrowing the vector, not a limit: 300 bytes of text reserve room for 108
  // nodes.
  out.tree.nodes.reserve(text.size() / 3 + 8);
  flatten(root, grammar_tables(), out);
  return out;
}

}  // namespace javascript_syntax
