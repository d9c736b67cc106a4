/*
 * Appends Fluent messages and terms to a caller's string as compact JSON. The two public tree
 * writers open the outer object and hand its parts to helpers, which recurse through patterns,
 * placeables and expressions. A writer's member() or element() gives the string where the next
 * value goes, so that value must be written before the next such call, and an inner writer closed
 * before its parent goes on. A link unit's revision is a digest of this text, so a changed key,
 * order or null changes the revision.
 */
#include <variant>

#include "catalog_records/fluent_tree_json.h"
#include "json/writer.h"

namespace catalog_records {
namespace {

using json::ArrayWriter;
using json::ObjectWriter;

// Declared ahead because the three call each other in a circle: a pattern holds placeables, a
// placeable holds an expression, and a select expression holds patterns again.
void write_pattern(const fluent::Pattern& pattern, std::string& out, const PieceWritten& piece_written);
void write_expression(const fluent::Expression& expression, std::string& out, const PieceWritten& piece_written);
void write_inline(const fluent::InlineExpression& expression, std::string& out, const PieceWritten& piece_written);

// An object whose only member holds a slice: {"name":[...]} and the like.
void write_slice_object(std::string_view type, std::string_view key, const fluent::SourceSlice& slice,
                        std::string& out) {
  ObjectWriter object(out);
  // An empty type leaves the member out altogether, which is how write_identifier gets an object
  // with a name alone.
  if (!type.empty()) json::write_string(object.member("type"), type);
  write_source_slice(slice, object.member(key));
  object.close();
}

void write_identifier(const fluent::Identifier& id, std::string& out) { write_slice_object({}, "name", id.name, out); }

// The caller has already written the key, so an absent identifier must still give a value: null.
void write_optional_identifier(const std::optional<fluent::Identifier>& id, std::string& out) {
  if (id) {
    write_identifier(*id, out);
  } else {
    json::write_null(out);
  }
}

// Both arrays are written even when they are empty, each in the order of its vector.
void write_call_arguments(const fluent::CallArguments& arguments, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  json::write_string(object.member("type"), "CallArguments");
  ArrayWriter positional(object.member("positional"));
  for (const auto& argument : arguments.positional) write_inline(argument, positional.element(), piece_written);
  positional.close();
  ArrayWriter named(object.member("named"));
  for (const auto& argument : arguments.named) {
    ObjectWriter item(named.element());
    json::write_string(item.member("type"), "NamedArgument");
    write_identifier(argument.name, item.member("name"));
    write_inline(argument.value, item.member("value"), piece_written);
    item.close();
  }
  named.close();
  object.close();
}

// The expression is dereferenced without a test, so a placeable must hold one. Recursion passes
// through here, and stack use grows with the nesting of the tree. An object or array added around
// these nodes also deepens the JSON, which kMaxUnitDepth in link_unit_reader.cc has to allow for.
void write_placeable(const fluent::Placeable& placeable, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  json::write_string(object.member("type"), "Placeable");
  write_expression(*placeable.expression, object.member("expression"), piece_written);
  object.close();
}

void write_inline(const fluent::InlineExpression& expression, std::string& out, const PieceWritten& piece_written) {
  std::visit(
      [&](const auto& node) {
        using Node = std::decay_t<decltype(node)>;
        // Literals and nested placeables write their whole object themselves, so none is opened
        // for them here; the reference nodes share the one opened in the last branch.
        if constexpr (std::is_same_v<Node, fluent::StringLiteral>) {
          write_slice_object("StringLiteral", "value", node.value, out);
        } else if constexpr (std::is_same_v<Node, fluent::NumberLiteral>) {
          write_slice_object("NumberLiteral", "value", node.value, out);
        } else if constexpr (std::is_same_v<Node, fluent::Placeable>) {
          write_placeable(node, out, piece_written);
        } else {
          ObjectWriter object(out);
          if constexpr (std::is_same_v<Node, fluent::FunctionReference>) {
            json::write_string(object.member("type"), "FunctionReference");
            write_identifier(node.id, object.member("id"));
            // A function reference must have arguments, since they are dereferenced untested; a
            // term reference may lack them and then gets null.
            write_call_arguments(*node.arguments, object.member("arguments"), piece_written);
          } else if constexpr (std::is_same_v<Node, fluent::MessageReference>) {
            json::write_string(object.member("type"), "MessageReference");
            write_identifier(node.id, object.member("id"));
            write_optional_identifier(node.attribute, object.member("attribute"));
          } else if constexpr (std::is_same_v<Node, fluent::TermReference>) {
            json::write_string(object.member("type"), "TermReference");
            write_identifier(node.id, object.member("id"));
            write_optional_identifier(node.attribute, object.member("attribute"));
            // member() puts the key into the text, so it is called once and its string kept for
            // whichever branch writes the value.
            std::string& arguments = object.member("arguments");
            if (node.arguments) {
              write_call_arguments(**node.arguments, arguments, piece_written);
            } else {
              json::write_null(arguments);
            }
          } else {
            // A new kind of inline expression stops the build here instead of being written as a
            // variable reference.
            static_assert(std::is_same_v<Node, fluent::VariableReference>);
            json::write_string(object.member("type"), "VariableReference");
            write_identifier(node.id, object.member("id"));
          }
          object.close();
        }
      },
      expression);
}

void write_expression(const fluent::Expression& expression, std::string& out, const PieceWritten& piece_written) {
  if (const auto* inline_expression = std::get_if<fluent::InlineExpression>(&expression)) {
    write_inline(*inline_expression, out, piece_written);
    return;
  }
  // A select is the one expression written without a type member; every inline expression carries
  // one.
  const auto& select = std::get<fluent::SelectExpression>(expression);
  ObjectWriter object(out);
  write_inline(select.selector, object.member("selector"), piece_written);
  ArrayWriter variants(object.member("variants"));
  for (const auto& variant : select.variants) {
    ObjectWriter item(variants.element());
    json::write_string(item.member("type"), "Variant");
    std::string& key = item.member("key");
    if (const auto* identifier = std::get_if<fluent::Identifier>(&variant.key)) {
      // A variant's key may be a name or a number, so the identifier carries a type here, unlike
      // elsewhere: the key one gives "Identifier" and the key 1 gives "NumberLiteral".
      write_slice_object("Identifier", "name", identifier->name, key);
    } else {
      write_slice_object("NumberLiteral", "value", std::get<fluent::NumberLiteral>(variant.key).value, key);
    }
    write_pattern(variant.value, item.member("value"), piece_written);
    json::write_bool(item.member("default"), variant.is_default);
    item.close();
    // Runs after the variant's object is closed, but an outer variant, message and catalog may
    // still be open. The text at this moment is a prefix of the JSON, fit for digesting but not
    // for parsing.
    piece_written();
  }
  variants.close();
  object.close();
}

// Text and placeables keep their order in one array, told apart by their type members.
void write_pattern(const fluent::Pattern& pattern, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  ArrayWriter elements(object.member("elements"));
  for (const auto& element : pattern.elements) {
    if (const auto* text = std::get_if<fluent::TextElement>(&element)) {
      write_slice_object("TextElement", "value", text->value, elements.element());
    } else {
      write_placeable(std::get<fluent::Placeable>(element), elements.element(), piece_written);
    }
  }
  elements.close();
  object.close();
}

// An array rather than an object keyed by name, so order and repeated names survive;
// index_message_attributes relies on that order to pick the first of each name.
void write_attributes(const std::vector<fluent::Attribute>& attributes, std::string& out, const PieceWritten& piece_written) {
  ArrayWriter array(out);
  for (const auto& attribute : attributes) {
    ObjectWriter object(array.element());
    write_identifier(attribute.id, object.member("id"));
    write_pattern(attribute.value, object.member("value"), piece_written);
    object.close();
  }
  array.close();
}

// A missing comment is null, while a present one is an object with one slice for each line of its
// content.
void write_comment(const std::optional<fluent::Comment>& comment, std::string& out) {
  if (!comment) {
    json::write_null(out);
    return;
  }
  ObjectWriter object(out);
  ArrayWriter content(object.member("content"));
  for (const auto& line : comment->content) write_source_slice(line, content.element());
  content.close();
  object.close();
}

}  // namespace

// A slice reading Save that starts at 7 and ends at 11 becomes ["Save",7,11]. The text passes
// through write_string, so its length in the JSON can differ from end minus start.
void write_source_slice(const fluent::SourceSlice& slice, std::string& out) {
  out.push_back('[');
  json::write_string(out, slice.text());
  out.push_back(',');
  json::write_integer(out, slice.start());
  out.push_back(',');
  json::write_integer(out, slice.end());
  out.push_back(']');
}

void write_message_json(const fluent::Message& message, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  write_identifier(message.id, object.member("id"));
  std::string& value = object.member("value");
  // A message may have no value of its own; null then keeps the member in place.
  if (message.value) {
    write_pattern(*message.value, value, piece_written);
  } else {
    json::write_null(value);
  }
  write_attributes(message.attributes, object.member("attributes"), piece_written);
  write_comment(message.comment, object.member("comment"));
  object.close();
}

// Has the same four members as a message, but a term's value is not optional, so it is never null.
void write_term_json(const fluent::Term& term, std::string& out, const PieceWritten& piece_written) {
  ObjectWriter object(out);
  write_identifier(term.id, object.member("id"));
  write_pattern(term.value, object.member("value"), piece_written);
  write_attributes(term.attributes, object.member("attributes"), piece_written);
  write_comment(term.comment, object.member("comment"));
  object.close();
}

}  // namespace catalog_records
