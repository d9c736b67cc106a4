#include "bindings/template_parser/browser_source_binding.h"

#include <fmt/format.h>

#include <array>

#include "bindings/py_values.h"
#include "bindings/released_lock.h"
#include "component_analysis/browser_source.h"

namespace bindings {
namespace {

constexpr Parameter kParameters[] = {{"input"}, {"mode"}};
constexpr Signature kSignature{"analyze_browser_source", kParameters};

PyResult<PyRef> reference_tuple(const component_analysis::FreeReference& reference) {
  std::array<PyRef, 3> items;
  auto name = new_str(reference.name);
  if (!name) return name;
  items[0] = std::move(*name);
  items[1] = PyRef::steal(PyLong_FromUnsignedLong(reference.start));
  items[2] = PyRef::steal(PyLong_FromUnsignedLong(reference.end));
  if (!items[1] || !items[2]) return fail_fetched();
  return new_tuple(items);
}

}  // namespace

PyResult<PyRef> analyze_browser_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<2>(kSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto input = argument("input", to_text((*bound)[0]));
  if (!input) return std::unexpected(std::move(input.error()));
  auto mode_text = argument("mode", to_text((*bound)[1]));
  if (!mode_text) return std::unexpected(std::move(mode_text.error()));
  auto mode = component_analysis::browser_mode_named(*mode_text);
  if (!mode) return fail(ErrorType::value, fmt::format("unknown browser analysis mode: {}", *mode_text));

  const component_analysis::BrowserAnalysis analysis =
      without_interpreter_lock([&] { return component_analysis::analyze_browser_source(*input, *mode); });
  PyRef references = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(analysis.references.size())));
  if (!references) return fail_fetched();
  for (std::size_t i = 0; i < analysis.references.size(); ++i) {
    auto item = reference_tuple(analysis.references[i]);
    if (!item) return item;
    PyList_SET_ITEM(references.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  std::array<PyRef, 2> result{PyRef::borrow(analysis.ok ? Py_True : Py_False), std::move(references)};
  return new_tuple(result);
}

}  // namespace bindings
