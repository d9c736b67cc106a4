/*
 * Turns one markup event back into text by looking up the delimiters of its kind in a table and
 * appending them around the event's content.
 */
#include "html_transform/markup_writer.h"

#include <array>
#include <string_view>

namespace html_transform {
namespace {

struct WrittenForm {
  std::string_view before;
  std::string_view after;
};

// Indexed by MarkupEventKind.
constexpr std::array<WrittenForm, 10> kWrittenForms = {{
    {"<", ">"},            // start_tag
    {"<", "/>"},           // empty_element_tag
    {"</", ">"},           // end_tag
    {"", ""},              // text
    {"<![CDATA[", "]]>"},  // cdata
    {"<!--", "-->"},       // comment
    {"<?", "?>"},          // xml_declaration
    {"<?", "?>"},          // processing_instruction
    {"<!DOCTYPE ", ">"},   // doctype
    {"", ""},              // end_of_input
}};

}  // namespace

template <class Unit>
void write_event(std::basic_string<Unit>& out, const BasicMarkupEvent<Unit>& event) {
  // The kind is an unchecked index, so the rows must keep the enum's order and a new kind needs
  // its own row at the matching place.
  const WrittenForm& form = kWrittenForms[static_cast<std::size_t>(event.kind)];
  // Iterators convert each ASCII delimiter character to `Unit`, which appending a `string_view` to
  // a wider string would not. A comment with content `x` comes out as `<!--x-->`.
  out.append(form.before.begin(), form.before.end());
  out += event.content;
  out.append(form.after.begin(), form.after.end());
}

template void write_event(std::string&, const BasicMarkupEvent<char>&);
template void write_event(std::u16string&, const BasicMarkupEvent<char16_t>&);
template void write_event(std::u32string&, const BasicMarkupEvent<char32_t>&);

}  // namespace html_transform
