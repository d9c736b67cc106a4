#pragma once
#include <optional>
#include <variant>
#include <vector>

#include "fluent/box.h"
#include "fluent/source_slice.h"

// The Fluent syntax tree. Every text in it (identifier names, text elements, literals, comment
// lines) is a SourceSlice into the parsed source, so a tree never copies its source.
namespace fluent {

// A name without its sigil: no "-" for a term, no "$" for a variable.
struct Identifier {
  SourceSlice name;
};

// A run of pattern text: contiguous in the source, so a line of a multi-line pattern starts
// after the pattern's common indent and keeps its line end (CRLF included).
struct TextElement {
  SourceSlice value;
};

// The raw text between the quotes; escapes are not decoded.
struct StringLiteral {
  SourceSlice value;
};

// The number as written.
struct NumberLiteral {
  SourceSlice value;
};

struct VariableReference {
  Identifier id;
};

struct MessageReference {
  Identifier id;
  std::optional<Identifier> attribute;
};

struct Expression;
struct CallArguments;

// The tree nests only through these two boxes, as deep as the parser's nesting limit. Freeing a
// box frees the boxes a few levels below it by recursion and any deeper ones from a list
// (syntax_tree.cc): dropping a tree takes the same few frames at any depth, as it must, since a
// tree is dropped wherever its last owner lets go of it, where no stack guard can refuse.
template <>
void Box<Expression>::free_value();
template <>
void Box<CallArguments>::free_value();

struct Placeable {
  Box<Expression> expression;
};

struct FunctionReference {
  Identifier id;
  Box<CallArguments> arguments;
};

struct TermReference {
  Identifier id;
  std::optional<Identifier> attribute;
  std::optional<Box<CallArguments>> arguments;
};

using InlineExpression = std::variant<StringLiteral, NumberLiteral, FunctionReference, MessageReference,
                                      TermReference, VariableReference, Placeable>;

struct NamedArgument {
  Identifier name;
  InlineExpression value;
};

struct CallArguments {
  std::vector<InlineExpression> positional;
  std::vector<NamedArgument> named;
};

using PatternElement = std::variant<TextElement, Placeable>;

struct Pattern {
  std::vector<PatternElement> elements;
};

using VariantKey = std::variant<Identifier, NumberLiteral>;

struct Variant {
  VariantKey key;
  Pattern value;
  bool is_default = false;
};

struct SelectExpression {
  InlineExpression selector;
  std::vector<Variant> variants;
};

struct Expression : std::variant<SelectExpression, InlineExpression> {
  using variant::variant;
};

struct Attribute {
  Identifier id;
  Pattern value;
};

// One slice per comment line: the text after the sigil and its one space, without the line end.
struct Comment {
  std::vector<SourceSlice> content;
};

struct GroupComment {
  std::vector<SourceSlice> content;
};

struct ResourceComment {
  std::vector<SourceSlice> content;
};

struct Message {
  Identifier id;
  std::optional<Pattern> value;
  std::vector<Attribute> attributes;
  std::optional<Comment> comment;
};

struct Term {
  Identifier id;
  Pattern value;
  std::vector<Attribute> attributes;
  std::optional<Comment> comment;
};

// Text that did not parse, whole lines up to the next line that may start an entry.
struct Junk {
  SourceSlice content;
};

using Entry = std::variant<Message, Term, Comment, GroupComment, ResourceComment, Junk>;

struct Resource {
  std::vector<Entry> body;
};

}  // namespace fluent
