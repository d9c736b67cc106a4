/*
 * Builds the `template_parser` Python submodule and fills it with functions, record classes and
 * constant tables. register_template_parser is the entry point: it creates the module, attaches it
 * to its parent, then adds the functions, the classes and finally the tag-name constants. Each
 * step returns a PyResult, and the first failure ends registration and goes back to the caller.
 * The function definitions are static tables that the created functions point into, while the
 * constants are copied from the tag_vocabulary tables into Python sets that callers cannot change.
 */
#include "bindings/classes.h"
#include "bindings/entry.h"
#include "bindings/registration.h"
#include "bindings/submodules.h"
#include "bindings/template_parser/browser_source_binding.h"
#include "bindings/template_parser/compile_template_binding.h"
#include "bindings/template_parser/component_source_bindings.h"
#include "bindings/template_parser/parse_template_binding.h"
#include "tag_vocabulary/tag_tables.h"

namespace bindings {
namespace {


// A CPython function object keeps a pointer to its PyMethodDef instead of copying it, so these
// definitions need static storage and must stay in place for as long as the functions exist.
PyMethodDef parse_template_definition = function_definition<parse_template>(
    "parse_template",
    "parse_template(input, lang=None, user_rules=None)\n--\n\n"
    "Parse a Nelvo template string into a Template AST.\n\n"
    "**Args:**\n\n"
    "- input (str): The template string to parse.\n"
    "- lang (str, optional): Expression language. One of \"python\" (default),\n"
    "  \"js\", \"php\", \"go\", \"rust\".\n"
    "- user_rules (dict[str, TagRules], optional): Custom validation rules\n"
    "  keyed by tag name.\n\n"
    "**Returns:**\n\n"
    "- Template: The parsed AST.\n\n"
    "**Raises:**\n\n"
    "- SyntaxError: If the template has invalid syntax.\n"
    "- ValueError: If an unknown language is specified or a semantic error occurs.");

PyMethodDef compile_template_definition = function_definition<compile_template>(
    "compile_template",
    "compile_template(template, lang=None)\n--\n\n"
    "Compile a parsed Template AST into host-language source code.\n\n"
    "For Python (the default), the output is a `generate_template()` function\n"
    "that returns a list of runtime node objects.\n\n"
    "**Args:**\n\n"
    "- template (Template): The parsed AST from `parse_template`.\n"
    "- lang (str, optional): Target language. One of \"python\" (default),\n"
    "  \"js\", \"php\", \"go\", \"rust\".\n\n"
    "**Returns:**\n\n"
    "- str: The generated source code.\n\n"
    "**Raises:**\n\n"
    "- ValueError: If compilation fails or an unknown language is specified.");

PyMethodDef analyze_browser_source_definition = function_definition<analyze_browser_source>(
    "analyze_browser_source",
    "analyze_browser_source(input, mode)\n--\n\n"
    "Parse one Alpine expression/statement and return exact free identifier ranges.");

PyMethodDef analyze_component_scope_writes_definition =
    function_definition<analyze_component_scope_writes>(
        "analyze_component_scope_writes",
        "analyze_component_scope_writes(input)\n--\n\n"
        "Return direct synchronous `$component` scope writes and their source ranges.");

PyMethodDef analyze_component_source_definition = function_definition<analyze_component_source>(
    "analyze_component_source",
    "analyze_component_source(input)\n--\n\n"
    "Return detached source facts for runtime `$component` initializers.");

// Turns a table of names into a frozenset of str. An empty table gives an empty set, and repeated
// names collapse into one entry.
PyResult<PyRef> frozen_set_of(std::span<const std::string_view> names) {
  PyRef set = PyRef::steal(PyFrozenSet_New(nullptr));
  if (!set) return fail_fetched();
  for (std::string_view name : names) {
    // The length is passed explicitly because a string_view need not end in a null byte.
    PyRef item = PyRef::steal(PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
    // PySet_Add accepts a frozenset just while it is new and no other code holds a reference, so
    // filling must finish before the set is handed out. The null test comes first so that a failed
    // string is not added. On an error the PyRefs release the partial set.
    if (!item || PySet_Add(set.get(), item.get()) < 0) return fail_fetched();
  }
  return set;
}

// The local reference is dropped on return, so the module has to hold one of its own.
PyResult<void> add_frozen_set(PyObject* module, const char* name, std::span<const std::string_view> names) {
  auto set = frozen_set_of(names);
  if (!set) return std::unexpected(std::move(set.error()));
  return add(module, name, set->get());
}

// Publishes a mapping from tag name to the frozenset of its attribute names. The values are frozen
// and the dict is wrapped in a read-only proxy, so Python code can change neither level.
PyResult<void> add_structural_tag_attribute_names(PyObject* module) {
  PyRef mapping = PyRef::steal(PyDict_New());
  if (!mapping) return fail_fetched();
  for (const auto& row : tag_vocabulary::kStructuralTagAttributeNames) {
    auto set = frozen_set_of(row.attributes);
    if (!set) return std::unexpected(std::move(set.error()));
    PyRef key = PyRef::steal(PyUnicode_FromStringAndSize(row.tag.data(), static_cast<Py_ssize_t>(row.tag.size())));
    // The dict takes its own references to key and set, and the local ones are released at the end
    // of each round. If a tag appeared in two rows, the later row would replace the earlier one.
    if (!key || PyDict_SetItem(mapping.get(), key.get(), set->get()) < 0) return fail_fetched();
  }
  // The proxy type is fetched from Python's `types` module and called like any Python class, with
  // the dict as its argument.
  PyRef types = PyRef::steal(PyImport_ImportModule("types"));
  if (!types) return fail_fetched();
  PyRef proxy_type = PyRef::steal(PyObject_GetAttrString(types.get(), "MappingProxyType"));
  if (!proxy_type) return fail_fetched();
  // The proxy keeps the dict alive. Once `mapping` goes out of scope no direct reference to the
  // dict remains in this code, so the proxy is the way to read it.
  PyRef proxy = PyRef::steal(PyObject_CallOneArg(proxy_type.get(), mapping.get()));
  if (!proxy) return fail_fetched();
  return add(module, "STRUCTURAL_TAG_ATTRIBUTE_NAMES", proxy.get());
}

}  // namespace

PyResult<void> register_template_parser(PyObject* parent) {
  auto module = new_submodule(
      "template_parser",
      "Template parsing, compiling and the JavaScript analyses.\n\n"
      "`parse_template` turns template source into a `Template` syntax tree, `compile_template`\n"
      "turns that into the Python source of `generate_template()`, and the `analyze_*` functions\n"
      "read JavaScript of browser expressions and `$component` initializers. Every offset\n"
      "(`Token` indices, `ParseDiagnostic` indices, JavaScript ranges) is a UTF-8 byte offset\n"
      "into the text given; lines and columns are 1-based, columns counting characters.");
  if (!module) return std::unexpected(std::move(module.error()));
  // A borrowed pointer, valid because `module` holds its reference until the function returns.
  PyObject* m = module->get();
  if (auto r = add_submodule(parent, m); !r) return r;
  for (PyMethodDef* definition : {&parse_template_definition, &compile_template_definition,
                                  &analyze_browser_source_definition, &analyze_component_scope_writes_definition,
                                  &analyze_component_source_definition}) {
    if (auto r = add_function(m, *definition); !r) return r;
  }
  // The variant classes of TemplateElement are not listed, since they are published as attributes
  // of that class. A new record class needs its cell added here to become visible in the module.
  for (TypeCell* cell :
       {&parse_diagnostic_cell(), &token_cell(), &comment_cell(), &html_attr_kind_cell(), &fill_data_field_cell(),
        &fill_data_pattern_cell(), &html_attr_cell(), &html_start_tag_cell(), &html_end_tag_cell(), &expr_cell(),
        &text_cell(), &node_cell(), &template_element_cell(), &static_named_slot_cell(), &template_cell(),
        &tag_rules_cell()}) {
    if (auto r = add_class(m, *cell); !r) return r;
  }
  if (auto r = add_frozen_set(m, "HTML_VOID_ELEMENTS", tag_vocabulary::kHtmlVoidElements); !r) return r;
  if (auto r = add_frozen_set(m, "RESERVED_TAG_NAMES", tag_vocabulary::kReservedTagNames); !r) return r;
  if (auto r = add_frozen_set(m, "NELVO_DIRECTIVE_NAMES", tag_vocabulary::kNelvoDirectiveNames); !r) return r;
  return add_structural_tag_attribute_names(m);
}

}  // namespace bindings
