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

NELVO_STUB_CLASS(embedded_format_plan, "builtins._EmbeddedFormatPlan",
                 "Opaque source-bound handle used to finish an embedded-formatting pass.", false, false)

#undef NELVO_STUB_CLASS

}  // namespace

TypeCell& embedded_format_plan_cell() { return embedded_format_plan_storage; }

}  // namespace nelvo_py
