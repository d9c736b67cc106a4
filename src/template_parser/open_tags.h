#pragma once
// The tags open at a point of the walk over a template, and the lists the elements met there
// go to.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "template_tree/syntax_tree.h"

namespace template_parser {

using template_tree::HtmlStartTag;
using template_tree::StaticNamedSlot;
using template_tree::Template;
using template_tree::TemplateElement;
using template_tree::Token;

// Everything gathered between a start tag and its end tag. The body's elements wait in
// `OpenTags` until the end tag; `body` holds its other lists meanwhile.
struct OpenTagFrame {
  HtmlStartTag start_tag;
  Template body;
  std::vector<Token> introduced_variables;
  std::vector<StaticNamedSlot> pending_slots;  // from the templates nested in its attribute values
  bool holds_fill = false;                     // some element of the body is an `<n-fill>`
  std::size_t first_element = 0;               // where the body's elements start in `OpenTags`
  bool defines = false;                        // entered in the template's definition log
};

// The lists a finished element is attached to: the innermost open tag's body, or the top level.
// The elements of every open body wait on one stack, innermost last, so that each body's list
// is allocated once, at its final size, when the body is complete.
class OpenTags {
 public:
  std::vector<OpenTagFrame> frames;
  Template top_level;  // elements excepted, until `take_elements` with no tag open
  bool top_level_holds_fill = false;

  // The innermost body's lists other than its elements.
  Template& current() { return frames.empty() ? top_level : frames.back().body; }
  bool& current_holds_fill() { return frames.empty() ? top_level_holds_fill : frames.back().holds_fill; }
  // The elements of the innermost body so far.
  std::span<const TemplateElement> current_elements() const {
    return std::span(elements_).subspan(frames.empty() ? 0 : frames.back().first_element);
  }

  template <class Element>
  void add_element(Element&& element) {
    elements_.emplace_back(std::forward<Element>(element));
  }
  void open(HtmlStartTag&& start_tag, std::vector<Token>&& introduced, std::vector<StaticNamedSlot>&& pending_slots,
            bool defines) {
    frames.emplace_back(std::move(start_tag), Template(), std::move(introduced), std::move(pending_slots), false,
                        elements_.size(), defines);
  }
  // The elements of the innermost body, or of the top level when no tag is open, taken off the
  // stack.
  std::vector<TemplateElement> take_elements() {
    const std::size_t first = frames.empty() ? 0 : frames.back().first_element;
    std::vector<TemplateElement> taken;
    taken.reserve(elements_.size() - first);
    for (std::size_t i = first; i < elements_.size(); ++i) taken.push_back(std::move(elements_[i]));
    elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(first), elements_.end());
    return taken;
  }

 private:
  std::vector<TemplateElement> elements_;
};

}  // namespace template_parser
