/*
 * Offers the sandbox rewrite of a Python expression as a Python function in a submodule of its
 * own. A call binds its one text argument, reads what it needs from the calling interpreter, runs
 * the rewriter without the interpreter lock, and turns the result into a str or an exception once
 * the lock is back. `register_safe_eval` builds the submodule and attaches it to the parent.
 */
#include "bindings/arguments.h"
#include "bindings/calling_host.h"
#include "bindings/entry.h"
#include "bindings/py_values.h"
#include "bindings/registration.h"
#include "bindings/released_lock.h"
#include "bindings/submodules.h"
#include "python_safe_eval/transformer.h"

namespace bindings {
namespace {

// `source` is the one parameter, accepted by position or by keyword.
constexpr Parameter kSafeEvalParameters[] = {{"source", true, ParameterKind::positional_or_keyword}};
constexpr Signature kSafeEvalSignature{"safe_eval", kSafeEvalParameters};

// The rewritten expression as Python source; a refused expression raises SyntaxError with the
// rewriter's message, and RecursionError with it when refused for the calling thread's stack.
PyResult<PyRef> safe_eval(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto source = bind_text(kSafeEvalSignature, args, nargs, kwnames);
  if (!source) return std::unexpected(std::move(source.error()));
  // Asked for while the lock is still held: the lambda below may touch no Python object, so it
  // gets the host as a plain C++ value.
  auto host = calling_host(*source);
  if (!host) return std::unexpected(std::move(host.error()));
  // `source` is a view of the argument's text, not a copy; the caller holds the argument for the
  // whole call, which keeps the view valid while other threads run.
  auto printed = without_interpreter_lock([&] { return python_safe_eval::sandboxed_source(*source, *host); });
  if (!printed) {
    // `for_stack` tells an expression too deep for this thread from one that is refused for its
    // content; the first becomes RecursionError, the second SyntaxError.
    return fail(printed.error().for_stack ? ErrorType::recursion : ErrorType::syntax, std::move(printed.error().message));
  }
  return new_str(*printed);
}

// Static because the function object made from it points back here. The first line of the
// docstring, up to `--`, is what Python shows as the signature. Offsets are half-open: in `lambda
// a: a + b` the `b` is byte 14, hence (14, 15), and the bound `a` stays bare.
PyMethodDef safe_eval_definition = function_definition<safe_eval>(
    "safe_eval",
    "safe_eval(source)\n--\n\n"
    "Transform a Python expression string to make it safe for evaluation.\n\n"
    "This function takes a Python expression string and transforms it into safe code\n"
    "by wrapping potentially unsafe operations (like variable access, function calls,\n"
    "attribute access, etc.) with sandboxed function calls.\n\n"
    "**Args:**\n\n"
    "- source (str): The Python expression string to transform.\n\n"
    "**Returns:**\n\n"
    "- str: The transformed Python expression as a string.\n\n"
    "**Raises:**\n\n"
    "- SyntaxError: If the input is not valid Python syntax or contains forbidden constructs.\n\n"
    "**Examples:**\n\n"
    "    >>> safe_eval(\"x + 1\")\n"
    "    \"variable(context, source, (0, 1), 'x') + 1\"\n\n"
    "    >>> safe_eval(\"lambda a: a + b\")\n"
    "    \"lambda a: a + variable(context, source, (14, 15), 'b')\"\n\n"
    "**Transformations:**\n\n"
    "1. Variable access: `x` -> `variable(context, source, (0, 1), 'x')`\n"
    "2. Function calls: `f()` -> `call(context, source, (0, 3), variable(...))`\n"
    "3. Attribute access: `a.b` -> `attribute(context, source, (0, 3), variable(...), 'b')`\n"
    "4. Subscript access: `a[0]` -> `subscript(context, source, (0, 4), variable(...), 0)`\n"
    "5. Walrus operator: `(y := 1)` -> `assign(context, source, (1, 7), 'y', 1)`\n"
    "6. Slice notation, because slice syntax is only valid inside square brackets:\n"
    "   `a[1:2]` -> `subscript(..., slice(context, source, (2, 5), 1, 2, None))`\n"
    "7. F-strings, to avoid quote-escaping problems and to enable error reporting:\n"
    "   `f\"{x}\"` -> `format(context, source, (0, 6), '{}', (variable(...), None, ''))`\n"
    "8. T-strings, to avoid quote-escaping problems:\n"
    "   `t\"{x}\"` -> `template(context, source, (0, 6), interpolation(...))`");

}  // namespace

PyResult<void> register_safe_eval(PyObject* parent) {
  auto module = new_submodule(
      "safe_eval",
      "The sandbox rewrite of one Python expression.\n\n"
      "`safe_eval` rewrites every free name read, attribute, subscript, call, slice, walrus,\n"
      "f-string and t-string into a helper call `helper(context, source, (start, end), ...)`;\n"
      "(start, end) are UTF-8 byte offsets into the source.");
  if (!module) return std::unexpected(std::move(module.error()));
  // The name under the parent is the module's own name, so it is given just once, above.
  if (auto r = add_submodule(parent, module->get()); !r) return r;
  return add_function(module->get(), safe_eval_definition);
}

}  // namespace bindings
