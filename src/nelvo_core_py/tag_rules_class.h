#pragma once
#include "nelvo_core_py/py_error.h"
#include "tag_vocabulary/tag_rules.h"

namespace nelvo_py {

// The `user_rules` dict of `parse_template`: str keys, `TagRules` values, each value copied
// under a shared borrow. Errors are unnamed; wrap with `argument("user_rules", ...)`.
PyResult<nelvo_template_parser::TagRulesMap> user_rules_from_python(PyObject* object);

}  // namespace nelvo_py
