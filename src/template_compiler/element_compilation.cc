// HTML elements become literal markup wherever they can; only attribute sets holding
// something dynamic (ElementAttrsNode) and the `#n-key` of an element (ElementKeyNode) are
// left to run time.
#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "tag_vocabulary/tag_classifiers.h"
#include "tag_vocabulary/void_elements.h"
#include "tag_vocabulary/white_space.h"
#include "template_compiler/compiler_steps.h"
#include "unicode/debug_escape.h"

namespace template_compiler {

using tag_vocabulary::equals_ignoring_ascii_case;
using tag_vocabulary::has_content;
using tag_vocabulary::is_blank;
using tag_vocabulary::is_is_attribute;
using tag_vocabulary::is_void_element;

namespace {

// Static attributes whose keys start so are directives the runtime must see.
constexpr std::array<std::string_view, 3> kDynamicKeyPrefixes = {"@n-", ":n-", "$n-"};
constexpr std::string_view kDynamicDataPrefix = "data-nev-";  // any ASCII case

// Expressions and templates are dynamic whatever their key; other attributes are judged by key
// alone. A single dynamic attribute sends the element's whole ordinary set to run time.
bool is_dynamic_attribute(const HtmlAttr& attr) {
  if (attr.kind == HtmlAttrKind::Expression || attr.kind == HtmlAttrKind::Template) return true;
  std::string_view key = attr.key.content;
  if (std::ranges::any_of(kDynamicKeyPrefixes, [&](std::string_view prefix) { return key.starts_with(prefix); })) {
    return true;
  }
  // The whole prefix must be present: `DATA-NEV-x` is dynamic, `data-nev` is not. The prefixes
  // tested above are case-sensitive, unlike this one.
  return key.size() >= kDynamicDataPrefix.size() &&
         equals_ignoring_ascii_case(key.substr(0, kDynamicDataPrefix.size()), kDynamicDataPrefix);
}

// Markup of static attributes: ` key` when there is no value, else ` key=` and the value as
// written, quotes included.
Compiled<void> append_static_attribute_markup(const HtmlStartTag& tag, ValueSink& out) {
  for (const HtmlAttr& attr : ordinary_attributes(tag)) {
    // An empty value is written like a missing one, so `alt=""` becomes ` alt`. HTML reads both as
    // the empty string.
    if (!attr.inner_value || attr.inner_value->content.empty()) {
      append_literal(out, {" ", attr.key.content});
      continue;
    }
    // The inner value has lost its quotes, so markup cannot be rebuilt from it when the written
    // form is absent.
    if (!attr.value) {
      return value_error(
          fmt::format("Internal error: static attribute '{}' reached the compiler without its "
                      "written value",
                      attr.key.content));
    }
    append_literal(out, {" ", attr.key.content, "=", attr.value->content});
  }
  return {};
}

// Writes ElementAttrsNode(source, range, (attrs,), (used,)). The static attributes of the set go
// into the call as well, so that the whole set is handled in one place.
Compiled<void> write_dynamic_attributes_node(const HtmlStartTag& tag, ValueSink& out) {
  // Only the attributes' own reads are gathered, not those of the element's body. The pointers
  // refer to tokens inside `tag`, so nothing is copied here.
  std::vector<const Token*> used;
  for (const HtmlAttr& attr : ordinary_attributes(tag)) {
    for (const Token& name : attr.used_variables) used.push_back(&name);
  }
  auto names = checked_plain_names(unique_normalized_names(used));
  if (!names) return std::unexpected(std::move(names.error()));
  out.open(ContainerKind::call, "ElementAttrsNode");
  write_source_and_range(out, tag.token.start_index(), tag.token.end_index());
  // The full attribute list is passed and the meta attributes are dropped by the flag;
  // compile_element writes those afterwards.
  if (auto calls = compile_attributes(out, tag.attrs, MetaAttributes::left_out); !calls) return calls;
  write_plain_tuple(out, *names);
  out.close();
  return {};
}

// `#n-ignore` is fixed text and becomes plain markup, while `#n-key` holds an expression and needs
// a runtime call.
Compiled<void> write_meta_attribute(const HtmlAttr& attr, ValueSink& out) {
  if (attr.key.content == "#n-ignore") {
    out.literal(R"( data-nelvo-morph="ignore")");
    return {};
  }
  if (attr.key.content == "#n-key") {
    // A key made only of white space is refused too, before the call is opened.
    if (!attr.inner_value || is_blank(attr.inner_value->content)) {
      return value_error("Internal error: '#n-key' reached the compiler without its expression value");
    }
    out.open(ContainerKind::call, "ElementKeyNode");
    if (auto key = compile_attribute(out, attr, "ExprHtmlAttr"); !key) return key;
    out.close();
    return {};
  }
  return value_error(
      fmt::format("Internal error: unexpected '#n-*' attribute '{}' reached the compiler (the parser "
                  "accepts only '#n-key' and '#n-ignore')",
                  attr.key.content));
}

// Accepts an ASCII letter followed by letters, digits, '-', '.' or '_': `h1` and `my-box` pass,
// `1a` and `a b` do not. The name goes into the markup as it stands, so a space or '>' would
// change the tag. The empty test must come first, because front() and substr(1) need a character.
bool is_valid_tag_name(std::string_view text) {
  auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto is_name_char = [&](char c) {
    return is_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
  };
  return !text.empty() && is_letter(text.front()) && std::ranges::all_of(text.substr(1), is_name_char);
}

// Keeps the start tag and the recorded names but drops the end tag, giving the self-closing form
// of the node.
Node without_body(const Node::WithBody& node) {
  return Node{Node::SelfClosing{node.start_tag, node.used_variables, node.introduced_variables, node.comments,
                                node.contains_fills}};
}

}  // namespace

// Writes the opening tag at once and leaves the end tag to a continuation that runs after the
// body. The start tag must stay alive until then.
NodeStep compile_element(const NodeView& node, ValueOut out) {
  const HtmlStartTag& tag = start_tag(node);
  const std::string_view name = tag.name.content;
  append_literal(*out, {"<", name});

  auto ordinary = ordinary_attributes(tag);
  // An element without ordinary attributes gets neither extra markup nor an empty ElementAttrsNode
  // call.
  if (!std::ranges::empty(ordinary)) {
    auto attributes = std::ranges::any_of(ordinary, is_dynamic_attribute) ? write_dynamic_attributes_node(tag, *out)
                                                                           : append_static_attribute_markup(tag, *out);
    if (!attributes) return std::unexpected(std::move(attributes.error()));
  }
  // Meta attributes come after the ordinary ones whatever their source order, and still before the
  // '>' that ends the tag.
  for (const HtmlAttr& attr : tag.attrs) {
    if (!is_meta_attribute(attr)) continue;
    if (auto meta = write_meta_attribute(attr, *out); !meta) return std::unexpected(std::move(meta.error()));
  }

  if (!has_body(node)) {
    // A void element becomes `<br/>`. Others get an explicit end tag, `<div></div>`, because HTML
    // ignores the slash on a non-void element and would leave it open.
    if (is_void_element(name)) {
      append_literal(*out, {"/>"});
    } else {
      append_literal(*out, {"></", name, ">"});
    }
    return std::nullopt;
  }
  append_literal(*out, {">"});
  auto end_tag = [out, tag = &tag]() -> NodeStep {
    append_literal(*out, {"</", tag->name.content, ">"});
    return std::nullopt;
  };
  return after_body(node, std::move(end_tag));
}

// Compiles to plain markup when the tag name is fixed and the node contains no fills; otherwise it
// becomes a component call with the morph word "element".
NodeStep compile_dynamic_element(const NodeView& node, Rewrites& rewrites, ReadSummaries& reads, ValueOut out) {
  if (auto error = both_is_attributes_error(node)) return std::unexpected(std::move(*error));
  std::optional<std::string> tag_name = contains_fills(node) ? std::nullopt : static_is_value(node);
  if (!tag_name) return compile_component(node, "element", reads, out);
  // Only a name about to be written as markup is checked here; the component path has returned
  // already.
  if (!is_valid_tag_name(*tag_name)) {
    return syntax_error(fmt::format("<n-element>: {} is not a valid HTML tag name", unicode::debug_quoted(*tag_name)));
  }
  Node fields = fields_without_body(*node.fields);
  HtmlStartTag& tag = fields.start_tag();
  tag.name.content = *tag_name;
  // The `is` attribute has done its work and must not appear in the markup. It is looked up under
  // the original tag name, as the copy now carries the new one.
  std::erase_if(tag.attrs, [&](const HtmlAttr& attr) { return is_is_attribute(name_of(node), attr.key.content); });
  NodeView element{&rewrites.keep(std::move(fields)), node.body, node.wrapped};
  // `with_body` points into the fields kept by `rewrites`, so it stays valid when `element` is
  // replaced below.
  if (const auto* with_body = std::get_if<Node::WithBody>(&element.fields->variant());
      with_body && is_void_element(*tag_name)) {
    if (has_content(node.body)) {
      return syntax_error(fmt::format("<n-element>: void element '{}' cannot have children", *tag_name));
    }
    // A void element written with a start and an end tag is made self-closing, so that
    // compile_element ends it with '/>'. Left as it was, `is="br"` would come out as `<br></br>`.
    element = NodeView{&rewrites.keep(without_body(*with_body))};
  }
  return compile_element(element, out);
}

}  // namespace template_compiler::compiler
