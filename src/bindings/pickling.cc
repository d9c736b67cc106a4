/*
 * Gives pickle the functions that rebuild objects of the bindings. `add_unpicklers` makes a
 * function from each entry of `unpickler_definitions`, sets it on the module and notes its pointer
 * in `unpicklers`. From then on `reduce_through` can put that function into a `__reduce__` value.
 * On loading, pickle calls it with the saved arguments, which are passed on as one span.
 */
#include "bindings/pickling.h"

#include <array>

#include "bindings/entry.h"
#include "bindings/exception_types.h"
#include "bindings/parse_diagnostic_class.h"

namespace bindings {
namespace {

PyObject* rebuild_parse_diagnostic(PyObject*, PyObject* const* args, Py_ssize_t nargs) noexcept {
  return guarded_call([&] { return parse_diagnostic_from_fields(std::span(args, static_cast<std::size_t>(nargs))); });
}

PyObject* rebuild_exception(PyObject*, PyObject* const* args, Py_ssize_t nargs) noexcept {
  return guarded_call([&] { return exception_from_state(std::span(args, static_cast<std::size_t>(nargs))); });
}

// The entries must stand in the order of `Unpickler`, whose value is the index into `unpicklers`:
// `parse_diagnostic` is 0 and `exception` is 1.
PyMethodDef unpickler_definitions[] = {
    {"_rebuild_parse_diagnostic", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&rebuild_parse_diagnostic)),
     METH_FASTCALL, "Rebuild a pickled ParseDiagnostic from its fields."},
    {"_rebuild_exception", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&rebuild_exception)),
     METH_FASTCALL, "Rebuild a pickled TemplateFormatError or I18nCompileError from its qualified name and args."},
};

// Filled once, when the module is built, and never emptied (borrowed from the module).
std::array<PyObject*, std::size(unpickler_definitions)> unpicklers{};

}  // namespace

PyResult<void> add_unpicklers(PyObject* module) {
  PyRef module_name = PyRef::steal(PyModule_GetNameObject(module));
  if (!module_name) return fail_fetched();
  for (std::size_t i = 0; i < unpicklers.size(); ++i) {
    // The module is passed as the function's self and its name as `__module__`, which lets pickle
    // store the function by name.
    PyRef function = PyRef::steal(PyCMethod_New(&unpickler_definitions[i], module, module_name.get(), nullptr));
    // Private: set on the module without entering its __all__.
    if (!function || PyObject_SetAttrString(module, unpickler_definitions[i].ml_name, function.get()) < 0) {
      return fail_fetched();
    }
    // The pointer stays valid after `function` goes away because the attribute just set holds its
    // own reference.
    unpicklers[i] = function.get();
  }
  return {};
}

PyResult<PyRef> reduce_through(Unpickler unpickler, PyRef arguments, PyRef state) {
  PyObject* function = unpicklers[static_cast<std::size_t>(unpickler)];
  if (function == nullptr) return fail(ErrorType::system, "Internal error: the unpicklers are not registered");
  // `PyTuple_Pack` takes its own references, so the handles can release theirs on return.
  PyRef reduced = PyRef::steal(state ? PyTuple_Pack(3, function, arguments.get(), state.get())
                                     : PyTuple_Pack(2, function, arguments.get()));
  if (!reduced) return fail_fetched();
  return reduced;
}

}  // namespace bindings
