#pragma once
#include <span>
#include <string>
#include <string_view>

#include "nelvo_core_py/py_error.h"

namespace nelvo_py {

// New Python objects from C++ values. Texts must be valid UTF-8.
PyResult<PyRef> new_str(std::string_view text);
PyResult<PyRef> new_str_list(std::span<const std::string> texts);
// A tuple that takes over `items` (all set).
PyResult<PyRef> new_tuple(std::span<PyRef> items);

}  // namespace nelvo_py
