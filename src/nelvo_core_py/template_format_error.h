#pragma once
#include "nelvo_core_py/py_error.h"
#include "nelvo_template_formatter/format_error.h"

namespace nelvo_py {

// `TemplateFormatError(message)` with `code`, `message`, `range` and `diagnostic` set, in that
// order; the first Python error on the way is returned instead.
PyError raise_template_format_error(nelvo_template_formatter::FormatError error);

}  // namespace nelvo_py
