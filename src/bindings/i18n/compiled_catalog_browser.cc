/*
 * Serves two artifact methods of a compiled catalog to Python. Both run through one template that
 * binds the call, borrows the catalog, converts the arguments to text, builds the artifact with
 * the interpreter lock released and turns the result into a str. The methods differ only in their
 * signature and in the lambda that hands the runtime's data to the builder. The first failure ends
 * the call and is returned as its error.
 */
#include "bindings/i18n/compiled_catalog_browser.h"

#include <array>
#include <string_view>

#include "bindings/arguments.h"
#include "bindings/i18n/i18n_classes.h"
#include "bindings/i18n/i18n_errors.h"
#include "bindings/py_values.h"
#include "bindings/released_lock.h"
#include "browser_artifact/browser_artifact.h"

namespace bindings {
namespace {

// browser_method reads entry i for each i below N, so a table needs as many entries as the N its
// method passes: 2 here, 1 for the parser.
constexpr Parameter kBrowserParameters[] = {{"locale"}, {"request_json"}};
constexpr Parameter kParserParameters[] = {{"locale"}};
constexpr Signature kBrowserArtifact{"CompiledCatalog.browser_artifact_json", kBrowserParameters};
constexpr Signature kBrowserParserArtifact{"CompiledCatalog.browser_parser_artifact_json", kParserParameters};

// Binds the arguments, borrows the catalog, then converts every argument to text in parameter
// order, and runs `body(runtime, texts)` over the borrowed catalog without the interpreter lock.
template <std::size_t N, class Body>
PyResult<PyRef> browser_method(const Signature& signature, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                               PyObject* kwnames, Body&& body) {
  auto bound = bind<N>(signature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto catalog = borrow_compiled_catalog(self);
  if (!catalog) return std::unexpected(std::move(catalog.error()));
  // These are views, not copies: the argument objects must outlive the unlocked build, as the
  // caller's argument array does.
  std::array<std::string_view, N> texts;
  for (std::size_t i = 0; i < N; ++i) {
    auto text = argument(signature.parameters[i].name, to_text((*bound)[i]));
    if (!text) return std::unexpected(std::move(text.error()));
    texts[i] = *text;
  }
  // An artifact holds a locale's whole catalog: always worth letting other threads run.
  auto artifact = i18n_result(without_interpreter_lock([&] { return body((**catalog).runtime, texts); }));
  if (!artifact) return std::unexpected(std::move(artifact.error()));
  // The interpreter lock is held again at this point, as making a str requires.
  return new_str(*artifact);
}

}  // namespace

PyResult<PyRef> compiled_catalog_browser_artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                       PyObject* kwnames) {
  return browser_method<2>(kBrowserArtifact, self, args, nargs, kwnames, [](const auto& runtime, const auto& texts) {
    const browser_artifact::CatalogView view{runtime.revision, runtime.formats_revision, runtime.manifest,
                                             runtime.artifacts, runtime.bundles};
    // The texts follow kBrowserParameters: 0 is the locale, 1 the request.
    return browser_artifact::build_browser_artifact(view, texts[0], texts[1]);
  });
}

PyResult<PyRef> compiled_catalog_browser_parser_artifact_json(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                                                              PyObject* kwnames) {
  return browser_method<1>(kBrowserParserArtifact, self, args, nargs, kwnames,
                           [](const auto& runtime, const auto& texts) {
                             // Only the formats and their revision go in; the manifest, artifacts
                             // and bundles are not needed here.
                             return browser_artifact::build_browser_parser_artifact(
                                 runtime.formats, runtime.formats_revision, texts[0]);
                           });
}

}  // namespace bindings
