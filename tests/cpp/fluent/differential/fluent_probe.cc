// Test-only driver of the parser for the differential suite against @fluent/syntax: reads
// sources separated by NUL bytes from standard input and prints one JSON line per source, the
// resource in the normalized form that reference_tree.js prints for the peer's tree.
#include <iostream>
#include <iterator>
#include <string>

#include "fluent/parser.h"
#include "python_syntax/probe/json_text.h"

namespace {

using namespace fluent;

// Splits standard input at NUL bytes, parses each piece and has a Writer turn the entries into
// nested JSON arrays. The Writer methods follow the tree: an entry leads to patterns, a pattern to
// placeables, a placeable to a select or an inline expression, and those lead back down. They all
// append to the shared string `out`, so each writes whole values in source order and its caller
// supplies the commas between them. Variant nodes are visited through Overloaded, which joins one
// lambda per alternative into a single visitor and relies on C++20 class template argument
// deduction for aggregates.
template <class... Visitors>
struct Overloaded : Visitors... {
  using Visitors::operator()...;
};

// The peer reads CRLF as LF inside patterns and keeps adjacent text as one element.
std::string without_carriage_returns(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Drops a "\r" only when "\n" follows directly: "a\r\nb" becomes "a\nb", while a lone "\r"
    // stays. The bounds check keeps a "\r" at the very end from reading past the text.
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  }
  return out;
}

// One Writer serves one source: nothing here clears `out`, so main makes a new one for each piece.
class Writer {
 public:
  std::string out;

  // Gathers neighbouring text elements and writes them as one string once a placeable or the end
  // is reached. The elements "a\n", "b", {$x} come out as ["a\nb",["P",["Var","x"]]].
  void pattern(const Pattern& pattern) {
    out += '[';
    bool first = true;
    std::string text;
    // Kept apart from text.empty() so that a run holding only empty text is still written, as an
    // empty string.
    bool has_text = false;
    const auto flush = [&] {
      if (!has_text) return;
      if (!first) out += ',';
      first = false;
      append_json_string(out, text);
      text.clear();
      has_text = false;
    };
    for (const PatternElement& element : pattern.elements) {
      if (const TextElement* piece = std::get_if<TextElement>(&element)) {
        text += without_carriage_returns(piece->value.text());
        has_text = true;
        continue;
      }
      // Pending text has to go out before the placeable, or the two would swap places in the
      // array.
      flush();
      if (!first) out += ',';
      first = false;
      placeable(std::get<Placeable>(element));
    }
    flush();
    out += ']';
  }

  void placeable(const Placeable& placeable) {
    out += "[\"P\",";
    // The lambda's parameter hides the method of the same name, hence this->. The cast hands
    // std::visit the plain variant by reference.
    std::visit(Overloaded{[&](const SelectExpression& select) { this->select(select); },
                          [&](const InlineExpression& expression) { inline_expression(expression); }},
               static_cast<const std::variant<SelectExpression, InlineExpression>&>(*placeable.expression));
    out += ']';
  }

  // Each variant becomes [key, pattern, is_default]. For { $n -> [one] A *[other] B } the result
  // is ["Select",["Var","n"],[[["Id","one"],["A"],false],[["Id","other"],["B"],true]]].
  void select(const SelectExpression& select) {
    out += "[\"Select\",";
    inline_expression(select.selector);
    out += ",[";
    for (std::size_t i = 0; i < select.variants.size(); ++i) {
      const Variant& variant = select.variants[i];
      out += i ? ",[" : "[";
      std::visit(Overloaded{[&](const Identifier& id) { tagged("Id", id.name.text()); },
                            [&](const NumberLiteral& number) { tagged("Num", number.value.text()); }},
                 variant.key);
      out += ',';
      pattern(variant.value);
      out += variant.is_default ? ",true]" : ",false]";
    }
    out += "]]";
  }

  // Only `text` goes through append_json_string; the tag is copied as it is, so it must need no
  // JSON escaping.
  void tagged(std::string_view tag, std::string_view text) {
    out += "[\"" + std::string(tag) + "\",";
    append_json_string(out, text);
    out += ']';
  }

  void optional_name(const std::optional<Identifier>& id) {
    if (id) {
      append_json_string(out, id->name.text());
    } else {
      out += "null";
    }
  }

  // Positional and named arguments go into two separate arrays, so F(1, a: 2) gives
  // [[["Num","1"]],[["a",["Num","2"]]]] and an empty list gives [[],[]].
  void arguments(const CallArguments& arguments) {
    out += "[[";
    for (std::size_t i = 0; i < arguments.positional.size(); ++i) {
      if (i) out += ',';
      inline_expression(arguments.positional[i]);
    }
    out += "],[";
    for (std::size_t i = 0; i < arguments.named.size(); ++i) {
      out += i ? ",[" : "[";
      append_json_string(out, arguments.named[i].name.name.text());
      out += ',';
      inline_expression(arguments.named[i].value);
      out += ']';
    }
    out += "]]";
  }

  void inline_expression(const InlineExpression& expression) {
    std::visit(Overloaded{[&](const StringLiteral& literal) { tagged("Str", literal.value.text()); },
                          [&](const NumberLiteral& literal) { tagged("Num", literal.value.text()); },
                          [&](const FunctionReference& call) {
                            out += "[\"Fn\",";
                            append_json_string(out, call.id.name.text());
                            out += ',';
                            arguments(*call.arguments);
                            out += ']';
                          },
                          [&](const MessageReference& reference) {
                            out += "[\"Msg\",";
                            append_json_string(out, reference.id.name.text());
                            out += ',';
                            optional_name(reference.attribute);
                            out += ']';
                          },
                          [&](const TermReference& reference) {
                            out += "[\"Term\",";
                            append_json_string(out, reference.id.name.text());
                            out += ',';
                            optional_name(reference.attribute);
                            out += ',';
                            // null marks a term without an argument list, which keeps it distinct
                            // from an empty list, written [[],[]].
                            if (reference.arguments) {
                              arguments(**reference.arguments);
                            } else {
                              out += "null";
                            }
                            out += ']';
                          },
                          [&](const VariableReference& reference) { tagged("Var", reference.id.name.text()); },
                          [&](const Placeable& placeable) { this->placeable(placeable); }},
               expression);
  }

  void comment_text(const std::vector<SourceSlice>& content) {
    std::string joined;
    for (std::size_t i = 0; i < content.size(); ++i) {
      if (i) joined += '\n';
      joined += content[i].text();
    }
    append_json_string(out, joined);
  }

  // Messages and terms share this five-part layout, with null holding the place of an absent value
  // or comment. A message "key" with only .title = Hello gives
  // ["Message","key",null,[["title",["Hello"]]],null].
  void definition(std::string_view kind, const Identifier& id, const Pattern* value,
                  const std::vector<Attribute>& attributes, const std::optional<Comment>& comment) {
    out += "[\"" + std::string(kind) + "\",";
    append_json_string(out, id.name.text());
    out += ',';
    if (value) {
      pattern(*value);
    } else {
      out += "null";
    }
    out += ",[";
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      out += i ? ",[" : "[";
      append_json_string(out, attributes[i].id.name.text());
      out += ',';
      pattern(attributes[i].value);
      out += ']';
    }
    out += "],";
    if (comment) {
      comment_text(comment->content);
    } else {
      out += "null";
    }
    out += ']';
  }

  // A message may have no value, so its optional becomes a pointer that can be null; a term's
  // value is passed unconditionally. Junk is written from its raw text, with carriage returns
  // kept.
  void entry(const Entry& entry) {
    std::visit(Overloaded{[&](const Message& message) {
                            definition("Message", message.id, message.value ? &*message.value : nullptr,
                                       message.attributes, message.comment);
                          },
                          [&](const Term& term) { definition("Term", term.id, &term.value, term.attributes, term.comment); },
                          [&](const Comment& comment) { comment_entry("Comment", comment.content); },
                          [&](const GroupComment& comment) { comment_entry("GroupComment", comment.content); },
                          [&](const ResourceComment& comment) { comment_entry("ResourceComment", comment.content); },
                          [&](const Junk& junk) { tagged("Junk", junk.content.text()); }},
               entry);
  }

  void comment_entry(std::string_view kind, const std::vector<SourceSlice>& content) {
    out += "[\"" + std::string(kind) + "\",";
    comment_text(content);
    out += ']';
  }
};

}  // namespace

int main() {
  // Stream buffer iterators keep whitespace and NUL bytes, which formatted reading would skip or
  // mishandle. The extra parentheses stop the line from declaring a function.
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  // With "<=", the text after the last NUL counts as a source even when empty: "a\0" prints two
  // lines, and empty input prints "[]". Stepping to end + 1 at the end of input passes size() and
  // stops the loop.
  while (start <= input.size()) {
    std::size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    const auto parsed = parse_resource(SourceSlice::whole(input.substr(start, end - start)));
    // A failed parse still carries a resource, so both outcomes print through the same path and
    // errors show only as Junk entries.
    const Resource& resource = parsed ? *parsed : parsed.error().resource;
    Writer writer;
    writer.out += '[';
    for (std::size_t i = 0; i < resource.body.size(); ++i) {
      if (i) writer.out += ',';
      writer.entry(resource.body[i]);
    }
    writer.out += ']';
    std::cout << writer.out << '\n';
    start = end + 1;
  }
  return 0;
}
