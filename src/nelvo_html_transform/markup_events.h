#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace nelvo_html_transform {

enum class MarkupEventKind {
  start_tag,               // <content>
  empty_element_tag,       // <content/>
  end_tag,                 // </content>, trailing whitespace of the name trimmed
  text,                    // bytes as read
  cdata,                   // <![CDATA[content]]>
  comment,                 // <!--content-->
  xml_declaration,         // <?xml content?>
  processing_instruction,  // <?content?>
  doctype,                 // <!DOCTYPE content>, content without its leading whitespace
  reference,               // &content;
  end_of_input,
};

// One event of the markup reader. `content` is a view into the text being read and excludes
// the delimiters listed above.
struct MarkupEvent {
  MarkupEventKind kind = MarkupEventKind::end_of_input;
  std::string_view content;
};

// A start or empty-element tag being rewritten: its content as read (name and attributes),
// then the attributes appended to it, each written as ` name=""`.
struct StartTag {
  std::string_view content;
  std::vector<std::string_view> appended;

  // The bytes up to the first TAB, LF, CR or SPACE.
  std::string_view name() const;
};

// A markup error of the reader: its text and the byte offset where the construct starts.
struct MarkupError {
  std::string message;
  std::size_t position = 0;
};

}  // namespace nelvo_html_transform
