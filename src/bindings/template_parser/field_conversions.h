#pragma once
// Conversions between the fields of the system's records and Python values, shared by every
// record class. Getters use `shared_to_python`, which makes new objects around the parts of a
// record they share with their owner (so a read costs the same for any size of subtree);
// `to_python` builds a new Python value from (a copy of) a value; constructors use
// `FromPython<T>::read`, which converts one argument or fails with the binder's errors (wrap
// it with `argument()` to name the parameter).
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/arguments.h"
#include "bindings/classes.h"
#include "bindings/record_object.h"
#include "tag_vocabulary/tag_rules.h"
#include "template_tree/syntax_tree.h"

namespace bindings {

// The Python class whose objects hold a record of type R (a RecordObject<R>).
template <class R>
struct PythonClass;

#define NELVO_PYTHON_CLASS(Record, accessor) \
  template <>                               \
  struct PythonClass<Record> {              \
    static TypeCell& cell() { return accessor(); } \
  };
NELVO_PYTHON_CLASS(template_tree::Token, token_cell)
NELVO_PYTHON_CLASS(template_tree::Comment, comment_cell)
NELVO_PYTHON_CLASS(template_tree::HtmlAttrKind, html_attr_kind_cell)
NELVO_PYTHON_CLASS(template_tree::FillDataField, fill_data_field_cell)
NELVO_PYTHON_CLASS(template_tree::FillDataPattern, fill_data_pattern_cell)
NELVO_PYTHON_CLASS(template_tree::HtmlAttr, html_attr_cell)
NELVO_PYTHON_CLASS(template_tree::HtmlStartTag, html_start_tag_cell)
NELVO_PYTHON_CLASS(template_tree::HtmlEndTag, html_end_tag_cell)
NELVO_PYTHON_CLASS(template_tree::Expr, expr_cell)
NELVO_PYTHON_CLASS(template_tree::Text, text_cell)
NELVO_PYTHON_CLASS(template_tree::Node, node_cell)  // either variant class
NELVO_PYTHON_CLASS(template_tree::TemplateElement, template_element_cell)  // any variant class
NELVO_PYTHON_CLASS(template_tree::StaticNamedSlot, static_named_slot_cell)
NELVO_PYTHON_CLASS(template_tree::Template, template_cell)
NELVO_PYTHON_CLASS(tag_vocabulary::TagRules, tag_rules_cell)
#undef NELVO_PYTHON_CLASS

template <class R>
concept HasPythonClass = requires { PythonClass<R>::cell(); };

// Moves `record` into a new object of the cell's class.
template <class Record>
PyResult<PyRef> new_object(TypeCell& cell, Record&& record) {
  PyTypeObject* type = cell.get_or_fault();
  if (type == nullptr) return fail_fetched();
  return new_record_object(type, std::move(record));
}

// A new object of the cell's class around `part` of a record that `owner` keeps alive.
using Owner = std::shared_ptr<const void>;
template <class Record>
PyResult<PyRef> new_shared_object(TypeCell& cell, const Owner& owner, const Record& part) {
  PyTypeObject* type = cell.get_or_fault();
  if (type == nullptr) return fail_fetched();
  return new_shared_record_object(type, std::shared_ptr<const Record>(owner, &part));
}

// Record to Python: new objects of the variant classes, defined with those classes.
PyResult<PyRef> template_to_python(template_tree::Template&& record);
PyResult<PyRef> element_to_python(template_tree::TemplateElement&& element);
PyResult<PyRef> node_to_python(template_tree::Node&& node);

PyResult<PyRef> to_python(std::string_view text);
PyResult<PyRef> to_python(const char* text) = delete;  // would pick the bool overload
PyResult<PyRef> to_python(std::uint64_t number);
PyResult<PyRef> to_python(bool flag);
PyResult<PyRef> to_python(char32_t character);
PyResult<PyRef> to_python(const template_tree::LineCol& line_col);
PyResult<PyRef> to_python(const template_tree::Template& record);
PyResult<PyRef> to_python(const template_tree::TemplateElement& element);
PyResult<PyRef> to_python(const template_tree::Node& node);

template <HasPythonClass Record>
PyResult<PyRef> to_python(const Record& record) {
  return new_object(PythonClass<Record>::cell(), Record(record));
}

template <class T>
PyResult<PyRef> to_python(const std::optional<T>& value);
template <class T>
PyResult<PyRef> to_python(const template_tree::HeapOptional<T>& value);
template <class T>
PyResult<PyRef> to_python(const std::vector<T>& items);
template <class T>
PyResult<PyRef> to_python(const std::map<std::string, T>& entries);

// A part of a record held by `owner` to Python: records become objects sharing it, lists
// become new lists of such objects, other values are converted as by to_python.
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::Template& record);
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::TemplateElement& element);
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::Node& node);

template <HasPythonClass Record>
PyResult<PyRef> shared_to_python(const Owner& owner, const Record& record) {
  return new_shared_object(PythonClass<Record>::cell(), owner, record);
}

template <class T>
requires(!HasPythonClass<T>) PyResult<PyRef> shared_to_python(const Owner&, const T& value) {
  return to_python(value);
}

template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const std::optional<T>& value);
template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::HeapOptional<T>& value);
template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const std::vector<T>& items);
template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::SharedList<T>& items);

template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const std::optional<T>& value) {
  if (!value) return PyRef::borrow(Py_None);
  return shared_to_python(owner, *value);
}

template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::HeapOptional<T>& value) {
  if (!value) return PyRef::borrow(Py_None);
  return shared_to_python(owner, *value);
}

// A new list, allocated once at its final length; the caller may change it freely.
template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const std::vector<T>& items) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return fail_fetched();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = shared_to_python(owner, items[i]);
    if (!item) return std::unexpected(std::move(item.error()));
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

// The items of a shared list belong to the record too: the owner keeps them alive.
template <class T>
PyResult<PyRef> shared_to_python(const Owner& owner, const template_tree::SharedList<T>& items) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return fail_fetched();
  Py_ssize_t index = 0;
  std::optional<PyError> failure;
  items.for_each([&](const T& item) {
    if (failure) return;
    auto converted = shared_to_python(owner, item);
    if (!converted) {
      failure = std::move(converted.error());
      return;
    }
    PyList_SET_ITEM(list.get(), index++, converted->release());
  });
  if (failure) return std::unexpected(std::move(*failure));
  return list;
}

template <class T>
PyResult<PyRef> to_python(const std::optional<T>& value) {
  if (!value) return PyRef::borrow(Py_None);
  return to_python(*value);
}

template <class T>
PyResult<PyRef> to_python(const template_tree::HeapOptional<T>& value) {
  if (!value) return PyRef::borrow(Py_None);
  return to_python(*value);
}

// A new list, allocated once at its final length.
template <class T>
PyResult<PyRef> to_python(const std::vector<T>& items) {
  PyRef list = PyRef::steal(PyList_New(static_cast<Py_ssize_t>(items.size())));
  if (!list) return fail_fetched();
  for (std::size_t i = 0; i < items.size(); ++i) {
    auto item = to_python(items[i]);
    if (!item) return std::unexpected(std::move(item.error()));
    PyList_SET_ITEM(list.get(), static_cast<Py_ssize_t>(i), item->release());
  }
  return list;
}

// A new dict, in the map's order.
template <class T>
PyResult<PyRef> to_python(const std::map<std::string, T>& entries) {
  PyRef dict = PyRef::steal(PyDict_New());
  if (!dict) return fail_fetched();
  for (const auto& [key, value] : entries) {
    auto python_key = to_python(key);
    if (!python_key) return std::unexpected(std::move(python_key.error()));
    auto python_value = to_python(value);
    if (!python_value) return std::unexpected(std::move(python_value.error()));
    if (PyDict_SetItem(dict.get(), python_key->get(), python_value->get()) < 0) return fail_fetched();
  }
  return dict;
}

template <class T>
struct FromPython;

template <>
struct FromPython<std::string> {
  static PyResult<std::string> read(PyObject* object) {
    auto text = to_text(object);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::string(*text);
  }
};

// A text of its own, as hand-built tokens keep.
template <>
struct FromPython<template_tree::TokenText> {
  static PyResult<template_tree::TokenText> read(PyObject* object) {
    auto text = to_text(object);
    if (!text) return std::unexpected(std::move(text.error()));
    return template_tree::TokenText(*text);
  }
};

template <>
struct FromPython<std::uint64_t> {
  static PyResult<std::uint64_t> read(PyObject* object) { return to_u64(object); }
};

template <>
struct FromPython<bool> {
  static PyResult<bool> read(PyObject* object) { return to_bool(object); }
};

template <>
struct FromPython<char32_t> {
  static PyResult<char32_t> read(PyObject* object) { return to_char(object); }
};

template <>
struct FromPython<template_tree::LineCol> {
  static PyResult<template_tree::LineCol> read(PyObject* object) {
    auto pair = to_pair(object);
    if (!pair) return std::unexpected(std::move(pair.error()));
    auto line = to_u64(pair->first);
    if (!line) return std::unexpected(std::move(line.error()));
    auto column = to_u64(pair->second);
    if (!column) return std::unexpected(std::move(column.error()));
    return template_tree::LineCol{*line, *column};
  }
};

// None gives an absent value.
template <class T>
struct FromPython<std::optional<T>> {
  static PyResult<std::optional<T>> read(PyObject* object) {
    if (object == Py_None) return std::optional<T>();
    auto value = FromPython<T>::read(object);
    if (!value) return std::unexpected(std::move(value.error()));
    return std::optional<T>(std::move(*value));
  }
};

template <class T>
struct FromPython<template_tree::HeapOptional<T>> {
  static PyResult<template_tree::HeapOptional<T>> read(PyObject* object) {
    if (object == Py_None) return template_tree::HeapOptional<T>();
    auto value = FromPython<T>::read(object);
    if (!value) return std::unexpected(std::move(value.error()));
    return template_tree::HeapOptional<T>(std::move(*value));
  }
};

// By the sequence rule; the items are read in iteration order.
template <class T>
struct FromPython<std::vector<T>> {
  static PyResult<std::vector<T>> read(PyObject* object) {
    // A hint from __len__ is not trusted with more than a modest reservation.
    static constexpr std::size_t kMostReserved = 1 << 16;
    std::vector<T> items;
    auto walked = for_each_item(
        object,
        [&items](PyObject* item) -> PyResult<void> {
          auto value = FromPython<T>::read(item);
          if (!value) return std::unexpected(std::move(value.error()));
          items.push_back(std::move(*value));
          return {};
        },
        [&items](std::size_t length) { items.reserve(std::min(length, kMostReserved)); });
    if (!walked) return std::unexpected(std::move(walked.error()));
    return items;
  }
};

template <class T>
struct FromPython<template_tree::SharedList<T>> {
  static PyResult<template_tree::SharedList<T>> read(PyObject* object) {
    auto items = FromPython<std::vector<T>>::read(object);
    if (!items) return std::unexpected(std::move(items.error()));
    return template_tree::SharedList<T>(std::move(*items));
  }
};

// A dict (or subclass) with str keys. Its items are taken first, so converting a value
// cannot pull an item out from under the walk. A later key with the same text replaces an
// earlier one.
template <class T>
struct FromPython<std::map<std::string, T>> {
  static PyResult<std::map<std::string, T>> read(PyObject* object) {
    auto dict = to_dict(object);
    if (!dict) return std::unexpected(std::move(dict.error()));
    PyRef items = PyRef::steal(PyDict_Items(*dict));
    if (!items) return fail_fetched();
    std::map<std::string, T> entries;
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
      PyObject* pair = PyList_GET_ITEM(items.get(), i);
      auto key = FromPython<std::string>::read(PyTuple_GET_ITEM(pair, 0));
      if (!key) return std::unexpected(std::move(key.error()));
      auto value = FromPython<T>::read(PyTuple_GET_ITEM(pair, 1));
      if (!value) return std::unexpected(std::move(value.error()));
      entries.insert_or_assign(std::move(*key), std::move(*value));
    }
    return entries;
  }
};

// An instance of the record's class (a subclass included): a copy of its record, taken under
// a shared borrow.
template <HasPythonClass Record>
struct FromPython<Record> {
  static PyResult<Record> read(PyObject* object) {
    auto borrowed = borrow_shared<Record>(object, PythonClass<Record>::cell());
    if (!borrowed) return std::unexpected(std::move(borrowed.error()));
    return Record(**borrowed);
  }
};

}  // namespace bindings
