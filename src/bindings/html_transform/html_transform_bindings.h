#pragma once
#include "bindings/arguments.h"

namespace bindings {

// mark_html(html, root_attributes, placeholder_attr) -> (segments, placeholders)
PyResult<PyRef> mark_html(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

// transform_html(html, root_attributes, all_attributes, check_end_names=False,
//                track_added_attributes_for_tags_with_this_attribute=None) -> (html, captured)
PyResult<PyRef> transform_html(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);

}  // namespace bindings
