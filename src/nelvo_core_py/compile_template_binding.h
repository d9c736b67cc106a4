#pragma once
#include "nelvo_core_py/arguments.h"

namespace nelvo_py {

// compile_template(template, lang=None) -> str
PyResult<PyRef> compile_template(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace nelvo_py
