#pragma once
#include "bindings/py_error.h"

namespace bindings {

// copy.copy and copy.deepcopy of objects that never change after their constructor: the
// object itself is its copy, as for tuples and str.
PyObject* copy_immutable(PyObject* self, PyObject* unused) noexcept;

inline constexpr PyMethodDef kCopyImmutableMethod{"__copy__", &copy_immutable, METH_NOARGS,
                                                  "__copy__($self, /)\n--\n\nReturn the object itself: it never changes."};
inline constexpr PyMethodDef kDeepCopyImmutableMethod{
    "__deepcopy__", &copy_immutable, METH_O, "__deepcopy__($self, memo, /)\n--\n\nReturn the object itself: it never changes."};

// The method table of an immutable class that has no methods of its own.
extern PyMethodDef immutable_copy_methods[];

}  // namespace bindings
