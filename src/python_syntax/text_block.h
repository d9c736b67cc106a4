#pragma once
#include <string>
#include <string_view>

namespace python_syntax {

// A block of lines moved to the left margin: line breaks become LF, leading and trailing
// line feeds go, and the indent (spaces and tabs) that every non-blank line shares is cut
// from each line; a line shorter than that indent stays as it is, and so does a line whose
// cut would split a character.
std::string dedent_block(std::string_view text);

}  // namespace python_syntax
