// Classes whose subsystems are not built yet. They carry their final names, signatures and
// docstrings; constructing one raises NotImplementedError naming the class.
#include <fmt/format.h>

#include "nelvo_core_py/classes.h"
#include "nelvo_core_py/entry.h"

namespace nelvo_py {
namespace {

template <const char* FullName>
PyObject* refuse_construction(PyTypeObject*, PyObject*, PyObject*) {
  PyErr_Format(PyExc_NotImplementedError, "%s is not implemented yet", short_class_name(FullName));
  return nullptr;
}

// A class that cannot be built yet; `constructible` says whether it will have a constructor.
template <const char* FullName, const char* Doc, bool Constructible, bool Subclassable = false>
const ClassDefinition& stub_definition() {
  static PyType_Slot constructible_slots[] = {{Py_tp_new, reinterpret_cast<void*>(&refuse_construction<FullName>)},
                                              {0, nullptr}};
  static PyType_Slot plain_slots[] = {{0, nullptr}};
  static const ClassDefinition definition{
      FullName, Doc, static_cast<int>(sizeof(PyObject)),
      (Subclassable ? Py_TPFLAGS_BASETYPE : 0u) | (Constructible ? 0u : Py_TPFLAGS_DISALLOW_INSTANTIATION),
      Constructible ? constructible_slots : plain_slots};
  return definition;
}

#define NELVO_STUB_CLASS(accessor, full_name, doc, constructible, subclassable)                          \
  constexpr char accessor##_name[] = full_name;                                                           \
  constexpr char accessor##_doc[] = doc;                                                                  \
  TypeCell accessor##_storage{&stub_definition<accessor##_name, accessor##_doc, constructible, subclassable>};

NELVO_STUB_CLASS(token, "builtins.Token",
                 "Token(content, start_index, end_index, line_col)\n--\n\n"
                 "Represents a section in the template string.\n\n"
                 "The section may represent anything from variable references, Python expressions,\n"
                 "entire components or tags, plain text, or even comments.",
                 true, false)
NELVO_STUB_CLASS(comment, "builtins.Comment",
                 "Comment(token, value)\n--\n\n"
                 "Represents a template comment like `{# ... #}` or `<!-- ... -->`\n\n"
                 "- `{# ... #}` comments are NOT included in the output.\n"
                 "- `<!-- ... -->` comments ARE included in the output, and treated as text.",
                 true, false)
NELVO_STUB_CLASS(html_attr_kind, "builtins.HtmlAttrKind",
                 "The kind of HTML attribute, determining how it should be processed", false, false)
NELVO_STUB_CLASS(fill_data_field, "builtins.FillDataField",
                 "FillDataField(source, target)\n--\n\n"
                 "One source-to-target field in a `<n-fill data=\"{ ... }\">` binding.",
                 true, false)
NELVO_STUB_CLASS(fill_data_pattern, "builtins.FillDataPattern",
                 "FillDataPattern(token, whole, fields, rest)\n--\n\n"
                 "Parsed binding form for a `<n-fill>` `data` attribute.",
                 true, false)
NELVO_STUB_CLASS(html_attr, "builtins.HtmlAttr",
                 "HtmlAttr(token, key, value, inner_value, quote_char, kind, comments, used_variables, "
                 "fill_data_pattern=None)\n--\n\n"
                 "Represents an HTML attribute\n\n"
                 "Attributes can be:\n"
                 "- Key-value pairs: `key=\"value\"`, `key='value'`, `key=value`\n"
                 "- Boolean attributes: `disabled` (no value)",
                 true, false)
NELVO_STUB_CLASS(html_start_tag, "builtins.HtmlStartTag",
                 "HtmlStartTag(token, name, attrs, is_self_closing, comments)\n--\n\n"
                 "Represents an HTML tag (start tag, or self-closing tag)",
                 true, false)
NELVO_STUB_CLASS(html_end_tag, "builtins.HtmlEndTag",
                 "HtmlEndTag(token, name, comments)\n--\n\nRepresents an HTML end tag", true, false)
NELVO_STUB_CLASS(expr, "builtins.Expr",
                 "Expr(token, value, used_variables, comments)\n--\n\n"
                 "Represents a template expression `{{ ... }}`",
                 true, false)
NELVO_STUB_CLASS(text, "builtins.Text", "Text(token)\n--\n\nRepresents plain text in a template", true, false)
NELVO_STUB_CLASS(node, "builtins.Node",
                 "Represents a node in the template tree (AST version)\n\n"
                 "A node can be:\n"
                 "- An HTML element: `<div>...</div>`, `<img/>`\n"
                 "- A component: `<n-MyComp>...</n-MyComp>`, `<n-img/>`",
                 false, true)
NELVO_STUB_CLASS(template_element, "builtins.TemplateElement", "Represents a single element in a template", false,
                 true)
NELVO_STUB_CLASS(static_named_slot, "builtins.StaticNamedSlot",
                 "StaticNamedSlot(token, required)\n--\n\n"
                 "Represents a slot WITH KNOWN NAME, defined by a `<n-slot>` tag\n\n"
                 "At runtime, it is used to validate whether the slots defined in the template\n"
                 "match the slots defined on the component.\n\n"
                 "For example, a Python component `Table` declares the slots `foo` and `bar`:\n\n"
                 "    class Table(Component):\n"
                 "        class Slots:\n"
                 "            foo: Slot\n"
                 "            bar: Slot\n\n"
                 "and a template fills slots named \"foo\" and \"fee\":\n\n"
                 "    <n-table>\n"
                 "        <n-fill name=\"foo\">...</n-fill>\n"
                 "        <n-fill name=\"fee\">...</n-fill>\n"
                 "    </n-table>\n\n"
                 "The component declared \"bar\", but \"bar\" is missing and there is \"fee\" instead.",
                 true, false)
NELVO_STUB_CLASS(template_record, "builtins.Template",
                 "Template(elements, comments, used_variables, slots)\n--\n\nRepresents a complete parsed template", true,
                 false)
NELVO_STUB_CLASS(tag_rules, "builtins.TagRules",
                 "TagRules(allowed_attrs=None, required_attrs=..., allowed_slots=None, required_slots=..., "
                 "slot_data_fields=...)\n--\n\n"
                 "Attribute validation rules for special tags\n\n"
                 "Used to define custom attribute validation rules for user-defined tags.\n\n"
                 "Examples:\n\n"
                 "    rules = {\n"
                 "        \"my-tag\": TagRules(\n"
                 "            allowed_attrs=[[\"id\", \"n-id\"]],\n"
                 "            required_attrs=[[\"id\", \"n-id\"]],\n"
                 "            allowed_slots=[\"default\"],\n"
                 "            required_slots=[\"default\"],\n"
                 "            slot_data_fields={},\n"
                 "        ),\n"
                 "    }\n"
                 "    template = parse_template('<my-tag id=\"test\"></my-tag>', user_rules=rules)",
                 true, false)
NELVO_STUB_CLASS(text_catalog, "builtins.TextCatalog",
                 "TextCatalog(locale, source, origin)\n--\n\n"
                 "A checked expression-free source unit kept for compatibility.",
                 true, false)
NELVO_STUB_CLASS(catalog_compiler, "builtins.CatalogCompiler",
                 "CatalogCompiler()\n--\n\nStateful parser cache for one complete project catalog graph.", true, false)
NELVO_STUB_CLASS(compiled_catalog, "builtins.CompiledCatalog", "Immutable checked project catalog and runtime.", false,
                 false)
NELVO_STUB_CLASS(embedded_format_plan, "builtins._EmbeddedFormatPlan",
                 "Opaque source-bound handle used to finish an embedded-formatting pass.", false, false)

#undef NELVO_STUB_CLASS

}  // namespace

TypeCell& token_cell() { return token_storage; }
TypeCell& comment_cell() { return comment_storage; }
TypeCell& html_attr_kind_cell() { return html_attr_kind_storage; }
TypeCell& fill_data_field_cell() { return fill_data_field_storage; }
TypeCell& fill_data_pattern_cell() { return fill_data_pattern_storage; }
TypeCell& html_attr_cell() { return html_attr_storage; }
TypeCell& html_start_tag_cell() { return html_start_tag_storage; }
TypeCell& html_end_tag_cell() { return html_end_tag_storage; }
TypeCell& expr_cell() { return expr_storage; }
TypeCell& text_cell() { return text_storage; }
TypeCell& node_cell() { return node_storage; }
TypeCell& template_element_cell() { return template_element_storage; }
TypeCell& static_named_slot_cell() { return static_named_slot_storage; }
TypeCell& template_cell() { return template_record_storage; }
TypeCell& tag_rules_cell() { return tag_rules_storage; }
TypeCell& text_catalog_cell() { return text_catalog_storage; }
TypeCell& catalog_compiler_cell() { return catalog_compiler_storage; }
TypeCell& compiled_catalog_cell() { return compiled_catalog_storage; }
TypeCell& embedded_format_plan_cell() { return embedded_format_plan_storage; }

}  // namespace nelvo_py
