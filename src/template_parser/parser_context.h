#pragma once
// The state every conversion step of one parse reads: the caller's tag rules, the expression
// backend and the host it analyses for, the complete source, the definition registry, the arena
// of its nodes, what it knows of its lists of reads, and where the text being converted starts
// inside the source (all zero at top level; set for templates nested in attribute values).
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "keyed_hash/keyed_hash.h"
#include "python_syntax/host_python.h"
#include "tag_vocabulary/tag_rules.h"
#include "template_parser/read_masks.h"
#include "template_language/language_backend.h"
#include "template_tree/parse_arena.h"
#include "template_tree/syntax_tree.h"

namespace template_parser {

using tag_vocabulary::TagRulesMap;
using template_language::ExpressionAnalysis;
using template_language::LanguageBackend;
using template_tree::LineCol;
using template_tree::ParseArena;
using template_tree::Token;
using template_tree::TokenText;

// Where a piece of text starts inside the source: bytes to add to its offsets, lines to add to
// its lines, and columns to add on its first line only.
struct SourceOffsets {
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  std::uint64_t columns = 0;

  // The offsets of a text that is the content of `token`.
  static SourceOffsets of(const Token& token) {
    const LineCol at = token.line_col();
    return {token.start_index(), at.line - 1, at.column - 1};
  }
};

// Moves a token positioned in a piece of text into the source.
inline Token shift_token(Token token, const SourceOffsets& offsets) {
  LineCol at = token.line_col();
  if (at.line == 1) at.column += offsets.columns;
  at.line += offsets.lines;
  return Token(std::move(token.content), token.start_index() + offsets.bytes, token.end_index() + offsets.bytes, at);
}

// Byte span of an attribute's token in the source -> the variables its nested template defines.
using DefinitionRegistry = std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<Token>>;

// The analyses of the expression texts one parse has met, by text. Templates repeat their
// expressions (a loop item's fields, the names every section of a page reads), and finding one
// costs far less than analysing it again; a backend's analysis depends on the text alone (and on
// the host, the same for the whole parse).
class ExpressionAnalyses {
 public:
  const ExpressionAnalysis* find(std::string_view text) const {
    const auto found = entries_.find(text);
    return found == entries_.end() ? nullptr : &found->second.analysis;
  }
  const ExpressionAnalysis& add(const TokenText& text, ExpressionAnalysis&& analysis) {
    Entry entry{text, std::move(analysis)};
    const std::string_view key = entry.text.view();  // into the text the entry keeps alive
    return entries_.insert_or_assign(key, std::move(entry)).first->second.analysis;
  }

 private:
  struct Entry {
    TokenText text;
    ExpressionAnalysis analysis;
  };
  std::unordered_map<std::string_view, Entry, keyed_hash::TextHash> entries_;
};

// Nested contexts share everything by reference with the top-level one, which outlives them.
struct ParserContext {
  const TagRulesMap& user_rules;
  const LanguageBackend& backend;
  const python_syntax::HostPython& host;  // the Python that will compile the expressions
  std::string_view source;
  DefinitionRegistry& defined_variables;
  ExpressionAnalyses& expression_analyses;
  ParseArena& arena;  // where the tree's nodes are cut from
  ReadMasks& read_masks;
  std::uint64_t line_offset = 0;
  std::uint64_t column_offset = 0;
  std::uint64_t byte_offset = 0;

  SourceOffsets offsets() const { return {byte_offset, line_offset, column_offset}; }

  // The context of a template nested in an attribute value whose inner text is `value`.
  ParserContext nested_at(const Token& value) const {
    ParserContext child = *this;
    const SourceOffsets at = SourceOffsets::of(value);
    child.byte_offset = at.bytes;
    child.line_offset = at.lines;
    child.column_offset = at.columns;
    return child;
  }
};

}  // namespace template_parser
