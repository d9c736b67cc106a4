/*
 * Exposes the component JavaScript analysis to Python through two functions that share one
 * analysis step. That step binds the text, runs the analysis with the interpreter lock released
 * and hands back C++ facts. Each function then converts the facts it returns into tuples and
 * lists, passing on the first Python error it meets.
 */
#include "bindings/template_parser/component_source_bindings.h"

#include <array>
#include <vector>

#include "bindings/py_values.h"
#include "bindings/released_lock.h"
#include "bindings/template_parser/browser_source_binding.h"
#include "component_analysis/component_source.h"

namespace bindings {
namespace {

constexpr Parameter kParameters[] = {{"input"}};
// The two signatures share one parameter table and differ in the function name, so that binding
// errors can name the function that was called.
constexpr Signature kSourceSignature{"analyze_component_source", kParameters};
constexpr Signature kWritesSignature{"analyze_component_scope_writes", kParameters};

// The caller passes its own signature for that reason. A stack refusal becomes RecursionError
// here, so the callers only have to forward the error.
PyResult<component_analysis::ComponentSourceFacts> analyze(const Signature& signature, PyObject* const* args,
                                                           Py_ssize_t nargs, PyObject* kwnames) {
  auto input = bind_text(signature, args, nargs, kwnames);
  if (!input) return std::unexpected(std::move(input.error()));
  auto facts = without_interpreter_lock([&] { return component_analysis::analyze_component_js(*input); });
  if (!facts) return too_deep_for_stack(facts.error());
  return std::move(*facts);
}

PyResult<PyRef> new_int(std::uint32_t value) {
  PyRef number = PyRef::steal(PyLong_FromUnsignedLong(value));
  if (!number) return fail_fetched();
  return number;
}

// A cooked key may hold a lone surrogate, carried as WTF-8: it becomes that surrogate in the str.
PyResult<PyRef> new_wtf8_str(std::string_view text) {
  // With "surrogatepass" the bytes ED A0 80 decode to the single code point U+D800. Strict UTF-8
  // decoding would raise UnicodeDecodeError on them.
  PyRef str = PyRef::steal(PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogatepass"));
  if (!str) return fail_fetched();
  return str;
}

// A tuple of a name and offsets.
PyResult<PyRef> named_tuple(PyResult<PyRef> name, std::initializer_list<std::uint32_t> offsets, PyRef extra = {}) {
  if (!name) return name;
  std::vector<PyRef> items;
  items.push_back(std::move(*name));
  for (std::uint32_t offset : offsets) {
    auto number = new_int(offset);
    if (!number) return number;
    items.push_back(std::move(*number));
  }
  if (extra) items.push_back(std::move(extra));
  return new_tuple(items);
}

// Converts each item in order into a list allocated at its final length. `convert` must return a
// PyResult<PyRef>; its first error ends the walk and drops the partly filled list.
template <class Item, class Convert>
PyResult<PyRef> list_of(const std::vector<Item>& items, Convert convert) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return fail_fetched();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = convert(items[i]);
    if (!item) return item;
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

PyResult<PyRef> scope_writes_list(const std::vector<component_analysis::ScopeWrite>& writes) {
  return list_of(writes, [](const component_analysis::ScopeWrite& write) {
    return named_tuple(new_wtf8_str(write.name), {write.key_start, write.key_end, write.value_start, write.value_end});
  });
}

}  // namespace

PyResult<PyRef> analyze_component_source(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto facts = analyze(kSourceSignature, args, nargs, kwnames);
  if (!facts) return std::unexpected(std::move(facts.error()));
  auto free_references = free_reference_list(facts->free_references);
  if (!free_references) return free_references;
  // Each parameter becomes (key, local, start, end, references), where references is a list of
  // (start, end) pairs. The references are converted first but placed last in the tuple.
  auto parameters = list_of(facts->init_parameters, [](const component_analysis::InitParameter& parameter) -> PyResult<PyRef> {
    auto references = list_of(parameter.references, [](const std::pair<std::uint32_t, std::uint32_t>& span) -> PyResult<PyRef> {
      auto start = new_int(span.first);
      if (!start) return start;
      auto end = new_int(span.second);
      if (!end) return end;
      std::array<PyRef, 2> pair{std::move(*start), std::move(*end)};
      return new_tuple(pair);
    });
    if (!references) return references;
    // The key goes through the surrogate-tolerant decoder, like the names of scope writes, while
    // the local name uses the ordinary one.
    auto key = new_wtf8_str(parameter.key);
    if (!key) return key;
    auto local = new_str(parameter.local);
    if (!local) return local;
    auto start = new_int(parameter.start);
    if (!start) return start;
    auto end = new_int(parameter.end);
    if (!end) return end;
    std::array<PyRef, 5> items{std::move(*key), std::move(*local), std::move(*start), std::move(*end), std::move(*references)};
    return new_tuple(items);
  });
  if (!parameters) return parameters;
  auto writes = scope_writes_list(facts->scope_writes);
  if (!writes) return writes;
  // `ok` is passed on as data, not turned into an exception, so the three lists are returned
  // whichever value it has.
  std::array<PyRef, 4> result{PyRef::borrow(facts->ok ? Py_True : Py_False), std::move(*free_references),
                              std::move(*parameters), std::move(*writes)};
  return new_tuple(result);
}

// Runs the same full analysis as `analyze_component_source` and converts only the writes. The `ok`
// flag is not part of this result, so a caller that needs it has to use the other function.
PyResult<PyRef> analyze_component_scope_writes(PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  auto facts = analyze(kWritesSignature, args, nargs, kwnames);
  if (!facts) return std::unexpected(std::move(facts.error()));
  return scope_writes_list(facts->scope_writes);
}

}  // namespace bindings
