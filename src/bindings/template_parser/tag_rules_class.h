#pragma once
#include "bindings/py_error.h"
#include "tag_vocabulary/tag_rules.h"

namespace bindings {

// The `user_rules` dict of `parse_template`: str keys, `TagRules` values, each value copied
// under a shared borrow. Errors are unnamed; wrap with `argument("user_rules", ...)`.
PyResult<tag_vocabulary::TagRulesMap> user_rules_from_python(PyObject* object);

}  // namespace bindings
