#pragma once
#include <string_view>
#include <vector>

#include "python_syntax/token.h"

namespace python_syntax {

// True when a comment's text (with its "#") turns formatting off or on: "fmt: off",
// "fmt: on", "fmt: skip", "yapf: disable" or "yapf: enable", with or without the blank after
// the colon, and blanks around the whole.
bool is_suppression_comment(std::string_view comment);

// True when `expression` parses in Bracketed mode and one of its comments is a suppression
// comment.
bool has_suppression_comment(std::string_view expression);

// True when one of the comments among `tokens`, the tokens of `text`, is a suppression comment.
bool has_suppression_comment(std::string_view text, const std::vector<Token>& tokens);

}  // namespace python_syntax
