#pragma once
#include "bindings/py_error.h"
#include "template_formatter/format_error.h"

namespace bindings {

// `TemplateFormatError(message)` with `code`, `message`, `range` and `diagnostic` set, in that
// order; the first Python error on the way is returned instead.
PyError raise_template_format_error(template_formatter::FormatError error);

}  // namespace bindings
