/*
 * Turns markup events back into text by appending to the caller's string, leaving what it already
 * holds in place. One function looks up the literals around an event's content by kind, while the
 * other assembles a tag from two pieces. Content goes out as given, with no escaping.
 */
#include "nelvo_html_transform/markup_writer.h"

#include <array>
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

void write_event(std::string& out, const MarkupEvent& event) {
  // The kind is used as an unchecked index, so the table's rows must keep the order of the
  // enumerators, and a new kind needs its row.
  const WrittenForm& form = kWrittenForms[static_cast<std::size_t>(event.kind)];
  out += form.before;
  out += event.content;
  out += form.after;
}

void write_tag(std::string& out, std::string_view content, std::string_view appended, bool empty_element) {
  out += '<';
  out += content;
  out += appended;
  out += empty_element ? "/>" : ">";
}

}  // namespace nelvo_html_transform
