#pragma once
// A value kept on the heap that behaves as the value itself: `==` compares the values and a
// copy is independent of the original. Copies share the one heap value until one of them is
// written through (copy on write), so copying a node, whatever its subtree, costs a counter
// increment. A record holds a large, or seldom present, part through it, so that the lists and
// variants the record sits in are sized by a pointer.
// Moving leaves the source without a value; such an object may only be assigned to or
// destroyed (as with the standard library's `indirect`).
#include <cassert>
#include <memory>
#include <utility>

#include "template_tree/parse_arena.h"

namespace template_tree {

template <class T>
class Indirect {
 public:
  Indirect() : value_(std::make_shared<T>()) {}
  Indirect(T value) : value_(std::make_shared<T>(std::move(value))) {}
  template <class... Args>
  explicit Indirect(std::in_place_t, Args&&... args) : value_(std::make_shared<T>(std::forward<Args>(args)...)) {}
  // The value cut from `arena`, which it keeps alive. A copy made for writing is on the heap.
  template <class... Args>
  Indirect(std::in_place_t, ParseArena& arena, Args&&... args)
      : value_(std::allocate_shared<T>(ArenaAllocator<T>(arena), std::forward<Args>(args)...)) {}

  Indirect(const Indirect& other) = default;
  Indirect(Indirect&& other) noexcept = default;
  Indirect& operator=(const Indirect& other) = default;
  Indirect& operator=(Indirect&& other) noexcept = default;

  bool valueless_after_move() const { return value_ == nullptr; }

  // Writable access: the value is first copied when another Indirect shares it.
  T& operator*() {
    assert(value_ != nullptr);
    if (value_.use_count() > 1) value_ = std::make_shared<T>(std::as_const(*value_));
    return *value_;
  }
  const T& operator*() const {
    assert(value_ != nullptr);
    return *value_;
  }
  T* operator->() { return &**this; }
  const T* operator->() const { return &**this; }

  // The value when no other Indirect shares it (it goes with this one), else null; never copies.
  T* if_sole_owner() { return value_ != nullptr && value_.use_count() == 1 ? value_.get() : nullptr; }
  // Whether both hold the very same heap value.
  bool shares_with(const Indirect& other) const { return value_ != nullptr && value_ == other.value_; }

  bool operator==(const Indirect& other) const {
    if (value_ == nullptr || other.value_ == nullptr) return value_ == other.value_;
    return value_ == other.value_ || *value_ == *other.value_;
  }

 private:
  std::shared_ptr<T> value_;
};

}  // namespace template_tree
