#pragma once
// A list that copies share: the used variables and comments of a node are, most of the time,
// exactly those of its body, and a body's are those of its one element that has any. Sharing
// them, instead of copying each into every ancestor, keeps a tree's memory in proportion to
// its text however deep it nests. The list behaves as a value: copying shares, `==` compares
// the items, and `edit()` copies the items first when another list shares them.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace nelvo_template_parser {

template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(std::vector<T> items)
      : items_(items.empty() ? nullptr : std::make_shared<std::vector<T>>(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  const std::vector<T>& items() const { return items_ ? *items_ : none(); }
  operator const std::vector<T>&() const { return items(); }

  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }
  const T* data() const { return items().data(); }
  std::size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T& operator[](std::size_t index) const { return items()[index]; }
  const T& front() const { return items().front(); }
  const T& back() const { return items().back(); }

  // The items for changing, shared with no other list.
  std::vector<T>& edit() {
    if (!items_) {
      items_ = std::make_shared<std::vector<T>>();
    } else if (items_.use_count() > 1) {
      items_ = std::make_shared<std::vector<T>>(*items_);
    }
    return *items_;
  }

  // Appends `other`'s items; an empty list takes `other`'s items shared.
  void append(const SharedList& other) {
    if (other.empty()) return;
    if (empty()) {
      items_ = other.items_;
      return;
    }
    std::vector<T>& items = edit();
    items.insert(items.end(), other.begin(), other.end());
  }
  void append(const std::vector<T>& other) {
    if (other.empty()) return;
    std::vector<T>& items = edit();
    items.insert(items.end(), other.begin(), other.end());
  }

  bool operator==(const SharedList& other) const { return items_ == other.items_ || items() == other.items(); }

 private:
  static const std::vector<T>& none() {
    static const std::vector<T> kNone;
    return kNone;
  }

  std::shared_ptr<std::vector<T>> items_;  // null when empty
};

}  // namespace nelvo_template_parser
