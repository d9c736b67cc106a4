// Where the grammar reads a text otherwise than the language, the text is parsed again with a
// small repair: a `;` for a line break that ends a statement, a space for one that does not, a
// suffix that lets the grammar take a call as an assignment target. The tree keeps the text's
// own offsets.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "javascript_syntax/syntax_tree.h"

namespace javascript_syntax {
namespace {

// Texts with more such places than this are refused rather than parsed again and again.
constexpr int kMaxRereads = 64;

// Skips white space and comments from `at`; comments are sorted by start.
std::uint32_t next_token_at(const std::vector<Span>& comments, std::string_view text, std::uint32_t at,
                            std::uint32_t* line_break = nullptr) {
  auto comment = std::lower_bound(comments.begin(), comments.end(), at,
                                  [](const Span& span, std::uint32_t offset) { return span.end <= offset; });
  while (at < text.size()) {
    if (comment != comments.end() && comment->start <= at) {
      at = comment->end;
      ++comment;
    } else if (text[at] == '\n') {
      if (line_break != nullptr && *line_break == kNone) *line_break = at;
      ++at;
    } else if (text[at] == ' ' || text[at] == '\t' || text[at] == '\v' || text[at] == '\f') {
      ++at;
    } else {
      break;
    }
  }
  return at;
}

// Where the grammar ends a statement or class member at a line break and the language reads on:
// after a module's `export` (which the grammar then reads as a name), and after `static` before
// the name of a class member (which the grammar reads as a field named `static`). Returns the
// ranges between such a word and the next token, whose line breaks are to be read as spaces.
std::vector<Span> joined_lines(const ParsedTree& parsed, std::string_view text) {
  const SyntaxTree& tree = parsed.tree;
  std::vector<Span> ranges;
  for (const Node& node : tree.nodes) {
    if (node.parent == kNone) continue;
    const Node& parent = tree[node.parent];
    bool export_word = node.kind == Kind::identifier && parent.kind == Kind::expression_statement &&
                       parent.start == node.start && text_of(text, node) == "export";
    bool static_word = node.kind == Kind::property_identifier && parent.kind == Kind::field_definition &&
                       parent.first_child == static_cast<std::uint32_t>(&node - tree.nodes.data()) &&
                       node.next_sibling == kNone && text_of(text, node) == "static";
    if (!export_word && !static_word) continue;
    std::uint32_t line_break = kNone;
    std::uint32_t at = next_token_at(parsed.comments, text, node.end, &line_break);
    if (line_break == kNone || at >= text.size()) continue;
    if (static_word && std::string_view("=;}(").find(text[at]) != std::string_view::npos) continue;
    ranges.push_back({node.end, at});
  }
  return ranges;
}

// Reads the line breaks of `range` as spaces: a line comment there, which its line break ends,
// becomes a block comment of the same length (or spaces, when it cannot).
void join_lines(std::string& text, const std::vector<Span>& comments, Span range) {
  for (const Span& comment : comments) {
    if (comment.start < range.start || comment.end > range.end || text.compare(comment.start, 2, "//") != 0) continue;
    std::string_view body(text.data() + comment.start + 2, comment.end - comment.start - 2);
    if (!body.empty() && body.find("*/") == std::string_view::npos && comment.end < range.end) {
      text[comment.start + 1] = '*';
      text[comment.end - 1] = '*';
      text[comment.end] = '/';
    } else {
      std::fill(text.begin() + comment.start, text.begin() + comment.end, ' ');
    }
  }
  for (std::uint32_t at = range.start; at < range.end; ++at) {
    if (text[at] == '\n' || text[at] == '\r') text[at] = ' ';
  }
}

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The line break after `end` when the next line begins with one of `starts`, or kNone.
std::uint32_t line_break_before(const ParsedTree& parsed, std::string_view text, std::uint32_t end, std::string_view starts) {
  std::uint32_t line_break = kNone;
  std::uint32_t at = next_token_at(parsed.comments, text, end, &line_break);
  return line_break != kNone && at < text.size() && starts.find(text[at]) != std::string_view::npos ? line_break : kNone;
}

// A name a declaration binds, as the grammar read it in a text it failed on: right after the
// keyword, a declarator's name without a value, or a name after a comma that the grammar could
// not fit into the declaration.
bool is_declared_name(const SyntaxTree& tree, std::string_view text, std::uint32_t name, std::uint32_t previous) {
  std::string_view previous_leaf = previous == kNone ? std::string_view() : text_of(text, tree[previous]);
  bool keyword = previous != kNone && (tree[previous].kind == Kind::token || tree[previous].kind == Kind::identifier);
  if (keyword && (previous_leaf == "var" || previous_leaf == "let" || previous_leaf == "const")) return true;
  std::uint32_t parent = tree[name].parent;
  if (tree[parent].kind == Kind::variable_declarator) {
    return tree[name].field == Field::name && tree.child(parent, Field::value) == kNone;
  }
  if (previous_leaf != "," || tree[parent].kind != Kind::error || parent == 0) return false;
  Kind declaration = tree[tree[parent].parent].kind;
  return declaration == Kind::variable_declaration || declaration == Kind::lexical_declaration;
}

// The name of a class field without a value in a text the grammar failed on, whether it read the
// field or could not fit it into the class body; `get`, `set` and `static` may go on with a name
// on the next line.
bool is_stray_field_name(const SyntaxTree& tree, std::string_view text, std::uint32_t name) {
  Kind kind = tree[name].kind;
  if (kind != Kind::property_identifier && kind != Kind::private_property_identifier && kind != Kind::string &&
      kind != Kind::number && kind != Kind::computed_property_name) {
    return false;
  }
  std::string_view written = text_of(text, tree[name]);
  if (written == "get" || written == "set" || written == "static") return false;
  std::uint32_t parent = tree[name].parent;
  if (tree[parent].kind == Kind::field_definition) {
    return tree[name].field == Field::property && tree.child(parent, Field::value) == kNone;
  }
  if (tree[parent].kind != Kind::error || parent == 0) return false;
  Kind owner = tree[tree[parent].parent].kind;
  return owner == Kind::class_body || owner == Kind::method_definition;
}

// Where a statement must end at a line break although the grammar reads on: returns the offset
// of that line break (outside comments), or kNone.
// - An arrow function with a block body is read as the operand of whatever the next line begins
//   with (`(`, `[`, a template, an operator), or fails there; no such token may follow the arrow.
// - In a text the grammar failed on: after `debugger`, after `continue` or `break` (and its
//   label), and after the last name of a `var`, `let` or `const` outside a for head, a next line
//   that begins with `(`, `[`, a template, `+`, `-` or `/` cannot go on with the statement, so
//   the language ends it there; the grammar only does so before other tokens. So too a class
//   field without a value before a line that begins with `[` or `*`.
std::uint32_t missed_statement_end(const ParsedTree& parsed, std::string_view text) {
  constexpr std::string_view kStatementStarts = "([`+-/";
  const SyntaxTree& tree = parsed.tree;
  std::vector<std::uint32_t> leaves;  // in document order, only for a text the grammar failed on
  std::vector<char> openers;  // the brackets open at the current leaf: a for head is inside `(`
  auto in_parentheses = [&] { return !openers.empty() && openers.back() == '('; };
  for (std::uint32_t index = 0; index < tree.nodes.size(); ++index) {
    const Node& node = tree[index];
    if (node.kind == Kind::arrow_function) {
      std::uint32_t body = tree.child(index, Field::body);
      if (body == kNone || tree[body].kind != Kind::statement_block) continue;
      std::uint32_t line_break = line_break_before(parsed, text, node.end, "([`+-*/%<>=&|^?.");
      if (line_break != kNone) return line_break;
      continue;
    }
    if (!parsed.has_grammar_error || index == 0) continue;
    if (is_stray_field_name(tree, text, index)) {
      std::uint32_t line_break = line_break_before(parsed, text, node.end, "[*");
      if (line_break != kNone) return line_break;
      continue;
    }
    if (node.first_child != kNone) continue;
    leaves.push_back(index);
    std::string_view word = text_of(text, node);
    std::uint32_t end = kNone;
    if (node.kind == Kind::token && (word == "debugger" || word == "continue" || word == "break")) {
      end = node.end;
      std::uint32_t at = next_token_at(parsed.comments, text, end);
      if (word != "debugger" && text.substr(end, at - end).find('\n') == std::string_view::npos) {
        std::uint32_t label_end = at;
        while (label_end < text.size() && is_name_byte(text[label_end])) ++label_end;
        if (label_end != at) end = label_end;
      }
    } else if (node.kind == Kind::token && (word == "(" || word == "[" || word == "{" || word == "${")) {
      openers.push_back(word.front());
    } else if (node.kind == Kind::token && (word == ")" || word == "]" || word == "}")) {
      if (!openers.empty()) openers.pop_back();
    } else if ((node.kind == Kind::identifier || node.kind == Kind::undefined_name) && !in_parentheses()) {
      if (is_declared_name(tree, text, index, leaves.size() < 2 ? kNone : leaves[leaves.size() - 2])) end = node.end;
    }
    if (end == kNone) continue;
    std::uint32_t line_break = line_break_before(parsed, text, end, kStatementStarts);
    if (line_break != kNone) return line_break;
  }
  return kNone;
}

constexpr std::string_view kAssignmentOperators[] = {"=",   "+=",  "-=",  "*=", "/=", "%=",  "**=", "<<=",
                                                     ">>=", ">>>=", "&=", "|=", "^=", "&&=", "||=", "?\?="};

// True when an assignment operator, or the `in` or `of` of a for head, starts at `at`.
bool assigns_at(std::string_view text, std::uint32_t at) {
  std::string_view rest = text.substr(std::min<std::size_t>(at, text.size()));
  for (std::string_view word : {"in", "of"}) {
    if (rest.starts_with(word) && (rest.size() == word.size() || !is_name_byte(rest[word.size()]))) return true;
  }
  if (rest.starts_with("==") || rest.starts_with("=>")) return false;
  return std::any_of(std::begin(kAssignmentOperators), std::end(kAssignmentOperators),
                     [&](std::string_view op) { return rest.starts_with(op); });
}

// The grammar takes no call as an assignment target (`f() = x`, `for (f() of y)`), where the
// browser takes one and throws only when the code runs. Returns the ends of the calls that stand
// before an assignment in a text the grammar failed on: calls it read, and argument lists it
// could only read as stray parameters (`{ f() = x }`, `async() = x`).
std::vector<std::uint32_t> calls_before_assignment(const ParsedTree& parsed, std::string_view text) {
  const SyntaxTree& tree = parsed.tree;
  std::vector<std::uint32_t> ends;
  for (const Node& node : tree.nodes) {
    bool call = node.kind == Kind::call_expression ||
                (node.kind == Kind::formal_parameters && node.parent != kNone && tree[node.parent].kind == Kind::error);
    if (call && assigns_at(text, next_token_at(parsed.comments, text, node.end))) ends.push_back(node.end);
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  return ends;
}

// A call read as an assignment target is parsed as `call[0]`, which the grammar takes; the tree
// then gets the text's own offsets back, and the subscript becomes parentheses around the call,
// which is what the language sees there (the later checks judge the call as a target). A suffix
// the grammar did not read as a subscript stood after no expression, and the text is refused.
constexpr std::string_view kCallTargetSuffix = "[0]";

std::uint32_t original_offset(const std::vector<std::uint32_t>& insertions, std::uint32_t at) {
  constexpr auto kLength = static_cast<std::uint32_t>(kCallTargetSuffix.size());
  auto after = std::upper_bound(insertions.begin(), insertions.end(), at);
  auto before = static_cast<std::uint32_t>(after - insertions.begin());
  std::uint32_t shift = before * kLength;
  if (before != 0 && at - insertions[before - 1] < kLength) shift -= kLength - (at - insertions[before - 1]);
  return at - shift;
}

// Inserts the suffix at each of `ends` (ascending offsets into `copy`) and keeps `insertions`,
// the earlier ones, pointing at their own suffixes.
void insert_call_suffixes(std::string& copy, const std::vector<std::uint32_t>& ends, std::vector<std::uint32_t>& insertions) {
  constexpr auto kLength = static_cast<std::uint32_t>(kCallTargetSuffix.size());
  for (std::uint32_t& at : insertions) {
    at += kLength * static_cast<std::uint32_t>(std::upper_bound(ends.begin(), ends.end(), at) - ends.begin());
  }
  std::string grown;
  grown.reserve(copy.size() + ends.size() * kLength);
  std::size_t from = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    grown.append(copy, from, ends[i] - from);
    insertions.push_back(static_cast<std::uint32_t>(grown.size()));
    grown.append(kCallTargetSuffix);
    from = ends[i];
  }
  grown.append(copy, from);
  copy = std::move(grown);
  std::sort(insertions.begin(), insertions.end());
}

void restore_call_targets(ParsedTree& parsed, const std::vector<std::uint32_t>& insertions) {
  std::vector<Node>& nodes = parsed.tree.nodes;
  std::size_t restored = 0;
  for (Node& node : nodes) {
    if (node.kind != Kind::subscript_expression) continue;
    auto inserted = std::lower_bound(insertions.begin(), insertions.end(), node.end - static_cast<std::uint32_t>(kCallTargetSuffix.size()));
    if (inserted == insertions.end() || *inserted + kCallTargetSuffix.size() != node.end) continue;
    node.kind = Kind::parenthesized_expression;
    ++restored;
    for (std::uint32_t c = node.first_child; c != kNone; c = nodes[c].next_sibling) {
      if (nodes[c].start >= *inserted) nodes[c].kind = Kind::token;
    }
  }
  auto restore = [&](Span& span) {
    span = {original_offset(insertions, span.start), original_offset(insertions, span.end)};
  };
  for (Node& node : nodes) {
    node.start = original_offset(insertions, node.start);
    node.end = original_offset(insertions, node.end);
  }
  if (restored != insertions.size() && !parsed.has_grammar_error) {
    parsed.has_grammar_error = true;
    parsed.grammar_error = {insertions.front(), insertions.front()};
  }
  restore(parsed.grammar_error);
  for (Span& span : parsed.comments) restore(span);
  for (Span& span : parsed.html_comments) restore(span);
}

}  // namespace

ParsedTree parse_tree(std::string_view text) {
  // U+0000 is legal in strings and comments but ends the grammar's lexer; U+0001 stands in for
  // it. A lone CR ends a line, which the grammar's semicolon rule only sees in LF; both are
  // line terminators wherever they may stand. Each keeps every offset.
  std::string copy;
  std::string_view parsed = text;
  if (text.find('\0') != std::string_view::npos || text.find('\r') != std::string_view::npos) {
    copy.assign(text);
    for (std::size_t i = 0; i < copy.size(); ++i) {
      if (copy[i] == '\0') copy[i] = '\x01';
      if (copy[i] == '\r' && (i + 1 == copy.size() || copy[i + 1] != '\n')) copy[i] = '\n';
    }
    parsed = copy;
  }
  std::vector<std::uint32_t> insertions;  // offsets in `copy`, ascending
  auto rewrite = [&] {
    if (copy.empty()) copy.assign(text);
    return &copy;
  };
  for (int round = 0;; ++round) {
    ParsedTree out = parse_grammar(parsed);
    if (round < kMaxRereads) {
      if (std::uint32_t line_break = missed_statement_end(out, parsed); line_break != kNone) {
        (*rewrite())[line_break] = ';';
        parsed = copy;
        continue;
      }
      if (std::vector<Span> ranges = joined_lines(out, parsed); !ranges.empty()) {
        for (const Span& range : ranges) join_lines(*rewrite(), out.comments, range);
        parsed = copy;
        continue;
      }
      std::vector<std::uint32_t> ends = out.has_grammar_error ? calls_before_assignment(out, parsed) : std::vector<std::uint32_t>{};
      if (!ends.empty() && parsed.size() + ends.size() * kCallTargetSuffix.size() < UINT32_MAX) {
        insert_call_suffixes(*rewrite(), ends, insertions);
        parsed = copy;
        continue;
      }
    }
    if (!insertions.empty()) restore_call_targets(out, insertions);
    return out;
  }
}

}  // namespace javascript_syntax
