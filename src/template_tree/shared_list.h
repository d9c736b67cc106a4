#pragma once
// A list that copies share: the used variables and comments of a node are those of its body
// and of its tags, and a body's are those of its elements. Joining lists refers to them rather
// than copying their items, so a tree's lists take room in proportion to its text however deep
// it nests: a list is either its own items or a join of shared parts. The list behaves as a
// value: copying shares, `==` compares the items, and `edit()` first copies the items into a
// list of its own when another list shares them.
//
// Reading a join in place (`for_each`, `size`) costs nothing; reading it as one contiguous
// vector (`items`, iteration, indexing) gathers its items once, and the join keeps them for the
// next read. The count and the gathered items are atomic: threads may read one tree at once.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

namespace template_tree {

template <class T>
class SharedList {
 public:
  SharedList() = default;
  SharedList(std::vector<T> items) : block_(items.empty() ? nullptr : new Block(std::move(items))) {}
  SharedList(std::initializer_list<T> items) : SharedList(std::vector<T>(items)) {}

  SharedList(const SharedList& other) noexcept : block_(other.block_) { retain(block_); }
  SharedList(SharedList&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedList& operator=(const SharedList& other) noexcept {
    retain(other.block_);
    release(std::exchange(block_, other.block_));
    return *this;
  }
  SharedList& operator=(SharedList&& other) noexcept {
    if (this != &other) release(std::exchange(block_, std::exchange(other.block_, nullptr)));
    return *this;
  }
  ~SharedList() { release(block_); }

  std::size_t size() const {
    if (block_ == nullptr) return 0;
    return block_->parts.empty() ? block_->items.size() : block_->size;
  }
  bool empty() const { return size() == 0; }

  // Calls `visit(item)` for each item in order, without gathering a join's items.
  template <class Visit>
  void for_each(Visit&& visit) const {
    if (block_ == nullptr) return;
    if (block_->parts.empty()) {
      for (const T& item : block_->items) visit(item);
      return;
    }
    // A join nests as deep as the tree it comes from: walk it with a stack of its own.
    std::vector<std::pair<const Block*, std::size_t>> pending{{block_, 0}};
    while (!pending.empty()) {
      auto& [join, next] = pending.back();
      if (next == join->parts.size()) {
        pending.pop_back();
        continue;
      }
      const Block* part = join->parts[next++].block_;
      if (part->parts.empty()) {
        for (const T& item : part->items) visit(item);
      } else {
        pending.emplace_back(part, 0);
      }
    }
  }

  // Calls `visit(list)` for this list and for every part below it, each after the parts it
  // joins, passing over what `known(list)` says is done; `visit` must make its list known. For
  // facts about a join made from its parts' facts, found once per part.
  template <class Known, class Visit>
  void visit_parts_first(Known&& known, Visit&& visit) const {
    // A join nests as deep as the tree it comes from: the walk keeps a stack of its own.
    std::vector<const SharedList*> pending{this};
    while (!pending.empty()) {
      const SharedList& list = *pending.back();
      if (known(list)) {
        pending.pop_back();
        continue;
      }
      const std::size_t waiting = pending.size();
      for (const SharedList& part : list.parts()) {
        if (!known(part)) pending.push_back(&part);
      }
      if (pending.size() != waiting) continue;
      pending.pop_back();
      visit(list);
    }
  }

  // The storage of the items, which the copies of a list share: lists of one identity hold the
  // same items, so a reader may remember what it found in a shared part by its identity.
  const void* identity() const { return block_; }
  // A join's parts in order, none of them empty; a list of its own items has none.
  std::span<const SharedList> parts() const {
    if (block_ == nullptr) return {};
    return block_->parts;
  }
  // The items of a list of its own; none for a join, whose items are in its parts.
  std::span<const T> own_items() const {
    if (block_ == nullptr || !block_->parts.empty()) return {};
    return block_->items;
  }

  // The items as one vector; a join gathers them at the first call.
  const std::vector<T>& items() const {
    if (block_ == nullptr) return none();
    if (block_->parts.empty()) return block_->items;
    if (const std::vector<T>* gathered = block_->gathered.load(std::memory_order_acquire)) return *gathered;
    auto* made = new std::vector<T>(collect());
    const std::vector<T>* expected = nullptr;
    if (!block_->gathered.compare_exchange_strong(expected, made, std::memory_order_acq_rel)) {
      delete made;  // another thread gathered them first
      return *expected;
    }
    return *made;
  }
  operator const std::vector<T>&() const { return items(); }

  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }
  const T* data() const { return items().data(); }
  const T& operator[](std::size_t index) const { return items()[index]; }
  const T& front() const { return items().front(); }
  const T& back() const { return items().back(); }

  // The items for changing, in a list shared with no other.
  std::vector<T>& edit() {
    if (block_ == nullptr) {
      block_ = new Block(std::vector<T>());
    } else if (!sole() || !block_->parts.empty()) {
      *this = SharedList(collect(), Own{});
    }
    return block_->items;
  }

  // Appends `other`'s items. A short list is copied; a longer one becomes a part shared with
  // `other`, so that joining every body into its parent copies each item a bounded number of
  // times.
  void append(const SharedList& other) {
    if (other.empty()) return;
    if (empty()) {
      *this = other;
      return;
    }
    if (other.block_->parts.empty() && other.size() <= kMostCopied) {
      append_items(other.block_->items);
      return;
    }
    join(other);
  }
  void append(const std::vector<T>& other) {
    if (!other.empty()) append_items(other);
  }

  // The list without the items `drop` picks. Parts holding none of them stay shared, so taking
  // a few items out of a long join takes room only for the parts that held them.
  template <class Drop>
  SharedList without(Drop&& drop) const {
    return without(drop, [](const SharedList&) { return true; });
  }
  // The same, passing over unread every part for which `may_hold(part)` is false: it is kept.
  template <class Drop, class MayHold>
  SharedList without(Drop&& drop, MayHold&& may_hold) const {
    if (!may_hold(*this)) return *this;
    if (block_ == nullptr || block_->parts.empty()) return without_own(drop);
    // A join nests as deep as the tree it comes from: walk it with a stack of its own.
    struct Pending {
      const SharedList* list;
      std::size_t next = 0;
      std::vector<SharedList> kept;  // what is left of the parts walked so far
      bool changed = false;
    };
    std::vector<Pending> pending;
    pending.push_back(Pending{this});
    while (true) {
      Pending& join = pending.back();
      if (join.next < join.list->block_->parts.size()) {
        const SharedList& part = join.list->block_->parts[join.next++];
        if (!may_hold(part)) {
          join.kept.push_back(part);
          continue;
        }
        if (!part.block_->parts.empty()) {
          pending.push_back(Pending{&part});
          continue;
        }
        SharedList left = part.without_own(drop);
        join.changed = join.changed || left.block_ != part.block_;
        if (!left.empty()) join.kept.push_back(std::move(left));
        continue;
      }
      SharedList left = join.changed ? joined(std::move(join.kept)) : *join.list;
      const Block* before = join.list->block_;
      pending.pop_back();
      if (pending.empty()) return left;
      Pending& parent = pending.back();
      parent.changed = parent.changed || left.block_ != before;
      if (!left.empty()) parent.kept.push_back(std::move(left));
    }
  }

  bool operator==(const SharedList& other) const {
    if (block_ == other.block_) return true;
    if (size() != other.size()) return false;
    if (size() == 0) return true;
    if (block_->parts.empty() && other.block_->parts.empty()) return block_->items == other.block_->items;
    const std::vector<const T*> mine = pointers();
    const std::vector<const T*> theirs = other.pointers();
    for (std::size_t i = 0; i < mine.size(); ++i) {
      if (!(*mine[i] == *theirs[i])) return false;
    }
    return true;
  }

 private:
  // Lists of at most this many items are copied into the list they are appended to.
  static constexpr std::size_t kMostCopied = 8;

  struct Own {};

  struct Block {
    explicit Block(std::vector<T> own) : items(std::move(own)) {}
    explicit Block(std::vector<SharedList> joined) : parts(std::move(joined)) {
      for (const SharedList& part : parts) size += part.size();
    }
    ~Block() { delete gathered.load(std::memory_order_relaxed); }

    std::atomic<std::size_t> refs{1};
    std::size_t size = 0;           // a join's items in all
    std::vector<T> items;           // a list of its own items
    std::vector<SharedList> parts;  // a join: its parts, none of them empty
    std::atomic<const std::vector<T>*> gathered{nullptr};  // a join's items, once read whole
  };

  // A list of its own holding `items`, even none.
  SharedList(std::vector<T> items, Own) : block_(new Block(std::move(items))) {}

  static const std::vector<T>& none() {
    static const std::vector<T>& kNone = *new std::vector<T>;  // never destroyed, as threads may read it at exit
    return kNone;
  }

  static void retain(Block* block) {
    if (block != nullptr) block->refs.fetch_add(1, std::memory_order_relaxed);
  }
  // Frees the blocks no list refers to any more; parts are freed with a stack, not recursion.
  static void release(Block* block) {
    if (block == nullptr || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (block->parts.empty()) {
      delete block;
      return;
    }
    std::vector<Block*> pending{block};
    while (!pending.empty()) {
      Block* freed = pending.back();
      pending.pop_back();
      for (SharedList& part : freed->parts) {
        Block* inner = std::exchange(part.block_, nullptr);
        if (inner->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
        if (inner->parts.empty()) {
          delete inner;
        } else {
          pending.push_back(inner);
        }
      }
      delete freed;
    }
  }

  // `without` for a list of its own items: itself when nothing is dropped.
  template <class Drop>
  SharedList without_own(Drop& drop) const {
    if (block_ == nullptr) return {};
    const std::vector<T>& items = block_->items;
    auto first = std::find_if(items.begin(), items.end(), drop);
    if (first == items.end()) return *this;
    std::vector<T> kept(items.begin(), first);
    for (auto item = std::next(first); item != items.end(); ++item) {
      if (!drop(*item)) kept.push_back(*item);
    }
    return SharedList(std::move(kept));
  }

  // The join of `parts`, none of them empty.
  static SharedList joined(std::vector<SharedList> parts) {
    if (parts.size() <= 1) return parts.empty() ? SharedList() : std::move(parts.front());
    SharedList list;
    list.block_ = new Block(std::move(parts));
    return list;
  }

  std::vector<T> collect() const {
    std::vector<T> items;
    items.reserve(size());
    for_each([&items](const T& item) { items.push_back(item); });
    return items;
  }
  std::vector<const T*> pointers() const {
    std::vector<const T*> items;
    items.reserve(size());
    for_each([&items](const T& item) { items.push_back(&item); });
    return items;
  }
  bool sole() const { return block_ != nullptr && block_->refs.load(std::memory_order_acquire) == 1; }
  bool sole_join() const { return sole() && !block_->parts.empty(); }

  void append_items(const std::vector<T>& items) {
    if (sole() && block_->parts.empty()) {
      block_->items.insert(block_->items.end(), items.begin(), items.end());
      return;
    }
    if (sole_join()) {
      SharedList& last = block_->parts.back();
      if (last.sole() && last.block_->parts.empty()) {
        // The join's last part is its own: grow it.
        last.block_->items.insert(last.block_->items.end(), items.begin(), items.end());
        block_->size += items.size();
        delete block_->gathered.exchange(nullptr, std::memory_order_acq_rel);
        return;
      }
    } else if (size() <= kMostCopied) {
      std::vector<T>& own = edit();
      own.insert(own.end(), items.begin(), items.end());
      return;
    }
    join(SharedList(items));
  }

  void join(SharedList part) {
    if (sole_join()) {
      block_->size += part.size();
      block_->parts.push_back(std::move(part));
      delete block_->gathered.exchange(nullptr, std::memory_order_acq_rel);
      return;
    }
    std::vector<SharedList> parts;
    parts.reserve(2);
    parts.push_back(std::move(*this));
    parts.push_back(std::move(part));
    block_ = new Block(std::move(parts));
  }

  Block* block_ = nullptr;  // null when empty
};

}  // namespace template_tree
