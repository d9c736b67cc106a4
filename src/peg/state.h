#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "peg/failure_report.h"
#include "peg/match_tree.h"
#include "peg/rule_traits.h"
#include "unicode/utf8.h"

namespace peg {

// The kinds of rule that produce nodes. Silent and silent-atomic rules are not rules at run time:
// they run their definition through `silent` or `silent_atomic`, leaving no node and no record.
//   normal:   node and records as the modes around it allow;
//   atomic:   the definition runs in atomic mode (no nodes, no records inside, unless a compound
//             rule inside switches back); the rule's own node and record follow the outer mode;
//   compound: switches to compound mode before its own node opens, so it has a node (outside
//             lookaheads) and records even inside an atomic rule.
enum class RuleKind : std::uint8_t { normal, atomic, compound };

enum class Lookahead : std::uint8_t { none, positive, negative };
enum class Atomicity : std::uint8_t { non_atomic, compound, atomic };

// The state of one recognition over one text: position, match nodes, lookahead and atomicity
// modes, and the failure records at the farthest failure position.
//
// Rules are written as functions that call `rule<Kind>(id, body)`, combining the items below with
// && (sequence inside a rule body: a failing rule restores position and nodes), || (ordered
// choice: every failing item leaves the state as it found it), `sequence` (a sequence that must
// restore by itself, inside a repetition or an option), `repeat`, `lookahead`, and the literals.
// A rule that calls itself must be written as a loop with `enter`/`leave` and an explicit stack,
// so that nesting in the text never deepens the call stack.
template <typename Rule>
class State {
 public:
  // Bookkeeping of one running rule, from `enter` to `leave`.
  struct RuleMark {
    std::size_t start;
    std::size_t node_count;
    std::size_t tail;
    std::size_t expected_count;    // list lengths when the rule started at the farthest position,
    std::size_t unexpected_count;  // otherwise 0
    Atomicity outer_atomicity;
    bool has_node;
    std::uint8_t level;  // of the chain its node joined, or 0 for a node of its own entry
  };
  struct Checkpoint {
    std::size_t position;
    std::size_t node_count;
    std::size_t tail;
  };

  // Which failures a recognition keeps: all that the failure report needs, or none. The nodes
  // of a recognition never depend on the records, so a caller can recognise without them and
  // recognise again with them only when the text is refused.
  enum class Records : bool { kept, skipped };

  // Templates store about one entry per four or five bytes (tag-dense text more); reserving one
  // per two spares the copies of growing (and the memory of both copies at once), whatever the
  // size of the text: what is reserved and never written costs address space only.
  // A text longer than MatchEntry's offsets can hold is not recognised (see fits()).
  explicit State(std::string_view text, Records records = Records::kept)
      : text_(text.size() <= MatchEntry::kMostOffset ? text : std::string_view()),
        keeps_records_(records == Records::kept),
        fits_(text.size() <= MatchEntry::kMostOffset) {
    nodes_.reserve(text_.size() / 2 + 16);
  }

  // False when the text, or the nodes it made, went past what a MatchEntry can hold: the
  // recognition then means nothing and must be refused.
  bool fits() const { return fits_; }

  std::string_view text() const { return text_; }
  std::size_t position() const { return position_; }
  // Scanning rules move the position themselves, to a character boundary within the text.
  void move_to(std::size_t position) { position_ = position; }
  bool at_end() const { return position_ >= text_.size(); }
  // The byte at `offset`, or -1 past the end.
  int byte_at(std::size_t offset) const {
    return offset < text_.size() ? static_cast<unsigned char>(text_[offset]) : -1;
  }
  int current_byte() const { return byte_at(position_); }
  Atomicity atomicity() const { return atomicity_; }
  // Whether failures are recorded; without records a failing rule leaves no trace at all.
  bool keeps_records() const { return keeps_records_; }

  // Work done so far: rule attempts plus bytes examined by scans.
  std::size_t steps() const { return steps_; }
  void add_steps(std::size_t count) { steps_ += count; }

  // ---- Items. Each one that fails leaves the position where it was.

  bool literal(std::string_view bytes) {
    if (text_.size() - position_ < bytes.size() || text_.compare(position_, bytes.size(), bytes) != 0) return false;
    position_ += bytes.size();
    return true;
  }
  bool literal(char byte) {
    if (position_ >= text_.size() || text_[position_] != byte) return false;
    ++position_;
    return true;
  }
  // As many bytes as `lower` has, equal to it once A-Z on both sides map to a-z, and ending on a
  // character boundary.
  bool literal_ascii_insensitive(std::string_view lower) {
    if (!matches_ascii_insensitive(position_, lower)) return false;
    position_ += lower.size();
    return true;
  }
  // One character.
  bool any() {
    if (position_ >= text_.size()) return false;
    position_ += character_length(position_);
    return true;
  }
  // One character whose code point passes `test`.
  template <typename Test>
  bool character_if(Test&& test) {
    if (position_ >= text_.size()) return false;
    const unicode::DecodedChar decoded = decode(position_);
    if (!test(decoded.code_point)) return false;
    position_ += decoded.length;
    return true;
  }
  bool start_of_input() const { return position_ == 0; }
  // True when the text at the position begins with `prefix`; consumes nothing.
  bool next_is(std::string_view prefix) const {
    return text_.size() - position_ >= prefix.size() &&
           std::memcmp(text_.data() + position_, prefix.data(), prefix.size()) == 0;
  }
  // True when a case-insensitive literal would match at `offset`; consumes nothing.
  bool matches_ascii_insensitive(std::size_t offset, std::string_view lower) const {
    if (offset > text_.size() || text_.size() - offset < lower.size()) return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      if (fold(text_[offset + i]) != fold(lower[i])) return false;
    }
    return unicode::is_char_boundary(text_, offset + lower.size());
  }


  // ---- Rules.

  template <RuleKind kind, typename Body>
  bool rule(Rule id, Body&& body) {
    const RuleMark mark = enter<kind>(id);
    return leave<kind>(id, mark, body());
  }

  template <RuleKind kind>
  RuleMark enter(Rule id) {
    ++steps_;
    RuleMark mark{position_, nodes_.size(), tail_, 0, 0, atomicity_, false, 0};
    if constexpr (kind == RuleKind::compound) atomicity_ = Atomicity::compound;
    if (keeps_records_ && position_ == farthest_) {
      mark.expected_count = expected_.size();
      mark.unexpected_count = unexpected_.size();
    }
    mark.has_node = lookahead_ == Lookahead::none && atomicity_ != Atomicity::atomic;
    if (mark.has_node && nodes_.size() >= MatchEntry::kMostOffset) {
      fits_ = false;
      mark.has_node = false;
    }
    if (mark.has_node) open_node(id, mark);
    if constexpr (kind == RuleKind::atomic) atomicity_ = Atomicity::atomic;
    return mark;
  }

  template <RuleKind kind>
  bool leave(Rule id, const RuleMark& mark, bool matched) {
    if constexpr (kind == RuleKind::atomic) atomicity_ = mark.outer_atomicity;
    if (matched) {
      if (lookahead_ == Lookahead::negative) record(id, mark);
      if (mark.has_node) close_node(id, mark);
    } else {
      if (lookahead_ != Lookahead::negative) record(id, mark);
      // A failing definition leaves no nodes of its own, so this only drops the rule's node.
      if (mark.level > 0) nodes_[mark.node_count - 1].rule &= (std::uint32_t{1} << (8 * mark.level)) - 1;
      restore({mark.start, mark.node_count, mark.tail});
    }
    if constexpr (kind == RuleKind::compound) atomicity_ = mark.outer_atomicity;
    return matched;
  }

  // The whole effect of running a rule whose definition fails at once, consuming nothing and
  // recording nothing: no node, and the rule's own record. For rules that can tell from the next
  // bytes that they cannot match.
  template <RuleKind kind>
  bool fail(Rule id) {
    ++steps_;
    if (!keeps_records_ || lookahead_ == Lookahead::negative || position_ < farthest_) return false;
    if (kind != RuleKind::compound && atomicity_ == Atomicity::atomic) return false;
    if (position_ > farthest_) {
      expected_.clear();
      unexpected_.clear();
      farthest_ = position_;
    }
    expected_.push_back(id);
    return false;
  }

  // The effect of a character rule matching every character from the position up to `end`, one
  // after the other, in a mode where it records nothing (no records kept, or not inside a negative
  // lookahead): its nodes, and its steps counted per byte.
  void characters(Rule id, std::size_t end) {
    const std::size_t start = position_;
    steps_ += end - start;
    position_ = end;
    if (end == start || lookahead_ != Lookahead::none || atomicity_ == Atomicity::atomic) return;
    const std::size_t index = nodes_.size();
    if (index >= MatchEntry::kMostOffset) {
      fits_ = false;
      return;
    }
    // A wrapper's one child never takes several characters, so this is never a chain.
    nodes_.emplace_back(start, static_cast<std::uint32_t>(id));
    if (extend_run(id, index, tail_)) return;
    nodes_[index].end = static_cast<MatchEntry::Offset>(end);
    nodes_[index].next = static_cast<MatchEntry::Offset>(index + 1);
    tail_ = tail(index + 1, Tail::closed);
  }

  // ---- Combinators.

  template <typename Body>
  bool sequence(Body&& body) {
    const Checkpoint before = checkpoint();
    if (body()) return true;
    restore(before);
    return false;
  }

  template <typename Body>
  bool silent(Body&& body) {
    return sequence(body);
  }

  template <typename Body>
  bool silent_atomic(Body&& body) {
    const Atomicity outer = atomicity_;
    atomicity_ = Atomicity::atomic;
    const bool matched = sequence(body);
    atomicity_ = outer;
    return matched;
  }

  // X*: runs `item` while it matches. An item that matches without consuming ends the
  // repetition, which would otherwise never end.
  template <typename Item>
  void repeat(Item&& item) {
    for (;;) {
      const std::size_t before = position_;
      if (!item() || position_ == before) return;
    }
  }

  // &X (positive) or !X: runs `body` and returns to where it started. Inside, the mode is
  // negative for !X under a positive or no lookahead and for &X under a negative one.
  template <typename Body>
  bool lookahead(bool positive, Body&& body) {
    const Lookahead outer = lookahead_;
    lookahead_ = positive == (outer != Lookahead::negative) ? Lookahead::positive : Lookahead::negative;
    const Checkpoint before = checkpoint();
    const bool matched = body();
    restore(before);
    lookahead_ = outer;
    return matched == positive;
  }

  Checkpoint checkpoint() const { return {position_, nodes_.size(), tail_}; }
  void restore(const Checkpoint& to) {
    position_ = to.position;
    nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(to.node_count), nodes_.end());
    tail_ = to.tail;
    // A run that grew after the checkpoint ended where the checkpoint stands: only a character
    // starting at its end could join it.
    if (to.node_count > 0) {
      MatchEntry& last = nodes_[to.node_count - 1];
      if (RuleTraits<Rule>::is_character_rule(static_cast<Rule>(last.rule_at(0))) && last.end > to.position) {
        last.end = static_cast<MatchEntry::Offset>(to.position);
      }
    }
  }

  // ---- Outcome.

  Recognition<Rule> take_recognition() { return Recognition<Rule>(text_, std::move(nodes_)); }

  FailureReport<Rule> take_failure() {
    FailureReport<Rule> report{farthest_, std::move(expected_), std::move(unexpected_)};
    for (std::vector<Rule>* list : {&report.expected, &report.unexpected}) {
      std::sort(list->begin(), list->end());
      list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    return report;
  }

 private:
  static char fold(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }
  std::size_t character_length(std::size_t offset) const { return peg::character_length(text_, offset); }
  unicode::DecodedChar decode(std::size_t offset) const {
    const auto byte = static_cast<unsigned char>(text_[offset]);
    return byte < 0x80 ? unicode::DecodedChar{byte, 1} : unicode::decode_at(text_, offset);
  }

  // What the last entry is, recorded with the count of entries at that time (and true only while
  // the count is still that): a leaf that closed last, whose run a character may extend, or an
  // open wrapper that waits for its child.
  enum class Tail : std::size_t { closed = 1, waiting = 2 };
  static constexpr std::size_t tail(std::size_t count, Tail kind) { return count * 4 + static_cast<std::size_t>(kind); }

  // The node of a rule that starts: an entry of its own, or the next level of the chain of a
  // wrapper that waits for its child.
  void open_node(Rule id, RuleMark& mark) {
    const std::size_t count = nodes_.size();
    if (tail_ == tail(count, Tail::waiting)) {
      MatchEntry& chain = nodes_.back();
      const std::size_t level = chain.rule < 0x100 ? 1 : chain.rule < 0x10000 ? 2 : chain.rule < 0x1000000 ? 3 : 4;
      if (level < MatchEntry::kMostLevels && chain.start == position_) {
        chain.rule |= (static_cast<std::uint32_t>(id) + 1) << (8 * level);
        mark.level = static_cast<std::uint8_t>(level);
        if (!RuleTraits<Rule>::is_wrapper(id)) tail_ = 0;
        return;
      }
    }
    nodes_.emplace_back(position_, static_cast<std::uint32_t>(id));
    tail_ = RuleTraits<Rule>::is_wrapper(id) ? tail(count + 1, Tail::waiting) : 0;
  }

  void close_node(Rule id, const RuleMark& mark) {
    const std::size_t index = mark.level > 0 ? mark.node_count - 1 : mark.node_count;
    if (RuleTraits<Rule>::is_character_rule(id) && mark.level == 0 && extend_run(id, index, mark.tail)) return;
    MatchEntry& entry = nodes_[index];
    entry.end = static_cast<MatchEntry::Offset>(position_);
    entry.next = static_cast<MatchEntry::Offset>(nodes_.size());
    // A character node is a leaf, so it is the last entry.
    tail_ = RuleTraits<Rule>::is_character_rule(id) ? tail(index + 1, Tail::closed) : 0;
  }

  // Joins the just-matched node of a character rule, the last entry at `index`, to the run of the
  // same rule that ends where it starts, when that run is its previous sibling: the leaf that had
  // closed last when the node opened (`tail_before`).
  bool extend_run(Rule id, std::size_t index, std::size_t tail_before) {
    if (tail_before != tail(index, Tail::closed)) return false;
    MatchEntry& previous = nodes_[index - 1];
    if (previous.rule != static_cast<std::uint32_t>(id) || previous.end != nodes_[index].start) return false;
    previous.end = static_cast<MatchEntry::Offset>(position_);
    nodes_.pop_back();
    tail_ = tail_before;
    return true;
  }

  // Records a rule that failed, or that matched inside a negative lookahead.
  void record(Rule id, const RuleMark& mark) {
    if (!keeps_records_ || atomicity_ == Atomicity::atomic) return;
    const std::size_t at = mark.start;
    if (at < farthest_) return;  // a rule that started before the farthest position is not recorded
    const std::size_t attempts_now = at == farthest_ ? expected_.size() + unexpected_.size() : 0;
    // Exactly one record made inside the rule at its start stands for the rule.
    if (attempts_now == mark.expected_count + mark.unexpected_count + 1) return;
    if (at == farthest_) {
      expected_.resize(std::min(expected_.size(), mark.expected_count));
      unexpected_.resize(std::min(unexpected_.size(), mark.unexpected_count));
    } else {
      expected_.clear();
      unexpected_.clear();
      farthest_ = at;
    }
    (lookahead_ == Lookahead::negative ? unexpected_ : expected_).push_back(id);
  }

  std::string_view text_;
  bool keeps_records_;
  std::size_t position_ = 0;
  NodeVector<MatchEntry> nodes_;
  Lookahead lookahead_ = Lookahead::none;
  Atomicity atomicity_ = Atomicity::non_atomic;
  std::size_t farthest_ = 0;
  std::vector<Rule> expected_;
  std::vector<Rule> unexpected_;
  std::size_t steps_ = 0;
  // The entry of the node that closed last, or npos; a run may grow only from it.
  std::size_t tail_ = 0;
  bool fits_;
};

}  // namespace peg
