#pragma once
// What the converters of one text (a whole template, or a template nested in an attribute
// value) share: the text, the parser context, and the maker of the tokens they cut from it.
#include <cstddef>
#include <string>
#include <string_view>

#include "template_grammar/grammar.h"
#include "template_grammar/rule_checks.h"
#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_grammar::GrammarNode;
using template_grammar::error_at_range;

// Cuts tokens out of a text and places them in the source; their texts are slices of `text`,
// which they share. Lines and columns come from a cursor that moves by the distance between
// successive offsets, so a walk over a long line costs time in proportion to the line, not to
// the square of it.
class TokenMaker {
 public:
  TokenMaker(TokenText text, SourceOffsets offsets) : shared_(std::move(text)), text_(shared_), offsets_(offsets) {}

  Token make(std::size_t start, std::size_t end);
  Token make(const GrammarNode& node) { return make(node.start(), node.end()); }
  std::string_view text() const { return text_; }

 private:
  LineCol locate(std::size_t offset);

  TokenText shared_;
  std::string_view text_;  // of `shared_`
  SourceOffsets offsets_;
  std::size_t offset_ = 0;  // the cursor: an offset, its line and column
  LineCol at_{};
};

struct Conversion {
  const ParserContext& context;
  TokenMaker tokens;

  Conversion(TokenText text, const ParserContext& context)
      : context(context), tokens(std::move(text), context.offsets()) {}

  std::string_view text() const { return tokens.text(); }
  // An error at a node's span in the text being converted.
  ParseError error_at(const GrammarNode& node, std::string message) const {
    return error_at_range(context.source, context.byte_offset, node.start(), node.end(), std::move(message));
  }
};

// An error at a token's span, already in source coordinates.
inline ParseError error_at_token(std::string_view source, const Token& token, std::string message) {
  return error_at_range(source, 0, token.start_index(), token.end_index(), std::move(message));
}

}  // namespace template_parser
