#include "bindings/arguments.h"

#include <fmt/format.h>

#include <vector>

#include "bindings/python_code_room.h"
#include "unicode/utf8.h"

namespace bindings {
namespace {

std::string callable(const Signature& signature) { return std::string(signature.name) + "()"; }

// 'a', 'a' and 'b', 'a', 'b', and 'c'
std::string quoted_name_list(const std::vector<const char*>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i != 0) {
      if (names.size() > 2) text += ',';
      text += i + 1 == names.size() ? " and " : " ";
    }
    text += fmt::format("'{}'", names[i]);
  }
  return text;
}

PyError binding_error(std::string message) { return PyError::pending(ErrorType::type, std::move(message)); }

PyError missing_error(const Signature& signature, const std::vector<const char*>& names, const char* kind) {
  return binding_error(fmt::format("{} missing {} required {} {}: {}", callable(signature), names.size(), kind,
                                   names.size() == 1 ? "argument" : "arguments", quoted_name_list(names)));
}

PyError too_many_positional(const Signature& signature, std::size_t positional, std::size_t required,
                            Py_ssize_t given) {
  const char* verb = given == 1 ? "was" : "were";
  if (positional == required) {
    return binding_error(
        fmt::format("{} takes {} positional arguments but {} {} given", callable(signature), positional, given, verb));
  }
  return binding_error(fmt::format("{} takes from {} to {} positional arguments but {} {} given", callable(signature),
                                   required, positional, given, verb));
}

// Looks a keyword name up among the parameters; -1 when none has it.
Py_ssize_t find_parameter(const Signature& signature, PyObject* keyword) {
  Py_ssize_t length = 0;
  const char* text = PyUnicode_AsUTF8AndSize(keyword, &length);
  if (text == nullptr) {
    PyErr_Clear();
    return -1;
  }
  const std::string_view name(text, static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < signature.parameters.size(); ++i) {
    if (name == signature.parameters[i].name) return static_cast<Py_ssize_t>(i);
  }
  return -1;
}

// A keyword as UTF-8 for a message. A keyword may hold lone surrogates, which UTF-8 cannot
// carry: they are written as backslash escapes rather than failing the error report itself.
std::string printable_keyword(PyObject* keyword) {
  PyRef bytes = PyRef::steal(PyUnicode_AsEncodedString(keyword, "utf-8", "backslashreplace"));
  if (!bytes) {
    PyErr_Clear();
    return {};
  }
  return std::string(PyBytes_AS_STRING(bytes.get()), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get())));
}

PyObject* sequence_abc = nullptr;  // collections.abc.Sequence, looked up once

PyResult<PyObject*> sequence_abc_type() {
  if (sequence_abc != nullptr) return sequence_abc;
  PyRef module = PyRef::steal(PyImport_ImportModule("collections.abc"));
  if (!module) return fail_fetched();
  PyObject* found = PyObject_GetAttrString(module.get(), "Sequence");
  if (found == nullptr) return fail_fetched();
  if (sequence_abc != nullptr) {
    Py_DECREF(found);
  } else {
    sequence_abc = found;
  }
  return sequence_abc;
}

PyResult<bool> is_sequence(PyObject* object) {
  if (PyList_Check(object) || PyTuple_Check(object)) return true;
  auto abc = sequence_abc_type();
  if (!abc) return std::unexpected(std::move(abc.error()));
  const int found = PyObject_IsInstance(object, *abc);
  if (found < 0) return fail_fetched();
  return found == 1;
}

PyResult<void> room_for_index(PyObject* object) {
  if (!index_runs_python_code(object)) return {};
  return room_for_python_code("__index__()", object);
}

// What isinstance against collections.abc.Sequence takes below its caller for a class that runs no
// Python code of its own: the standard library's abstract-class check, which walks the subclasses
// of Sequence in Python until it has cached an answer for the class, measured at 4 KiB (the
// interpreter's frames, which the sanitizer leaves alone).
constexpr std::size_t kSequenceCheckRoom = 8 * 1024;

}  // namespace

PyResult<void> bind_arguments(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                              PyObject* kwnames, std::span<PyRef> bound) {
  const auto& parameters = signature.parameters;
  std::size_t positional = 0;
  std::size_t required_positional = 0;
  for (const Parameter& parameter : parameters) {
    if (parameter.kind == ParameterKind::keyword_only) continue;
    ++positional;
    if (parameter.required) ++required_positional;
  }
  if (static_cast<std::size_t>(nargs) > positional) {
    return std::unexpected(too_many_positional(signature, positional, required_positional, nargs));
  }
  for (Py_ssize_t i = 0; i < nargs; ++i) bound[static_cast<std::size_t>(i)] = PyRef::borrow(args[i]);

  std::vector<const char*> positional_only_by_keyword;
  const Py_ssize_t keywords = kwnames == nullptr ? 0 : PyTuple_GET_SIZE(kwnames);
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* keyword = PyTuple_GET_ITEM(kwnames, k);
    const Py_ssize_t index = find_parameter(signature, keyword);
    if (index < 0) {
      return std::unexpected(binding_error(
          fmt::format("{} got an unexpected keyword argument '{}'", callable(signature), printable_keyword(keyword))));
    }
    const Parameter& parameter = parameters[static_cast<std::size_t>(index)];
    if (parameter.kind == ParameterKind::positional_only) {
      positional_only_by_keyword.push_back(parameter.name);
      continue;
    }
    if (bound[static_cast<std::size_t>(index)]) {
      return std::unexpected(
          binding_error(fmt::format("{} got multiple values for argument '{}'", callable(signature), parameter.name)));
    }
    bound[static_cast<std::size_t>(index)] = PyRef::borrow(args[nargs + k]);
  }
  if (!positional_only_by_keyword.empty()) {
    return std::unexpected(binding_error(fmt::format("{} got some positional-only arguments passed as keyword arguments: {}",
                                                     callable(signature), quoted_name_list(positional_only_by_keyword))));
  }

  std::vector<const char*> missing;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].kind != ParameterKind::keyword_only && parameters[i].required && !bound[i]) {
      missing.push_back(parameters[i].name);
    }
  }
  if (!missing.empty()) return std::unexpected(missing_error(signature, missing, "positional"));
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].kind == ParameterKind::keyword_only && parameters[i].required && !bound[i]) {
      missing.push_back(parameters[i].name);
    }
  }
  if (!missing.empty()) return std::unexpected(missing_error(signature, missing, "keyword"));
  return {};
}

std::string type_name_of(PyObject* object) {
  PyRef name = PyRef::steal(PyType_GetQualName(Py_TYPE(object)));
  const char* text = name ? PyUnicode_AsUTF8(name.get()) : nullptr;
  if (text == nullptr) {
    PyErr_Clear();
    return "<failed to extract type name>";
  }
  return text;
}

PyError cast_error(PyObject* object, std::string_view expected) {
  return PyError::pending(ErrorType::type,
                          fmt::format("'{}' object cannot be cast as '{}'", type_name_of(object), expected));
}

PyResult<std::string_view> to_text(PyObject* object) {
  if (!PyUnicode_Check(object)) return std::unexpected(cast_error(object, "str"));
  Py_ssize_t length = 0;
  const char* text = PyUnicode_AsUTF8AndSize(object, &length);
  if (text == nullptr) return fail_fetched();
  return std::string_view(text, static_cast<std::size_t>(length));
}

PyResult<PyObject*> to_dict(PyObject* object) {
  if (!PyDict_Check(object)) return std::unexpected(cast_error(object, "dict"));
  return object;
}

PyResult<bool> to_bool(PyObject* object) {
  if (PyBool_Check(object)) return object == Py_True;
  // The boolean scalars of numpy are accepted through their truth value.
  const std::string_view type_name = Py_TYPE(object)->tp_name;
  if (type_name == "numpy.bool_" || type_name == "numpy.bool") {
    if (class_runs_python_code(object)) {
      auto room = room_for_python_code("__bool__()", object);
      if (!room) return std::unexpected(std::move(room.error()));
    }
    const int truth = PyObject_IsTrue(object);
    if (truth < 0) return fail_fetched();
    return truth == 1;
  }
  return std::unexpected(cast_error(object, "bool"));
}

PyResult<char32_t> to_char(PyObject* object) {
  if (!PyUnicode_Check(object)) return std::unexpected(cast_error(object, "str"));
  // Taken as UTF-8 like every text: a lone surrogate raises the encoding error.
  if (PyUnicode_AsUTF8AndSize(object, nullptr) == nullptr) return fail_fetched();
  if (PyUnicode_GetLength(object) != 1) return fail(ErrorType::value, "expected a string of length 1");
  return static_cast<char32_t>(PyUnicode_ReadChar(object, 0));
}

PyResult<std::span<PyObject* const>> to_tuple(PyObject* object, std::size_t length) {
  if (!PyTuple_Check(object)) return std::unexpected(cast_error(object, "tuple"));
  const Py_ssize_t given = PyTuple_GET_SIZE(object);
  if (static_cast<std::size_t>(given) != length) {
    return fail(ErrorType::type, fmt::format("expected tuple of length {}, but got tuple of length {}", length, given));
  }
  return std::span<PyObject* const>(PySequence_Fast_ITEMS(object), length);
}

PyResult<std::pair<PyObject*, PyObject*>> to_pair(PyObject* object) {
  auto items = to_tuple(object, 2);
  if (!items) return std::unexpected(std::move(items.error()));
  return std::pair{(*items)[0], (*items)[1]};
}

PyResult<std::uint64_t> to_u64(PyObject* object) {
  if (auto room = room_for_index(object); !room) return std::unexpected(std::move(room.error()));
  PyRef index = PyRef::steal(PyNumber_Index(object));
  if (!index) return fail_fetched();
  const unsigned long long value = PyLong_AsUnsignedLongLong(index.get());
  if (value == static_cast<unsigned long long>(-1) && PyErr_Occurred()) return fail_fetched();
  return static_cast<std::uint64_t>(value);
}

PyResult<long long> to_i64(PyObject* object) {
  if (auto room = room_for_index(object); !room) return std::unexpected(std::move(room.error()));
  PyRef index = PyRef::steal(PyNumber_Index(object));
  if (!index) return fail_fetched();
  const long long value = PyLong_AsLongLong(index.get());
  if (value == -1 && PyErr_Occurred()) return fail_fetched();
  return value;
}

PyResult<void> for_each_item(PyObject* object, const std::function<PyResult<void>(PyObject*)>& visit,
                             const std::function<void(std::size_t)>& expect_length) {
  if (PyUnicode_Check(object)) return fail(ErrorType::type, "Can't extract `str` to a list");
  // A list or tuple is walked without Python code. A class written in Python may answer the type
  // check, the length and the iteration with its own code. Any other type leaves the type check to
  // the standard library's abstract class, with room for its Python; where it is a sequence, the
  // length and iteration of a C extension's type may call Python code too.
  const bool plain = PyList_CheckExact(object) || PyTuple_CheckExact(object);
  if (!plain) {
    auto room = class_runs_python_code(object)
                    ? room_for_python_code("the sequence methods", object)
                    : room_for_library_code("the Sequence check", kSequenceCheckRoom, object);
    if (!room) return room;
  }
  auto sequence = is_sequence(object);
  if (!sequence) return std::unexpected(std::move(sequence.error()));
  if (!*sequence) return std::unexpected(cast_error(object, "Sequence"));
  if (!plain && !class_runs_python_code(object)) {
    if (auto room = room_for_python_code("the sequence methods", object); !room) return room;
  }
  // Read as list() reads it: the iterator, then the length hint, which every caller asks for
  // whether it reserves room or not. A TypeError from __len__ passes to __length_hint__; any other
  // error (its own ValueError, an interrupt, the stack guard's refusal in a call __len__ makes) is
  // the caller's, and no item is read.
  PyRef iterator = PyRef::steal(PyObject_GetIter(object));
  if (!iterator) return fail_fetched();
  const Py_ssize_t length = PyObject_LengthHint(object, 0);
  if (length < 0) return fail_fetched();
  if (expect_length) expect_length(static_cast<std::size_t>(length));
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    auto visited = visit(item.get());
    if (!visited) return visited;
  }
  if (PyErr_Occurred()) return fail_fetched();
  return {};
}

PyResult<TextList> to_text_list(PyObject* object) {
  TextList list;
  auto walked = for_each_item(object, [&](PyObject* item) -> PyResult<void> {
    auto text = to_text(item);
    if (!text) return std::unexpected(std::move(text.error()));
    list.objects.push_back(PyRef::borrow(item));
    list.texts.push_back(*text);
    return {};
  });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return list;
}

PyResult<std::string_view> bind_text(const Signature& signature, PyObject* const* args, Py_ssize_t nargs,
                                     PyObject* kwnames) {
  auto bound = bind<1>(signature, args, nargs, kwnames);
  if (!bound) return std::unexpected(std::move(bound.error()));
  return argument(signature.parameters[0].name, to_text((*bound)[0]));
}

}  // namespace bindings
