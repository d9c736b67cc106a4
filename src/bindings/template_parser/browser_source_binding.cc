/*
 * Lets Python run the browser source analysis on a text in a named mode, and turns its findings
 * into plain tuples and lists. Arguments are converted first, the analysis runs with the
 * interpreter lock released, and the Python result is built once the lock is held again. The list
 * conversion and the stack refusal are also shared with the component source bindings.
 */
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

}  // namespace

// References name their variable by index into `free.names`, and that index must be in range. With
// names [a, b] and references (0, 2, 3) and (0, 7, 8), the result is [("a", 2, 3), ("a", 7, 8)],
// both tuples holding the same str.
PyResult<PyRef> free_reference_list(const component_analysis::FreeReferences& free) {
  std::vector<PyRef> names;
  names.reserve(free.names.size());
  for (const std::string& name : free.names) {
    auto str = new_str(name);
    if (!str) return str;
    names.push_back(std::move(*str));
  }
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(free.references.size())));
  if (!list) return fail_fetched();
  for (std::size_t i = 0; i < free.references.size(); ++i) {
    const component_analysis::FreeReference& reference = free.references[i];
    std::array<PyRef, 3> items{PyRef::borrow(names[reference.name].get()),
                               PyRef::steal(PyLong_FromUnsignedLong(reference.start)),
                               PyRef::steal(PyLong_FromUnsignedLong(reference.end))};
    // The name needs no check, as each str was checked when it was made.
    if (!items[1] || !items[2]) return fail_fetched();
    auto item = new_tuple(items);
    if (!item) return item;
    // PyList_SET_ITEM takes over the reference, hence `release()`. If a later item fails, the list
    // is dropped with its remaining slots still null, which list deallocation allows for.
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

std::unexpected<PyError> too_deep_for_stack(const component_analysis::TooDeepForStack& refusal) {
  return fail(ErrorType::recursion, refusal.message);
}

PyResult<PyRef> analyze_browser_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto bound = bind<2>(kSignature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  auto input = argument("input", to_text((*bound)[0]));
  if (!input) return std::unexpected(std::move(input.error()));
  auto mode_text = argument("mode", to_text((*bound)[1]));
  if (!mode_text) return std::unexpected(std::move(mode_text.error()));
  auto mode = component_analysis::browser_mode_named(*mode_text);
  // The mode is looked up before any analysis starts, so an unknown name costs nothing more than
  // this ValueError, which quotes it.
  if (!mode) return fail(ErrorType::value, fmt::format("unknown browser analysis mode: {}", *mode_text));

  const auto analysis =
      without_interpreter_lock([&] { return component_analysis::analyze_browser_source(*input, *mode); });
  // Only a refusal for lack of stack raises. An analysis that ends with `ok` false still returns
  // normally, with that flag as the first item of the tuple.
  if (!analysis) return too_deep_for_stack(analysis.error());
  auto references = free_reference_list(analysis->free);
  if (!references) return references;
  std::array<PyRef, 2> result{PyRef::borrow(analysis->ok ? Py_True : Py_False), std::move(*references)};
  return new_tuple(result);
}

}  // namespace bindings
