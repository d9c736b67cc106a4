#pragma once
// The children of a composite match node that carry meaning: all but the spacing between them
// and the template comments standing there. A view over the children, so walking it allocates
// nothing.
#include "template_grammar/grammar.h"

namespace template_parser {

using template_grammar::GrammarNode;
using template_grammar::GrammarNodes;
using template_grammar::Rule;

// Spacing and template comments are not significant; every other child is.
inline bool is_significant(const GrammarNode& child) {
  if (child.rule() == Rule::spacing || child.rule() == Rule::spacing_with_whitespace) return false;
  return !(child.rule() == Rule::template_element && child.has_children() &&
           child.children().front().rule() == Rule::template_comment);
}

class SignificantChildren {
 public:
  class iterator {
   public:
    iterator(GrammarNodes::iterator at, GrammarNodes::iterator stop) : at_(at), stop_(stop) { skip(); }
    GrammarNode operator*() const { return *at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.at_ == b.at_; }
    GrammarNodes::iterator position() const { return at_; }

   private:
    void skip() {
      while (at_ != stop_ && !is_significant(*at_)) ++at_;
    }

    GrammarNodes::iterator at_;
    GrammarNodes::iterator stop_;
  };

  explicit SignificantChildren(const GrammarNode& node)
      : first_(node.children().begin()), stop_(node.children().end()) {}

  iterator begin() const { return iterator(first_, stop_); }
  iterator end() const { return iterator(stop_, stop_); }
  bool empty() const { return begin() == end(); }
  GrammarNode front() const { return *begin(); }
  // The significant children after the first one (none when there is none).
  SignificantChildren after_first() const {
    iterator first = begin();
    if (first == end()) return *this;
    GrammarNodes::iterator next = first.position();
    return SignificantChildren(++next, stop_);
  }

 private:
  SignificantChildren(GrammarNodes::iterator first, GrammarNodes::iterator stop) : first_(first), stop_(stop) {}

  GrammarNodes::iterator first_;
  GrammarNodes::iterator stop_;
};

}  // namespace template_parser
