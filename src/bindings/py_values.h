#pragma once
#include <span>
#include <string>
#include <string_view>

#include "bindings/py_error.h"

namespace bindings {

// New Python objects from C++ values. Texts must be valid UTF-8.
PyResult<PyRef> new_str(std::string_view text);

// A list of what `convert` (item -> PyResult<PyRef>) makes of each item, in order; the first
// failure is returned.
template <class Item, class Convert>
PyResult<PyRef> new_list(std::span<const Item> items, Convert&& convert) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return std::unexpected(PyError::fetch());
  for (std::size_t i = 0; i < items.size(); ++i) {
    PyResult<PyRef> item = convert(items[i]);
    if (!item) return item;
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

PyResult<PyRef> new_str_list(std::span<const std::string> texts);
// A tuple that takes over `items` (all set).
PyResult<PyRef> new_tuple(std::span<PyRef> items);

}  // namespace bindings
