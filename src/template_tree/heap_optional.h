#pragma once
// An optional value kept on the heap, for a large field that is seldom present: the record
// holding it pays a pointer rather than the size of the value. It behaves as std::optional of
// the value: copying copies the value, `==` compares presence and then the values. Moving
// leaves the source empty.
#include <cassert>
#include <memory>
#include <optional>
#include <utility>

namespace template_tree {

template <class T>
class HeapOptional {
 public:
  HeapOptional() = default;
  HeapOptional(std::nullopt_t) {}
  HeapOptional(T value) : value_(std::make_unique<T>(std::move(value))) {}

  HeapOptional(const HeapOptional& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  HeapOptional(HeapOptional&& other) noexcept = default;
  HeapOptional& operator=(const HeapOptional& other) {
    if (this != &other) *this = HeapOptional(other);
    return *this;
  }
  HeapOptional& operator=(HeapOptional&& other) noexcept = default;

  bool has_value() const { return value_ != nullptr; }
  explicit operator bool() const { return has_value(); }

  T& operator*() {
    assert(has_value());
    return *value_;
  }
  const T& operator*() const {
    assert(has_value());
    return *value_;
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

  bool operator==(const HeapOptional& other) const {
    if (!has_value() || !other.has_value()) return has_value() == other.has_value();
    return *value_ == *other.value_;
  }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace template_tree
