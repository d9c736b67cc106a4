// HTML elements become literal markup wherever they can; only attribute sets holding
// something dynamic (ElementAttrsNode) and the `#n-key` of an element (ElementKeyNode) are
// left to run time.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "nelvo_template_parser/compiler_steps.h"
#include "nelvo_template_parser/tag_classifiers.h"
#include "nelvo_template_parser/void_elements.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace nelvo_template_parser::compiler {
namespace {

// Static attributes whose keys start so are directives the runtime must see.
constexpr std::array<std::string_view, 3> kDynamicKeyPrefixes = {"@n-", ":n-", "$n-"};
constexpr std::string_view kDynamicDataPrefix = "data-nev-";  // any ASCII case

// One dynamic attribute is enough for compile_element to send the whole set to run time. The kind
// decides first; the key is only looked at for the remaining kinds.
bool is_dynamic_attribute(const HtmlAttr& attr) {
  if (attr.kind == HtmlAttrKind::Expression || attr.kind == HtmlAttrKind::Template) return true;
  std::string_view key = attr.key.content;
  // These prefixes are compared exactly: `@n-x` matches and `@N-x` does not.
  if (std::ranges::any_of(kDynamicKeyPrefixes, [&](std::string_view prefix) { return key.starts_with(prefix); })) {
    return true;
  }
  // The size test comes first so that only a full nine-byte prefix is compared; `DATA-NEV-x`
  // matches, and so does the bare prefix.
  return key.size() >= kDynamicDataPrefix.size() &&
         equals_ignoring_ascii_case(key.substr(0, kDynamicDataPrefix.size()), kDynamicDataPrefix);
}

// An empty text is blank. The text is decoded character by character because white space outside
// ASCII takes more than one byte.
bool is_blank(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = unicode::decode_at(text, at);
    if (!unicode::is_white_space(decoded.code_point)) return false;
    at += decoded.length;
  }
  return true;
}

// Markup of static attributes: ` key` when there is no value, else ` key=` and the value as
// written, quotes included.
Compiled<void> append_static_attribute_markup(const std::vector<HtmlAttr>& attrs, CompiledValues& out) {
  for (const HtmlAttr& attr : attrs) {
    // A missing value and an empty one are written alike: both `disabled` and `disabled=""` become
    // ` disabled`.
    if (!attr.inner_value || attr.inner_value->content.empty()) {
      append_literal(out, {" ", attr.key.content});
      continue;
    }
    // The inner value has no record of the quotes, so it cannot stand in for the written value; a
    // tree without the latter is refused.
    if (!attr.value) {
      return value_error(
          fmt::format("Internal error: static attribute '{}' reached the compiler without its "
                      "written value",
                      attr.key.content));
    }
    // The value goes out with its own quotes, so `class="a"` becomes ` class="a"`.
    append_literal(out, {" ", attr.key.content, "=", attr.value->content});
  }
  return {};
}

Compiled<CompiledValue> dynamic_attributes_node(const HtmlStartTag& tag, std::vector<HtmlAttr> attrs) {
  // These pointers lead into `attrs`, so the names must be copied out of them before
  // compile_attributes takes the attributes below.
  std::vector<const Token*> used;
  for (const HtmlAttr& attr : attrs) {
    for (const Token& name : attr.used_variables) used.push_back(&name);
  }
  auto names = plain_tuple(unique_normalized_names(used));
  if (!names) return std::unexpected(std::move(names.error()));
  auto calls = compile_attributes(std::move(attrs));
  if (!calls) return std::unexpected(std::move(calls.error()));
  // The range is that of the whole start tag, not of the attributes in it. The names come last,
  // each listed once in normalised form.
  return call_value("ElementAttrsNode",
                    compiled_values(source_identifier(), source_range(tag.token.start_index, tag.token.end_index),
                                    tuple_value(std::move(*calls)), std::move(*names)));
}

// Gives the value that stands for one meta attribute: fixed markup for `#n-ignore`, whatever its
// value, and a run-time call for `#n-key`. The markup begins with a space because it directly
// follows the tag name or another attribute.
Compiled<CompiledValue> meta_attribute_value(HtmlAttr attr) {
  if (attr.key.content == "#n-ignore") return escaped_value(R"( data-nelvo-morph="ignore")");
  if (attr.key.content == "#n-key") {
    // A blank expression is refused here, before compile_attribute takes the attribute over.
    if (!attr.inner_value || is_blank(attr.inner_value->content)) {
      return value_error("Internal error: '#n-key' reached the compiler without its expression value");
    }
    auto key = compile_attribute(std::move(attr), "ExprHtmlAttr");
    if (!key) return std::unexpected(std::move(key.error()));
    return call_value("ElementKeyNode", compiled_values(std::move(*key)));
  }
  return value_error(
      fmt::format("Internal error: unexpected '#n-*' attribute '{}' reached the compiler (the parser "
                  "accepts only '#n-key' and '#n-ignore')",
                  attr.key.content));
}

// `h1` and `my-tag` pass; `1a`, `a b` and the empty text do not. The emptiness test must stay
// first, since front() and substr(1) need at least one character.
bool is_valid_tag_name(std::string_view text) {
  auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_name_char = [&](char c) {
    return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
  };
  return !text.empty() && is_letter(text.front()) && std::ranges::all_of(text.substr(1), is_name_char);
}

// White space and an empty list are not content. Any element other than text is, whatever it
// holds.
bool has_content(const std::vector<TemplateElement>& elements) {
  return std::ranges::any_of(elements, [](const TemplateElement& element) {
    const Text* text = std::get_if<Text>(&element.payload);
    return text == nullptr || !is_blank(text->token.content);
  });
}

// The body and the end tag are dropped and everything else is carried over, so compile_element
// takes its branch for nodes without body.
Node without_body(Node::WithBody node) {
  return Node{Node::SelfClosing{std::move(node.start_tag), std::move(node.used_variables),
                                std::move(node.introduced_variables), std::move(node.comments), node.contains_fills}};
}

}  // namespace

// Writes the element to `out` from left to right: the opening, the attributes, then either the
// closing at once or a request for the body. `name` refers into `node`, so it may not be used once
// the node has moved into the continuation.
NodeStep compile_element(Node node, CompiledValues& out) {
  HtmlStartTag& tag = start_tag(node);
  const std::string& name = tag.name.content;
  append_literal(out, {"<", name});

  auto [meta, others] = split_meta_attributes(std::move(tag.attrs));
  if (!others.empty()) {
    // The set is not split: with one dynamic attribute, the static ones beside it go into the same
    // call, which keeps them together in written order.
    if (std::ranges::any_of(others, is_dynamic_attribute)) {
      auto call = dynamic_attributes_node(tag, std::move(others));
      if (!call) return std::unexpected(std::move(call.error()));
      out.push_back(std::move(*call));
    } else if (auto markup = append_static_attribute_markup(others, out); !markup) {
      return std::unexpected(std::move(markup.error()));
    }
  }
  // Meta attributes come after the others in the output, wherever they stood in the tag.
  for (HtmlAttr& attr : meta) {
    auto value = meta_attribute_value(std::move(attr));
    if (!value) return std::unexpected(std::move(value.error()));
    append_value(out, std::move(*value));
  }

  if (!std::holds_alternative<Node::WithBody>(node.variant())) {
    if (is_void_element(name)) {
      append_literal(out, {"/>"});
    } else {
      // A self-closed `<div />` has to become `<div></div>`, since HTML ignores the slash on an
      // element that is not void.
      append_literal(out, {"></", name, ">"});
    }
    return std::nullopt;
  }
  append_literal(out, {">"});
  // The elements are taken with an empty continuation first. Were the lambda built as an argument
  // of this call, the node would already have moved into it before after_body could reach the
  // body.
  BodyRequest request = after_body(node, {});
  // The node, now without its body's elements, is kept for its name: a pointer wide, the
  // continuation needs no allocation of its own.
  request.then = [node = std::move(node)](CompiledValues body, CompiledValues& out) -> NodeStep {
    // `out` is the list the driver passes in, not the outer parameter of the same name, which is
    // not captured. Appending this way joins a leading literal of the body to the `>` before it.
    append_values(out, std::move(body));
    append_literal(out, {"</", node.name(), ">"});
    return std::nullopt;
  };
  return request;
}

NodeStep compile_dynamic_element(Node node, CompiledValues& out) {
  if (auto error = both_is_attributes_error(node)) return std::unexpected(std::move(*error));
  // Fills inside the tag rule out plain HTML, so the literal name is not even looked up then and
  // the node becomes a component.
  std::optional<std::string> tag_name = contains_fills(node) ? std::nullopt : static_is_value(node);
  if (!tag_name) return compile_component(std::move(node), "element", out);
  // The name is written into the markup as it stands, so it is checked before anything is
  // appended.
  if (!is_valid_tag_name(*tag_name)) {
    return syntax_error(fmt::format("<n-element>: {} is not a valid HTML tag name", unicode::debug_quoted(*tag_name)));
  }
  HtmlStartTag& tag = start_tag(node);
  tag.name.content = *tag_name;
  // `is` has done its work once the tag is renamed; left in, it would be printed as an attribute
  // of the element.
  std::erase_if(tag.attrs, [](const HtmlAttr& attr) { return equals_ignoring_ascii_case(attr.key.content, "is"); });
  if (auto* with_body = std::get_if<Node::WithBody>(&node.variant()); with_body && is_void_element(*tag_name)) {
    // `<n-element is="br"> </n-element>` becomes `<br/>`, while any text or tag in the body is an
    // error.
    if (has_content(with_body->body.elements)) {
      return syntax_error(fmt::format("<n-element>: void element '{}' cannot have children", *tag_name));
    }
    // The assignment replaces the variant, so `tag` and `with_body` refer to nothing after it.
    node = without_body(std::move(*with_body));
  }
  return compile_element(std::move(node), out);
}

}  // namespace nelvo_template_parser::compiler
