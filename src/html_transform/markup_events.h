#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "html_transform/ascii.h"

namespace html_transform {

enum class MarkupEventKind {
  start_tag,               // <content>
  empty_element_tag,       // <content/>
  end_tag,                 // </content>, trailing whitespace of the name trimmed
  text,                    // bytes as read, references included
  cdata,                   // <![CDATA[content]]>
  comment,                 // <!--content-->
  xml_declaration,         // <?xml content?>
  processing_instruction,  // <?content?>
  doctype,                 // <!DOCTYPE content>, content without its leading whitespace
  end_of_input,
};

// One event of the markup reader. `content` is a view into the text being read and excludes
// the delimiters listed above. `Unit` is a byte of UTF-8 or a UTF-16 or UTF-32 code unit.
template <class Unit>
struct BasicMarkupEvent {
  MarkupEventKind kind = MarkupEventKind::end_of_input;
  std::basic_string_view<Unit> content;
  // Start and empty-element tags: where in `content` an appended attribute goes (its end, but
  // before a last attribute written `name=`, whose value it would become), and whether the
  // tag's `>` directly ends an unquoted value (which a `/` written there would join).
  std::size_t append_at = 0;
  bool ends_in_unquoted_value = false;
};

using MarkupEvent = BasicMarkupEvent<char>;

// The name of a start or empty-element tag: its content up to the first TAB, LF, CR or SPACE.
template <class Unit>
constexpr std::basic_string_view<Unit> tag_name(std::basic_string_view<Unit> content) {
  std::size_t end = 0;
  while (end < content.size() && !is_xml_whitespace(content[end])) ++end;
  return content.substr(0, end);
}

// A markup error of the reader: its text and the byte offset, in the text's UTF-8 form, where
// the construct starts.
struct MarkupError {
  std::string message;
  std::size_t position = 0;
};

}  // namespace html_transform
