// Attributes that reach the generated code as runtime objects:
//   Name(source, (start, end,), """key""", value, ("used", ...,))
// where the value is a fill binding, the (fragment-stripped) nested template text, the
// attribute's value, or True for an attribute without one.
#include <fmt/format.h>

#include <array>

#include "tag_vocabulary/fragment_delimiters.h"
#include "template_compiler/compiler_steps.h"
#include "unicode/properties.h"

namespace template_compiler {

using tag_vocabulary::strip_fragment_delimiters;
using template_tree::FillDataField;
using template_tree::FillDataPattern;

namespace {

// The runtime class of each attribute kind, indexed by the kind; Meta has none.
constexpr std::array<std::string_view, 4> kAttributeCallNames = {"StaticHtmlAttr", "ExprHtmlAttr", "TemplateHtmlAttr",
                                                                 ""};

// `data="{a as x, **rest}"` of n-fill: the whole record's name, or the selected fields and the
// rest. Targets are template variables and so compared (and written) in NFKC.
Compiled<void> write_fill_binding(ValueSink& out, const FillDataPattern& pattern) {
  if (pattern.whole) {
    out.escaped(unicode::nfkc(pattern.whole->content));
    return {};
  }
  out.open(ContainerKind::call, "FillDataBinding");
  out.open(ContainerKind::tuple);
  for (const FillDataField& field : pattern.fields) {
    if (auto source = check_plain_name(field.source.content); !source) return source;
    const std::string target = unicode::nfkc(field.target.content);
    if (auto checked = check_plain_name(target); !checked) return checked;
    out.open(ContainerKind::tuple);
    out.plain(field.source.content);
    out.plain(target);
    out.close();
  }
  out.close();
  const std::string rest = pattern.rest ? unicode::nfkc(pattern.rest->content) : std::string();
  if (auto checked = check_plain_name(rest); !checked) return checked;
  out.plain(rest);
  out.close();
  return {};
}

Compiled<void> write_attribute_value(ValueSink& out, const HtmlAttr& attr) {
  if (attr.fill_data_pattern) return write_fill_binding(out, *attr.fill_data_pattern);
  if (attr.kind == HtmlAttrKind::Template) {
    if (!attr.inner_value) {
      out.escaped("");
    } else if (auto fragment = strip_fragment_delimiters(attr.inner_value->content)) {
      out.escaped(fragment->text);
    } else {
      out.escaped(attr.inner_value->content);
    }
    return {};
  }
  if (!attr.inner_value || attr.inner_value->content.empty()) {
    out.boolean(true);
  } else {
    out.escaped(attr.inner_value->content);
  }
  return {};
}

}  // namespace

Compiled<void> compile_attribute(ValueSink& out, const HtmlAttr& attr, std::string_view call_name) {
  out.open(ContainerKind::call, call_name);
  write_source_and_range(out, attr.token.start_index(), attr.token.end_index());
  out.escaped(attr.key.content);
  if (auto value = write_attribute_value(out, attr); !value) return value;
  if (auto used = write_plain_tuple_normalized(out, attr.used_variables); !used) return used;
  out.close();
  return {};
}

Compiled<void> compile_attributes(ValueSink& out, const std::vector<HtmlAttr>& attrs, MetaAttributes meta) {
  out.open(ContainerKind::tuple);
  for (const HtmlAttr& attr : attrs) {
    if (is_meta_attribute(attr)) {
      if (meta == MetaAttributes::left_out) continue;
      return value_error(fmt::format("Internal error: '#n-*' attribute '{}' reached ordinary attribute compilation",
                                     attr.key.content));
    }
    std::string_view call_name = kAttributeCallNames.at(static_cast<std::size_t>(attr.kind));
    if (auto call = compile_attribute(out, attr, call_name); !call) return call;
  }
  out.close();
  return {};
}

}  // namespace template_compiler::compiler
