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
// are kept below these bounds (see State). The nodes of a character rule that follow each other
// as siblings share one entry over all their characters (see RuleTraits).
struct MatchEntry {
  using Offset = std::uint32_t;
  static constexpr std::size_t kMostOffset = 0xFFFFFFFFu;

  MatchEntry() = default;
  MatchEntry(std::size_t start_at, std::uint32_t rule_id)
      : start(static_cast<Offset>(start_at)), end(static_cast<Offset>(start_at)), next(0), rule(rule_id) {}

  Offset start;
  Offset end;
  Offset next;
  std::uint32_t rule;
};

template <typename Rule>
class NodeList;

// A view of one match node: which rule matched which byte range, and its children in text order.
// Valid while the recognition it comes from is alive (moving the recognition keeps it valid).
template <typename Rule>
class MatchNode {
 public:
  // The node stored at `index`; for a run of a character rule, its character `offset` bytes in.
  MatchNode(const MatchEntry* entries, std::string_view input, std::size_t index, std::uint32_t offset = 0)
      : entries_(entries), input_(input), index_(static_cast<std::uint32_t>(index)), offset_(offset) {}

  Rule rule() const { return static_cast<Rule>(entry().rule); }
  std::size_t start() const { return entry().start + offset_; }
  std::size_t end() const {
    if (RuleTraits<Rule>::is_character_rule(rule())) return start() + character_length(input_, start());
    return entry().end;
  }
  std::string_view text() const { return input_.substr(start(), end() - start()); }
  // The whole text that was recognised; offsets are into it.
  std::string_view input() const { return input_; }
  bool has_children() const { return entry().next > index_ + 1; }
  NodeList<Rule> children() const { return NodeList<Rule>(entries_, input_, index_ + 1, entry().next); }
  // Position of the node's entry in the recognition's storage (pre-order); the characters of a
  // run share their entry.
  std::size_t index() const { return index_; }

 private:
  const MatchEntry& entry() const { return entries_[index_]; }

  const MatchEntry* entries_;
  std::string_view input_;
  std::uint32_t index_;
  std::uint32_t offset_;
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
    iterator(const MatchEntry* entries, std::string_view input, std::size_t index)
        : entries_(entries), input_(input), index_(static_cast<std::uint32_t>(index)) {}
    MatchNode<Rule> operator*() const { return MatchNode<Rule>(entries_, input_, index_, offset_); }
    iterator& operator++() {
      const MatchEntry& entry = entries_[index_];
      if (RuleTraits<Rule>::is_character_rule(static_cast<Rule>(entry.rule))) {
        offset_ += static_cast<std::uint32_t>(character_length(input_, entry.start + offset_));
        if (entry.start + offset_ < entry.end) return *this;
      }
      index_ = entry.next;
      offset_ = 0;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      return a.index_ == b.index_ && a.offset_ == b.offset_;
    }

   private:
    const MatchEntry* entries_ = nullptr;
    std::string_view input_;
    std::uint32_t index_ = 0;
    std::uint32_t offset_ = 0;  // within a run of a character rule, where the current character starts
  };

  NodeList(const MatchEntry* entries, std::string_view input, std::size_t first, std::size_t stop)
      : entries_(entries), input_(input), first_(first), stop_(stop) {}

  iterator begin() const { return iterator(entries_, input_, first_); }
  iterator end() const { return iterator(entries_, input_, stop_); }
  bool empty() const { return first_ >= stop_; }
  // Counts by walking the siblings.
  std::size_t size() const { return static_cast<std::size_t>(std::distance(begin(), end())); }
  MatchNode<Rule> front() const { return *begin(); }

 private:
  const MatchEntry* entries_;
  std::string_view input_;
  std::size_t first_;
  std::size_t stop_;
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
