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

TypeCell& text_catalog_cell() { return text_catalog_storage; }
TypeCell& catalog_compiler_cell() { return catalog_compiler_storage; }
TypeCell& compiled_catalog_cell() { return compiled_catalog_storage; }
TypeCell& embedded_format_plan_cell() { return embedded_format_plan_storage; }

}  // namespace nelvo_py
