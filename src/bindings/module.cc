// The extension module `nelvo_core._native`: built once per process by its first import,
// then returned as the same object on every later import.
#include <atomic>
#include <cstdint>

#include "bindings/entry.h"
#include "bindings/fork_gate.h"
#include "bindings/pickling.h"
#include "bindings/submodules.h"

namespace bindings {
namespace {

// Id of the interpreter that claimed the module, or -1 before the first import. It is set before
// the build starts, so a failed build leaves the claim in place.
std::atomic<std::int64_t> interpreter_id{-1};
PyObject* module_cell = nullptr;

PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "_native",
    "Native core of nelvo_core.\n\n"
    "Gathers the native components of the framework (template parsing, compiling and\n"
    "formatting, the expression sandbox, HTML marking and the i18n engine) and exposes each\n"
    "one as a submodule.\n\n"
    "The module name must stay `_native`, the name the `nelvo_core` package's build settings\n"
    "give the extension.",
    0,
    nullptr,
};

// Stops at the first step that fails and returns its error; the unpicklers are added only once the
// submodules are registered.
PyResult<void> build_module_body(PyObject* module) {
  for (auto step : {register_html_transform, register_i18n, register_safe_eval, register_template_formatter,
                    register_template_parser}) {
    auto done = step(module);
    if (!done) return done;
  }
  return add_unpicklers(module);
}

PyResult<PyRef> initialise() {
  const std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
  if (id == -1) return fail_fetched();
  std::int64_t expected = -1;
  // When the exchange fails, `expected` receives the stored id. With 0 stored, a later import from
  // interpreter 0 passes the second test, while one from interpreter 1 gets the ImportError.
  if (!interpreter_id.compare_exchange_strong(expected, id) && expected != id) {
    return fail(ErrorType::import,
                "nelvo_core._native does not support sub-interpreters: it can only be imported "
                "once per process, from the main interpreter");
  }
  if (module_cell != nullptr) return PyRef::borrow(module_cell);
  install_fork_gate();
  PyRef module = PyRef::steal(PyModule_Create2(&module_definition, 1013));
  if (!module) return fail_fetched();
  auto built = build_module_body(module.get());
  if (!built) return std::unexpected(std::move(built.error()));
  auto hooks = register_fork_hooks();
  if (!hooks) return std::unexpected(std::move(hooks.error()));
  // Reached only when every step succeeded, so after a failed import the cell is still null and
  // the next import builds again. If the cell was filled during this build, the module in it is
  // returned and this one is dropped.
  if (module_cell == nullptr) module_cell = PyRef::borrow(module.get()).release();
  return PyRef::borrow(module_cell);
}

}  // namespace
}  // namespace bindings

PyMODINIT_FUNC PyInit__native() {
  return bindings::guarded_call([] { return bindings::initialise(); });
}
