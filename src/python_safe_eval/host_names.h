#pragma once
#include <optional>

#include "python_syntax/host_python.h"
#include "python_syntax/syntax_error.h"
#include "python_syntax/tree.h"

namespace python_safe_eval {

// The sandboxed form keeps some names as identifiers: lambda parameters, comprehension targets,
// keyword argument names and walrus targets inside a lambda (other names become string
// literals). The first of those in the text that `host` cannot read as an identifier, as
// Python's tokenizer refuses it: at the character, with its message. Nothing when the host
// reads what our own tables read.
std::optional<python_syntax::SyntaxError> find_name_host_cannot_read(const python_syntax::Expression& tree,
                                                                     std::string_view text,
                                                                     const python_syntax::HostPython& host);

}  // namespace python_safe_eval
