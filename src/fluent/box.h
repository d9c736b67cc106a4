#pragma once
#include <memory>
#include <utility>

namespace fluent {

// A heap-held value with value semantics, for the places where the syntax tree contains
// itself: copying a box copies the value, and a box is never empty except after a move. Each
// boxed type defines the destructor of its box (syntax_tree.h), which frees a subtree of any
// depth without recursing once per level.
template <class T>
class Box {
 public:
  Box(T value) : value_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : value_(std::make_unique<T>(*other.value_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;
  ~Box() {
    if (value_ != nullptr) free_value();
  }

  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return value_.get(); }
  const T* operator->() const { return value_.get(); }
  // Only a box that was moved from holds no value; it may only be assigned to or destroyed.
  bool valueless_after_move() const { return value_ == nullptr; }

 private:
  friend struct SubtreeRelease;
  // Frees the value of a box that holds one: defined for each boxed type, beside its tree.
  void free_value();

  std::unique_ptr<T> value_;
};

}  // namespace fluent
