// Attributes that reach the generated code as runtime objects:
//   Name(source, (start, end,), """key""", value, ("used", ...,))
// where the value is a fill binding, the (fragment-stripped) nested template text, the
// attribute's value, or True for an attribute without one.
#include <fmt/format.h>

#include <array>

#include "compiler/compiler_steps.h"
#include "tag_vocabulary/fragment_delimiters.h"
#include "unicode/properties.h"

namespace nelvo_template_parser::compiler {
namespace {

// The runtime class of each attribute kind, indexed by the kind; Meta has none.
constexpr std::array<std::string_view, 4> kAttributeCallNames = {"StaticHtmlAttr", "ExprHtmlAttr", "TemplateHtmlAttr",
                                                                 ""};

// `data="{a as x, **rest}"` of n-fill: the whole record's name, or the selected fields and the
// rest. Targets are template variables and so compared (and written) in NFKC.
Compiled<CompiledValue> fill_binding_value(const FillDataPattern& pattern) {
  if (pattern.whole) return escaped_value(unicode::nfkc(pattern.whole->content));
  CompiledValues fields;
  fields.reserve(pattern.fields.size());
  for (const FillDataField& field : pattern.fields) {
    auto source = plain_name(std::string(field.source.content));
    if (!source) return std::unexpected(std::move(source.error()));
    auto target = plain_name(unicode::nfkc(field.target.content));
    if (!target) return std::unexpected(std::move(target.error()));
    fields.push_back(tuple_value(compiled_values(std::move(*source), std::move(*target))));
  }
  auto rest = plain_name(pattern.rest ? unicode::nfkc(pattern.rest->content) : std::string());
  if (!rest) return std::unexpected(std::move(rest.error()));
  return call_value("FillDataBinding", compiled_values(tuple_value(std::move(fields)), std::move(*rest)));
}

Compiled<CompiledValue> attribute_value(const HtmlAttr& attr) {
  if (attr.fill_data_pattern) return fill_binding_value(*attr.fill_data_pattern);
  if (attr.kind == HtmlAttrKind::Template) {
    if (!attr.inner_value) return escaped_value("");
    if (auto fragment = strip_fragment_delimiters(attr.inner_value->content)) {
      return escaped_value(std::string(fragment->text));
    }
    return escaped_value(std::string(attr.inner_value->content));
  }
  if (!attr.inner_value || attr.inner_value->content.empty()) return bool_value(true);
  return escaped_value(std::string(attr.inner_value->content));
}

}  // namespace

Compiled<CompiledValue> compile_attribute(const HtmlAttr& attr, std::string_view call_name) {
  auto value = attribute_value(attr);
  if (!value) return std::unexpected(std::move(value.error()));
  auto used = plain_tuple_normalized(attr.used_variables);
  if (!used) return std::unexpected(std::move(used.error()));
  return call_value(std::string(call_name),
                    compiled_values(source_identifier(), source_range(attr.token.start_index(), attr.token.end_index()),
                                    escaped_value(std::string(attr.key.content)), std::move(*value), std::move(*used)));
}

Compiled<CompiledValues> compile_attributes(const std::vector<HtmlAttr>& attrs, MetaAttributes meta) {
  CompiledValues calls;
  calls.reserve(attrs.size());
  for (const HtmlAttr& attr : attrs) {
    if (is_meta_attribute(attr)) {
      if (meta == MetaAttributes::left_out) continue;
      return value_error(fmt::format("Internal error: '#n-*' attribute '{}' reached ordinary attribute compilation",
                                     attr.key.content));
    }
    std::string_view call_name = kAttributeCallNames.at(static_cast<std::size_t>(attr.kind));
    auto call = compile_attribute(attr, call_name);
    if (!call) return std::unexpected(std::move(call.error()));
    calls.push_back(std::move(*call));
  }
  return calls;
}

}  // namespace nelvo_template_parser::compiler
