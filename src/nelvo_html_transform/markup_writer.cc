#include "nelvo_html_transform/markup_writer.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace nelvo_html_transform {
namespace {

struct WrittenForm {
  std::string_view before;
  std::string_view after;
};

// Indexed by MarkupEventKind.
constexpr std::array<WrittenForm, 11> kWrittenForms = {{
    {"<", ">"},            // start_tag
    {"<", "/>"},           // empty_element_tag
    {"</", ">"},           // end_tag
    {"", ""},              // text
    {"<![CDATA[", "]]>"},  // cdata
    {"<!--", "-->"},       // comment
    {"<?", "?>"},          // xml_declaration
    {"<?", "?>"},          // processing_instruction
    {"<!DOCTYPE ", ">"},   // doctype
    {"&", ";"},            // reference
    {"", ""},              // end_of_input
}};

}  // namespace

MarkupOutput::MarkupOutput(std::string_view input, std::size_t most_added) : input_(input) {
  // Every written construct that can grow starts at a `<` of the input.
  std::size_t tags = 0;
  for (std::size_t at = input.find('<'); at != std::string_view::npos; at = input.find('<', at + 1)) ++tags;
  text_.reserve(input.size() + tags * most_added);
}

void MarkupOutput::write(std::string_view piece) {
  if (piece.empty()) return;
  const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
  const auto input_start = reinterpret_cast<std::uintptr_t>(input_.data());
  const bool is_view =
      piece.size() <= input_.size() && at >= input_start && at - input_start <= input_.size() - piece.size();
  if (is_view ? at - input_start == run_end_ : repeats_input(piece)) {
    run_end_ += piece.size();
    return;
  }
  flush();
  if (is_view) {
    run_start_ = at - input_start;
    run_end_ = run_start_ + piece.size();
  } else {
    text_ += piece;
  }
}

// Short delimiters mostly: compared in place.
bool MarkupOutput::repeats_input(std::string_view piece) const {
  if (input_.size() - run_end_ < piece.size()) return false;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    if (input_[run_end_ + i] != piece[i]) return false;
  }
  return true;
}

void MarkupOutput::flush() {
  text_.append(input_.substr(run_start_, run_end_ - run_start_));
  run_start_ = run_end_;
}

std::string MarkupOutput::finish() && {
  flush();
  return std::move(text_);
}

void write_event(MarkupOutput& out, const MarkupEvent& event) {
  const WrittenForm& form = kWrittenForms[static_cast<std::size_t>(event.kind)];
  out.write(form.before);
  out.write(event.content);
  out.write(form.after);
}

void write_tag(MarkupOutput& out, std::string_view content, std::string_view appended, bool empty_element) {
  out.write("<");
  out.write(content);
  out.write(appended);
  out.write(empty_element ? "/>" : ">");
}

}  // namespace nelvo_html_transform
