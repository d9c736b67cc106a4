#pragma once
// A value kept on the heap that behaves as the value itself: copying copies the value, `==`
// compares the values, destroying frees it. A record holds a large, or seldom present, part
// through it, so that the lists and variants the record sits in are sized by a pointer.
// Moving leaves the source without a value; such an object may only be assigned to or
// destroyed (as with the standard library's `indirect`).
#include <cassert>
#include <memory>
#include <utility>

namespace nelvo_template_parser {

template <class T>
class Indirect {
 public:
  Indirect() : value_(std::make_unique<T>()) {}
  Indirect(T value) : value_(std::make_unique<T>(std::move(value))) {}
  template <class... Args>
  explicit Indirect(std::in_place_t, Args&&... args) : value_(std::make_unique<T>(std::forward<Args>(args)...)) {}

  Indirect(const Indirect& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  Indirect(Indirect&& other) noexcept = default;
  Indirect& operator=(const Indirect& other) {
    if (this == &other) return *this;
    if (value_ && other.value_) {
      *value_ = *other.value_;
    } else {
      *this = Indirect(other);
    }
    return *this;
  }
  Indirect& operator=(Indirect&& other) noexcept = default;

  bool valueless_after_move() const { return value_ == nullptr; }

  T& operator*() {
    assert(value_ != nullptr);
    return *value_;
  }
  const T& operator*() const {
    assert(value_ != nullptr);
    return *value_;
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

  bool operator==(const Indirect& other) const {
    if (value_ == nullptr || other.value_ == nullptr) return value_ == other.value_;
    return *value_ == *other.value_;
  }

 private:
  std::unique_ptr<T> value_;
};

}  // namespace nelvo_template_parser
