/*
 * Answers a copy request on an immutable object with the object itself, as a new reference.
 */
#include "nelvo_core_py/immutable_copy.h"

namespace nelvo_py {

PyObject* copy_immutable(PyObject* self, PyObject*) noexcept { return Py_NewRef(self); }

PyMethodDef immutable_copy_methods[] = {kCopyImmutableMethod, kDeepCopyImmutableMethod, {nullptr, nullptr, 0, nullptr}};

}  // namespace nelvo_py
