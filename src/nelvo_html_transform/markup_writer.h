#pragma once
#include <string>
#include <string_view>

#include "nelvo_html_transform/markup_events.h"

namespace nelvo_html_transform {

// The written text of a re-serialised input. Where it repeats the input it is kept as a run of
// the input, copied only when the run ends: a piece that is the input's next bytes (a view of
// them, or equal text) extends the run, a view of the input elsewhere starts a new one, and any
// other text ends it. A page that changes little is copied in a few large blocks.
class MarkupOutput {
 public:
  // `most_added` bounds how many bytes the writing adds to one tag (see `transform_html`), so
  // the text is reserved once and never moves.
  MarkupOutput(std::string_view input, std::size_t most_added);

  void write(std::string_view piece);
  std::string finish() &&;

 private:
  bool repeats_input(std::string_view piece) const;
  void flush();

  std::string_view input_;
  std::size_t run_start_ = 0;
  std::size_t run_end_ = 0;
  std::string text_;
};

// Writes an event in its written form. Start and empty-element tags go through `write_tag`;
// the end of input writes nothing.
void write_event(MarkupOutput& out, const MarkupEvent& event);

// Writes `<`, the tag content as read, the `splice_text` of the attributes appended to it, then
// `>` or, for an empty-element tag, `/>`.
void write_tag(MarkupOutput& out, std::string_view content, std::string_view appended, bool empty_element);

}  // namespace nelvo_html_transform
