#pragma once
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <utility>

#include "bindings/thread_end.h"

namespace bindings {

// An owned (strong) reference to a Python object, released when the handle goes away.
class PyRef {
 public:
  PyRef() = default;
  static PyRef steal(PyObject* object) { return PyRef(object); }
  static PyRef borrow(PyObject* object) {
    Py_XINCREF(object);
    return PyRef(object);
  }

  PyRef(const PyRef&) = delete;
  PyRef& operator=(const PyRef&) = delete;
  PyRef(PyRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  PyRef& operator=(PyRef&& other) noexcept {
    if (this != &other) let_go(std::exchange(object_, std::exchange(other.object_, nullptr)));
    return *this;
  }
  ~PyRef() { let_go(object_); }

  PyObject* get() const { return object_; }
  // Hands the reference to the caller.
  PyObject* release() { return std::exchange(object_, nullptr); }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit PyRef(PyObject* object) : object_(object) {}

  // Once the interpreter finalizes, the reference is kept: a thread that the interpreter ends
  // then (with pthread_exit, inside Python code that a call of ours runs) unwinds through our
  // frames without the interpreter lock, and the process is ending anyway. A release can run
  // Python code too (a __del__), where the thread may be ended: that unwinding stops here, as it
  // could not pass the noexcept destructors of the containers and results that hold references.
  static void let_go(PyObject* object) noexcept {
    if (object == nullptr || interpreter_finalizing()) return;
    try {
      Py_DECREF(object);
    } catch (...) {
      stay_until_exit();  // no C++ exception leaves a dealloc: this is pthread_exit's unwinding
    }
  }

  PyObject* object_ = nullptr;
};

}  // namespace bindings
