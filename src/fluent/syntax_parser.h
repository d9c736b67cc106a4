#pragma once
// The parser's state, shared by the entry, pattern and expression parsers (one file each).
// Offsets inside the parser are local to the parsed text; slices and errors get absolute ones.
#include <cstddef>
#include <string>
#include <expected>
#include <string_view>
#include <vector>

#include "fluent/parse_error.h"
#include "fluent/parser.h"
#include "fluent/syntax_tree.h"

namespace fluent::detail {

// Why and where a parse failed.
struct Failure {
  ParseErrorKind kind;
  std::size_t start;
  std::size_t end;
  std::string_view detail;
};

template <class T>
using Parsed = std::expected<T, Failure>;

// A piece of a pattern as scanned, before the common indent of its lines is known.
struct PatternPiece {
  enum class Kind { text, line_end, indent, placeable };
  Kind kind;
  std::size_t start;  // for indent: the start of the line
  std::size_t end;    // for indent: the first character after the indent; for placeable: its index in placeables_
};

class SyntaxParser {
 public:
  SyntaxParser(const SourceSlice& source, std::size_t max_nesting);

  std::expected<Resource, ResourceWithErrors> parse();

 private:
  class NestingGuard;

  // Entries.
  Parsed<Entry> parse_entry(std::size_t entry_start);
  Parsed<Message> parse_message();
  Parsed<Term> parse_term();
  Parsed<std::vector<Attribute>> parse_attributes();
  Parsed<std::optional<Pattern>> parse_definition_value();
  Parsed<Entry> parse_comment_line();
  Failure missing_value(ParseErrorKind kind, std::string_view name) const;
  Parsed<void> expect_entry_end();
  bool skip_blank_block();
  std::size_t junk_end(std::size_t entry_start, std::size_t error_at) const;

  // Patterns.
  Parsed<std::optional<Pattern>> parse_pattern();
  bool continue_on_next_line();
  Pattern build_pattern(std::size_t first_piece);

  // Expressions.
  Parsed<Placeable> parse_placeable();
  Parsed<InlineExpression> parse_inline_expression();
  Parsed<SelectExpression> parse_select(InlineExpression selector, std::size_t selector_start,
                                         std::size_t selector_end);
  Parsed<Variant> parse_variant(bool is_default);
  Parsed<VariantKey> parse_variant_key();
  Parsed<CallArguments> parse_call_arguments();
  Parsed<StringLiteral> parse_string_literal();
  Parsed<NumberLiteral> parse_number_literal();
  bool at_number() const;
  Parsed<Identifier> expect_identifier();
  Parsed<std::optional<Identifier>> parse_attribute_accessor();

  // Scanning.
  Identifier take_identifier();
  void skip_blank_inline();
  std::size_t blank_end(std::size_t from) const;
  bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
  Failure fail_at(ParseErrorKind kind, std::size_t at, std::string_view detail = {}) const;
  SourceSlice slice(std::size_t start, std::size_t end) const {
    return source_.sub_slice(source_.start() + start, source_.start() + end);
  }

  const SourceSlice& source_;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t nesting_ = 0;
  std::size_t max_nesting_;
  std::string max_nesting_text_;  // the detail of a nesting failure, which holds a view of it
  // Scratch space of the pattern scanner, used as a stack: a nested pattern pushes after its
  // enclosing pattern's pieces and pops its own when it is built.
  std::vector<PatternPiece> pieces_;
  std::vector<Placeable> placeables_;
};

}  // namespace fluent::detail
