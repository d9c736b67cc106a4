/*
 * Answers both copy hooks with a new reference to the same object.
 */
#include "bindings/immutable_copy.h"

namespace bindings {

PyObject* copy_immutable(PyObject* self, PyObject*) noexcept { return Py_NewRef(self); }

PyMethodDef immutable_copy_methods[] = {kCopyImmutableMethod, kDeepCopyImmutableMethod, {nullptr, nullptr, 0, nullptr}};

}  // namespace bindings
