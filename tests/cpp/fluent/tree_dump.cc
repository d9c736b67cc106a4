/*
 * Turns a parsed resource into text by walking its syntax tree recursively. An entry's patterns go
 * through pattern to placeable, then to select or inline_text, and these can lead back to pattern
 * or placeable for nested content. Names, numbers and texts taken from the tree pass through
 * slice, which compares them with the source the dumper holds. dump_resource works on a tree the
 * caller already has, while dump_parse parses first and adds the errors after the entries.
 */
#include "tree_dump.h"

#include <fmt/format.h>

#include "unicode/debug_escape.h"

namespace fluent::testing {
namespace {

// Joins several lambdas into one callable, so std::visit picks the one that takes the active
// alternative. None of the lambdas used here is generic, so an alternative added to a variant
// stops the build until it gets its own text.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

class Dumper {
 public:
  explicit Dumper(std::string_view source) : source_(source) {}

  std::string slice(const SourceSlice& slice) const {
    // The end is tested first because substr throws std::out_of_range when its start lies past the
    // source. For the source "ab = c", a slice 0..2 with text "ab" passes, and the same range with
    // text "xb" is reported as bad.
    if (slice.end() > source_.size() || source_.substr(slice.start(), slice.end() - slice.start()) != slice.text()) {
      return "<bad slice>";
    }
    return std::string(slice.text());
  }
  // A mismatch is quoted like other text, so here the marker appears inside quotes.
  std::string quoted(const SourceSlice& value) const { return unicode::debug_quoted(slice(value)); }

  std::string pattern(const Pattern& pattern) const {
    std::string out = "[";
    for (const PatternElement& element : pattern.elements) {
      // A size of 1 means only the bracket has been written, so no space goes before the first
      // element. The text "Hi " followed by a variable gives ["Hi " {$name}].
      if (out.size() > 1) out += ' ';
      out += std::visit(Overloaded{[&](const TextElement& text) { return quoted(text.value); },
                                   [&](const Placeable& placeable) { return this->placeable(placeable); }},
                        element);
    }
    return out + "]";
  }

  std::string placeable(const Placeable& placeable) const {
    // The expression is dereferenced without a test, so each Placeable must have one. The cast
    // gives std::visit the plain variant with its two alternatives. A placeable directly inside
    // another shows as doubled braces, as in {{$x}}.
    return "{" +
           std::visit(Overloaded{[&](const SelectExpression& select) { return this->select(select); },
                                 [&](const InlineExpression& inline_expression) { return inline_text(inline_expression); }},
                      static_cast<const std::variant<SelectExpression, InlineExpression>&>(*placeable.expression)) +
           "}";
  }

  // Variants keep their stored order and the star marks the default, as in $n -> [one] ["x"]
  // *[other] ["y"].
  std::string select(const SelectExpression& select) const {
    std::string out = inline_text(select.selector) + " ->";
    for (const Variant& variant : select.variants) {
      out += variant.is_default ? " *[" : " [";
      // Number keys are written bare, without the "num " that inline_text puts before a number
      // literal.
      out += std::visit(Overloaded{[&](const Identifier& id) { return slice(id.name); },
                                   [&](const NumberLiteral& number) { return slice(number.value); }},
                        variant.key);
      out += "] " + pattern(variant.value);
    }
    return out;
  }

  // Positional arguments come first, then named ones, as in (num 1, a: str"x"). An empty list
  // still gives "()".
  std::string arguments(const CallArguments& arguments) const {
    std::string out = "(";
    for (const InlineExpression& argument : arguments.positional) {
      if (out.size() > 1) out += ", ";
      out += inline_text(argument);
    }
    for (const NamedArgument& argument : arguments.named) {
      // The size test carries over from the first loop, so a comma also separates the last
      // positional argument from the first named one.
      if (out.size() > 1) out += ", ";
      out += slice(argument.name.name) + ": " + inline_text(argument.value);
    }
    return out + ")";
  }

  // The prefixes keep the kinds apart in the dump: str and num for literals, "-" for terms and "$"
  // for variables. A function is a bare name that always has parentheses, a message reference a
  // bare name without them.
  std::string inline_text(const InlineExpression& expression) const {
    return std::visit(
        Overloaded{
            [&](const StringLiteral& literal) { return "str" + quoted(literal.value); },
            [&](const NumberLiteral& literal) { return "num " + slice(literal.value); },
            [&](const FunctionReference& call) { return slice(call.id.name) + arguments(*call.arguments); },
            [&](const MessageReference& reference) {
              return slice(reference.id.name) + (reference.attribute ? "." + slice(reference.attribute->name) : "");
            },
            [&](const TermReference& reference) {
              // The arguments are an optional around a pointer, hence the double dereference. A
              // term called with an empty list shows as -t(), one without a list as -t.
              return "-" + slice(reference.id.name) +
                     (reference.attribute ? "." + slice(reference.attribute->name) : "") +
                     (reference.arguments ? arguments(**reference.arguments) : "");
            },
            [&](const VariableReference& reference) { return "$" + slice(reference.id.name); },
            [&](const Placeable& placeable) { return this->placeable(placeable); }},
        expression);
  }

  // Each content line is quoted on its own, so a two-line comment reads comment("a" "b") and its
  // line breaks stay visible in the test.
  std::string lines(std::string_view kind, const std::vector<SourceSlice>& content) const {
    std::string out = std::string(kind) + "(";
    for (std::size_t i = 0; i < content.size(); ++i) out += (i ? " " : "") + quoted(content[i]);
    return out + ")";
  }

  // The comment goes last, after the attributes, so the entry's line always starts with its kind
  // and name.
  std::string entry_tail(const std::vector<Attribute>& attributes, const std::optional<Comment>& comment) const {
    std::string out;
    for (const Attribute& attribute : attributes) out += " ." + slice(attribute.id.name) + " " + pattern(attribute.value);
    if (comment) out += " " + lines("comment", comment->content);
    return out;
  }

  std::string entry(const Entry& entry) const {
    return std::visit(
        Overloaded{[&](const Message& message) {
                     // A message may lack a value and then goes straight to its attributes; a
                     // term's value is written unconditionally.
                     return "message " + slice(message.id.name) + (message.value ? " " + pattern(*message.value) : "") +
                            entry_tail(message.attributes, message.comment);
                   },
                   [&](const Term& term) {
                     return "term -" + slice(term.id.name) + " " + pattern(term.value) +
                            entry_tail(term.attributes, term.comment);
                   },
                   [&](const Comment& comment) { return lines("comment", comment.content); },
                   [&](const GroupComment& comment) { return lines("group", comment.content); },
                   [&](const ResourceComment& comment) { return lines("resource", comment.content); },
                   [&](const Junk& junk) { return "junk " + quoted(junk.content); }},
        entry);
  }

 private:
  // Only a view, so the source text must outlive the dumper.
  std::string_view source_;
};

}  // namespace

// The source must hold the same text the resource was parsed from, since slices are checked
// against it by offset and content.
std::string dump_resource(const Resource& resource, std::string_view source) {
  const Dumper dumper(source);
  std::string out;
  for (const Entry& entry : resource.body) out += dumper.entry(entry) + "\n";
  return out;
}

std::string dump_parse(std::string_view source) {
  // The parser gets its own copy of the text, while the dump checks slices against the caller's
  // view; the two agree because their contents are equal.
  const auto parsed = parse_resource(SourceSlice::whole(std::string(source)));
  if (parsed) return dump_resource(*parsed, source);
  // A failed parse still carries a resource, so its entries are written before the errors.
  std::string out = dump_resource(parsed.error().resource, source);
  for (const ParseError& error : parsed.error().errors) {
    out += fmt::format("error {}..{} junk {}..{}: {}\n", error.position.start, error.position.end, error.junk.start,
                       error.junk.end, error.description);
  }
  return out;
}

}  // namespace fluent::testing
