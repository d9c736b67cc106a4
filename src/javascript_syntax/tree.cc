/*
 * Numbers names through a hash table with linear probing, and finds a node's children in the
 * post-order array by stepping backwards from the parent. A name keeps its number when the table
 * grows, since only the slots are rebuilt. The child walks start at the last child and jump back
 * one whole subtree at a time, so source order costs a reversal or a full walk.
 */
#include "javascript_syntax/tree.h"

#include <algorithm>

namespace javascript_syntax {

void NameTable::reserve(std::size_t names) {
  entries_.reserve(names);
  // Slot counts stay powers of two, since `hash & mask` stands in for a modulo.
  std::size_t slots = 64;
  while (slots < names * 2) slots *= 2;
  if (slots > slots_.size()) grow(slots);
}

std::uint32_t NameTable::intern(std::string_view value, std::uint64_t hash) {
  // At most half the slots are taken, so every probe meets an empty one and ends. With 64 slots
  // and 32 names, the next call grows the table to 128.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow(std::max<std::size_t>(64, slots_.size() * 2));
  std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    std::uint32_t entry = slots_[slot];
    if (entry == 0) {
      auto name = static_cast<std::uint32_t>(entries_.size());
      entries_.push_back({value, hash});
      slots_[slot] = name + 1;
      return name;
    }
    const Entry& existing = entries_[entry - 1];
    if (existing.hash == hash && existing.value == value) return entry - 1;
  }
}

void NameTable::grow(std::size_t slots) {
  slots_.assign(slots, 0);
  std::size_t mask = slots - 1;
  for (std::uint32_t name = 0; name < entries_.size(); ++name) {
    std::size_t slot = entries_[name].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = name + 1;
  }
}

void Tree::children(std::uint32_t index, std::vector<std::uint32_t>& out) const {
  out.clear();
  for (std::uint32_t c = last_child(index); c != kNone; c = previous_sibling(index, c)) out.push_back(c);
  std::reverse(out.begin(), out.end());
}

std::uint32_t Tree::first_child(std::uint32_t index) const {
  std::uint32_t first = kNone;
  for (std::uint32_t c = last_child(index); c != kNone; c = previous_sibling(index, c)) first = c;
  return first;
}

std::uint32_t Tree::child_from_end(std::uint32_t index, std::uint32_t n) const {
  std::uint32_t c = last_child(index);
  for (; c != kNone && n > 0; --n) c = previous_sibling(index, c);
  return c;
}

std::uint32_t without_parentheses(const Tree& tree, std::uint32_t index) {
  while (index != kNone && tree[index].kind == NodeKind::parenthesized_expression) index = tree.last_child(index);
  return index;
}

}  // namespace javascript_syntax
