/*
 * Carries Python calls through to the catalog compiler and reads two text properties of a compiled
 * catalog. Each compiler method binds its arguments, borrows the receiver and reads the texts,
 * then does its work without the interpreter lock. Errors and results become Python objects only
 * after that lock is held again. The property getters skip the argument step and copy a string out
 * of the borrowed catalog.
 */
#include "bindings/i18n/catalog_compiler_methods.h"

#include <array>
#include <optional>
#include <string_view>

#include "bindings/arguments.h"
#include "bindings/entry.h"
#include "bindings/i18n/compiled_catalog_loading.h"
#include "bindings/i18n/i18n_classes.h"
#include "bindings/i18n/i18n_errors.h"
#include "bindings/py_values.h"
#include "bindings/released_lock.h"
#include "catalog_driver/catalog_driver.h"
#include "catalog_source/catalog_source.h"

namespace bindings {
namespace {

constexpr Parameter kRequestParameter[] = {{"request_json"}};
// The order here fixes the indexes in `CompilerCall::texts`: 0 is the path, 1 is the source.
constexpr Parameter kAnalyzeParameters[] = {{"path"}, {"source"}};
constexpr Signature kCompile{"CatalogCompiler.compile", kRequestParameter};
constexpr Signature kCompileLinkUnit{"CatalogCompiler.compile_link_unit", kRequestParameter};
constexpr Signature kAnalyzeSource{"CatalogCompiler.analyze_source", kAnalyzeParameters};
constexpr Signature kClear{"CatalogCompiler.clear", {}};

// A call of a compiler method: the arguments bound, the receiver borrowed, then each argument
// read as text, in that order.
template <std::size_t N>
struct CompilerCall {
  // Empty until `bind_compiler_call` fills it. `compiler()` dereferences it unchecked, so it may
  // be used only on a call that was bound successfully.
  std::optional<SharedBorrow<CatalogCompilerState>> receiver;
  // These views own no characters: the argument objects must stay alive until the work done
  // without the interpreter lock has ended.
  std::array<std::string_view, N> texts{};

  catalog_driver::CompilerState& compiler() const { return *(**receiver).compiler; }
};

// `N` must equal the number of parameters in `signature`, since the loop below indexes both the
// bound values and the parameter names up to it. With `N` = 0, as for `clear`, no text is read,
// but the arguments are still bound and the receiver still borrowed.
template <std::size_t N>
PyResult<CompilerCall<N>> bind_compiler_call(const Signature& signature, PyObject* self, PyObject* const* args,
                                             Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<N>(signature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  CompilerCall<N> call;
  auto borrowed = borrow_catalog_compiler(self);
  if (!borrowed) return std::unexpected(std::move(borrowed.error()));
  call.receiver.emplace(std::move(*borrowed));
  for (std::size_t i = 0; i < N; ++i) {
    // The parameter's name goes along with the conversion result, so a failure can be tied to its
    // argument. Returning early destroys `call` and the borrow in it.
    auto text = argument(signature.parameters[i].name, to_text((*bound)[i]));
    if (!text) return std::unexpected(std::move(text.error()));
    call.texts[i] = *text;
  }
  return call;
}

// The member pointer is a template argument, so each property gets its own instantiation and needs
// no lookup at run time. The str is made while the borrow is still held, because the string
// belongs to the borrowed catalog.
template <const std::string catalog_runtime::CatalogRuntime::*field>
PyObject* runtime_text(PyObject* self) noexcept {
  return guarded_call([&]() -> PyResult<PyRef> {
    auto borrowed = borrow_compiled_catalog(self);
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    return new_str((*borrowed)->runtime.*field);
  });
}

}  // namespace

PyResult<PyRef> catalog_compiler_compile(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto call = bind_compiler_call<1>(kCompile, self, args, nargs, kwnames);
  if (!call) return std::unexpected(std::move(call.error()));
  // The compile runs under the compiler's own lock, which it gives back before the artifact is
  // loaded; all of it runs without the interpreter lock, so a thread that waits for the
  // compiler's lock stops no other thread.
  auto loaded = i18n_result(without_interpreter_lock([&]() -> catalog_driver::Result<CompiledCatalogState> {
    auto sealed = call->compiler().compile_sealed_artifact(call->texts[0]);
    if (!sealed) return std::unexpected(std::move(sealed.error()));
    // Both parts of the sealed artifact are moved into the loader, so `sealed` must not be read
    // afterwards. A failed compile has already returned and loads nothing.
    return load_compiled_catalog(std::move(sealed->text), std::move(sealed->result));
  }));
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  // Creating the Python object needs the interpreter lock, so it stays outside the lambda above.
  return new_compiled_catalog(std::move(*loaded));
}

PyResult<PyRef> catalog_compiler_compile_link_unit(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                   PyObject* kwnames) {
  auto call = bind_compiler_call<1>(kCompileLinkUnit, self, args, nargs, kwnames);
  if (!call) return std::unexpected(std::move(call.error()));
  // The lambda captures `call` by reference, which works because the call finishes before this
  // statement ends. `i18n_result` sits outside the unlocked part, so it handles an error with the
  // interpreter lock held.
  auto unit = i18n_result(without_interpreter_lock([&] { return call->compiler().compile_link_unit(call->texts[0]); }));
  if (!unit) return std::unexpected(std::move(unit.error()));
  return new_str(*unit);
}

PyResult<PyRef> catalog_compiler_analyze_source(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                PyObject* kwnames) {
  auto call = bind_compiler_call<2>(kAnalyzeSource, self, args, nargs, kwnames);
  if (!call) return std::unexpected(std::move(call.error()));
  // The analysis is a free function that takes only the two texts. The receiver is borrowed all
  // the same, so a `self` that cannot be borrowed fails before any analysis.
  const auto& texts = call->texts;
  auto analysis =
      i18n_result(without_interpreter_lock([&] { return catalog_source::analyze_source(texts[0], texts[1]); }));
  if (!analysis) return std::unexpected(std::move(analysis.error()));
  return new_str(*analysis);
}

PyResult<PyRef> catalog_compiler_clear(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto call = bind_compiler_call<0>(kClear, self, args, nargs, kwnames);
  if (!call) return std::unexpected(std::move(call.error()));
  // Clearing waits for a compile that holds the compiler's lock: the wait lets go of the
  // interpreter lock too.
  auto cleared = i18n_result(without_interpreter_lock([&] { return call->compiler().clear(); }));
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  return PyRef::borrow(Py_None);
}

// The unnamed `void*` is the closure slot of CPython's getter signature; the template argument
// already selects the field.
PyObject* compiled_catalog_revision(PyObject* self, void*) noexcept {
  return runtime_text<&catalog_runtime::CatalogRuntime::revision>(self);
}

PyObject* compiled_catalog_formats_revision(PyObject* self, void*) noexcept {
  return runtime_text<&catalog_runtime::CatalogRuntime::formats_revision>(self);
}

}  // namespace bindings
