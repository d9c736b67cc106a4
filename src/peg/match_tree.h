#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "peg/node_allocator.h"
#include "peg/rule_traits.h"
#include "unicode/utf8.h"

namespace peg {

// Bytes of the character at `offset`, as `State` steps over it.
inline std::size_t character_length(std::string_view text, std::size_t offset) {
  return static_cast<unsigned char>(text[offset]) < 0x80 ? 1 : unicode::decode_at(text, offset).length;
}

// One match node as stored: nodes sit in one vector in the order in which they were opened, so a
// node's descendants follow it directly and `next` is the index just past the last of them.
// Offsets and indexes take 32 bits, so a node fills 16 bytes: a recognition writes a node for
// every few bytes of text, and their memory is most of what it touches. Texts and node lists
// are kept below these bounds (see State).
//
// Two kinds of entry hold more than one node (see RuleTraits): a run holds sibling nodes of a
// character rule, one per character of its range; a chain holds a wrapper's node and its only
// child, down to four levels: byte 0 of `rule` is the outermost rule, and byte i the rule at
// level i plus one (0 below the innermost level).
struct MatchEntry {
  using Offset = std::uint32_t;
  static constexpr std::size_t kMostOffset = 0xFFFFFFFFu;
  static constexpr std::size_t kMostLevels = 4;

  MatchEntry() = default;
  MatchEntry(std::size_t start_at, std::uint32_t rule_id)
      : start(static_cast<Offset>(start_at)), end(static_cast<Offset>(start_at)), next(0), rule(rule_id) {}

  // The rule at `level` of a chain (0 for an entry of one node).
  std::uint32_t rule_at(std::size_t level) const {
    return level == 0 ? rule & 0xFF : (rule >> (8 * level) & 0xFF) - 1;
  }
  // Whether the chain goes on below `level`.
  bool has_level_below(std::size_t level) const { return level + 1 < kMostLevels && (rule >> (8 * (level + 1))) != 0; }

  Offset start;
  Offset end;
  Offset next;
  std::uint32_t rule;
};

template <typename Rule>
class NodeList;

// Where a node is stored: its entry, the level of a chain, the offset of a character in a run.
struct NodePlace {
  std::uint32_t index = 0;
  std::uint32_t offset = 0;
  std::uint32_t level = 0;
  friend bool operator==(const NodePlace&, const NodePlace&) = default;
};

// A view of one match node: which rule matched which byte range, and its children in text order.
// Valid while the recognition it comes from is alive (moving the recognition keeps it valid).
template <typename Rule>
class MatchNode {
 public:
  MatchNode(const MatchEntry* entries, std::string_view input, std::size_t index)
      : MatchNode(entries, input, NodePlace{static_cast<std::uint32_t>(index), 0, 0}) {}
  MatchNode(const MatchEntry* entries, std::string_view input, NodePlace place)
      : entries_(entries), input_(input), place_(place) {}

  Rule rule() const { return static_cast<Rule>(entry().rule_at(place_.level)); }
  std::size_t start() const { return entry().start + place_.offset; }
  std::size_t end() const {
    if (RuleTraits<Rule>::is_character_rule(rule())) return start() + character_length(input_, start());
    return entry().end;
  }
  std::string_view text() const { return input_.substr(start(), end() - start()); }
  // The whole text that was recognised; offsets are into it.
  std::string_view input() const { return input_; }
  bool has_children() const { return entry().has_level_below(place_.level) || entry().next > place_.index + 1; }
  NodeList<Rule> children() const {
    if (entry().has_level_below(place_.level)) {
      return NodeList<Rule>(entries_, input_, NodePlace{place_.index, 0, place_.level + 1}, entry().next);
    }
    return NodeList<Rule>(entries_, input_, place_.index + 1, entry().next);
  }
  // Position of the node's entry in the recognition's storage (pre-order); the nodes of a run or
  // a chain share their entry.
  std::size_t index() const { return place_.index; }

 private:
  const MatchEntry& entry() const { return entries_[place_.index]; }

  const MatchEntry* entries_;
  std::string_view input_;
  NodePlace place_;
};

// Sibling nodes in text order: the children of a node, or the top-level nodes of a recognition.
template <typename Rule>
class NodeList {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = MatchNode<Rule>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = MatchNode<Rule>;

    iterator() = default;
    iterator(const MatchEntry* entries, std::string_view input, NodePlace place)
        : entries_(entries), input_(input), place_(place) {}
    MatchNode<Rule> operator*() const { return MatchNode<Rule>(entries_, input_, place_); }
    iterator& operator++() {
      const MatchEntry& entry = entries_[place_.index];
      if (RuleTraits<Rule>::is_character_rule(static_cast<Rule>(entry.rule_at(place_.level)))) {
        place_.offset += static_cast<std::uint32_t>(character_length(input_, entry.start + place_.offset));
        if (entry.start + place_.offset < entry.end) return *this;
      }
      place_ = NodePlace{entry.next, 0, 0};
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.place_ == b.place_; }

   private:
    const MatchEntry* entries_ = nullptr;
    std::string_view input_;
    NodePlace place_;
  };

  NodeList(const MatchEntry* entries, std::string_view input, std::size_t first, std::size_t stop)
      : NodeList(entries, input, NodePlace{static_cast<std::uint32_t>(first), 0, 0}, stop) {}
  NodeList(const MatchEntry* entries, std::string_view input, NodePlace first, std::size_t stop)
      : entries_(entries), input_(input), first_(first), stop_(static_cast<std::uint32_t>(stop)) {}

  iterator begin() const { return iterator(entries_, input_, first_); }
  iterator end() const { return iterator(entries_, input_, NodePlace{stop_, 0, 0}); }
  bool empty() const { return first_.index >= stop_; }
  // Counts by walking the siblings.
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
  MatchNode<Rule> front() const { return *begin(); }

 private:
  const MatchEntry* entries_;
  std::string_view input_;
  NodePlace first_;
  std::uint32_t stop_;
};

// A successful recognition: the match nodes over the text (borrowed: the caller keeps the text
// alive as long as the recognition). Positions are placed by the caller's own line index, only
// where it needs them.
template <typename Rule>
class Recognition {
 public:
  Recognition(std::string_view text, NodeVector<MatchEntry> entries)
      : text_(text), entries_(std::move(entries)) {}

  std::string_view text() const { return text_; }
  NodeList<Rule> top_level() const { return NodeList<Rule>(entries_.data(), text_, 0, entries_.size()); }
  std::span<const MatchEntry> entries() const { return entries_; }

 private:
  std::string_view text_;
  NodeVector<MatchEntry> entries_;
};

}  // namespace peg
