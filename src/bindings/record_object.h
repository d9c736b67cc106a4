#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "bindings/arguments.h"
#include "bindings/released_lock.h"
#include "bindings/type_cell.h"

namespace bindings {

// Shared-borrow count of an object: 0 free, n > 0 readers, -1 borrowed for writing.
class BorrowCounter {
 public:
  bool try_share() {
    std::int64_t current = value_.load(std::memory_order_relaxed);
    while (current != -1) {
      if (value_.compare_exchange_weak(current, current + 1, std::memory_order_acquire)) return true;
    }
    return false;
  }
  void unshare() { value_.fetch_sub(1, std::memory_order_release); }
  std::int64_t value() const { return value_.load(); }

 private:
  std::atomic<std::int64_t> value_{0};
};

// A Python object of a system class: the object header, its record, the counter. Records are
// never changed once made, so an object may share its record, or a part of a larger record
// (a subtree of a parsed template), with other objects: the pointer keeps the whole alive.
template <class Record>
struct RecordObject {
  PyObject_HEAD
  std::shared_ptr<const Record> record;
  BorrowCounter borrow;
};

template <class Record>
RecordObject<Record>* as_record_object(PyObject* object) {
  return reinterpret_cast<RecordObject<Record>*>(object);
}

// The record of `object`, whose type the caller has checked. An object allocated past its
// class's constructor (by C code; the classes refuse a Python `__new__`) holds none: reading it
// is refused.
template <class Record>
PyResult<const Record*> record_of(PyObject* object) {
  const Record* record = as_record_object<Record>(object)->record.get();
  if (record == nullptr) {
    return fail(ErrorType::type, "'" + type_name_of(object) + "' object holds no record: it was not made by its class");
  }
  return record;
}

// A new object of `type` (which must use RecordObject<Record>'s layout) sharing `record`.
template <class Record>
PyResult<PyRef> new_shared_record_object(PyTypeObject* type, std::shared_ptr<const Record> record) {
  allocfunc allocate = type->tp_alloc != nullptr ? type->tp_alloc : PyType_GenericAlloc;
  PyRef object = PyRef::steal(allocate(type, 0));
  if (!object) return fail_fetched();
  auto* view = as_record_object<Record>(object.get());
  new (&view->record) std::shared_ptr<const Record>(std::move(record));
  new (&view->borrow) BorrowCounter();
  return object;
}

// Moves `record` into a new object of `type`.
template <class Record>
PyResult<PyRef> new_record_object(PyTypeObject* type, Record&& record) {
  using Value = std::remove_cvref_t<Record>;
  return new_shared_record_object(type, std::shared_ptr<const Value>(std::make_shared<Value>(std::move(record))));
}

// tp_dealloc of a record class.
template <class Record>
void dealloc_record_object(PyObject* object) {
  auto* view = as_record_object<Record>(object);
  PyTypeObject* type = Py_TYPE(object);
  using Shared = std::shared_ptr<const Record>;
  view->record.~Shared();
  view->borrow.~BorrowCounter();
  type->tp_free(object);
  Py_DECREF(type);  // heap types are owned by their instances
}

// tp_dealloc of a class whose record can be a large tree (a parsed template, a loaded catalog):
// when this object held the last share, the record is freed without the interpreter lock, as it
// was built without it. No other object refers to the record then, so no Python object is
// touched meanwhile.
template <class Record>
void dealloc_large_record_object(PyObject* object) {
  auto* view = as_record_object<Record>(object);
  std::shared_ptr<const Record> record = std::move(view->record);
  if (record.use_count() == 1) {
    ReleasedInterpreterLock released;
    record.reset();
  }
  dealloc_record_object<Record>(object);
}

// Read access to the record of an object, holding the object and a reader's share of its
// counter until the holder goes away.
template <class Record>
class SharedBorrow {
 public:
  SharedBorrow(PyRef object, RecordObject<Record>* view) : object_(std::move(object)), view_(view) {}
  SharedBorrow(SharedBorrow&& other) noexcept
      : object_(std::move(other.object_)), view_(std::exchange(other.view_, nullptr)) {}
  SharedBorrow& operator=(SharedBorrow&&) = delete;
  ~SharedBorrow() {
    if (view_ != nullptr) view_->borrow.unshare();
  }
  const Record& operator*() const { return *view_->record; }
  const Record* operator->() const { return view_->record.get(); }
  // The ownership of the record, for objects made around its parts.
  const std::shared_ptr<const Record>& shared() const { return view_->record; }

 private:
  PyRef object_;
  RecordObject<Record>* view_;
};

// Checks that `object` is an instance of the cell's class (subclasses included) and takes a
// shared borrow of it.
template <class Record>
PyResult<SharedBorrow<Record>> borrow_shared(PyObject* object, TypeCell& cell) {
  PyTypeObject* type = cell.get_or_fault();
  if (type == nullptr) return fail_fetched();
  if (!PyObject_TypeCheck(object, type)) return std::unexpected(cast_error(object, cell.class_name()));
  if (auto record = record_of<Record>(object); !record) return std::unexpected(std::move(record.error()));
  auto* view = as_record_object<Record>(object);
  if (!view->borrow.try_share()) return fail(ErrorType::runtime, "Already mutably borrowed");
  return SharedBorrow<Record>(PyRef::borrow(object), view);
}

}  // namespace bindings
