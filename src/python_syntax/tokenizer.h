#pragma once
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "python_syntax/expression_mode.h"
#include "python_syntax/syntax_error.h"
#include "python_syntax/token.h"

namespace python_syntax {

// How the text stands: on its own, or as one bracketed expression whose first byte opens a
// bracket that only its last byte may close (a wrapper put around someone else's text).
enum class Enclosure : bool { none, whole_text };

// Splits `text` into the tokens of Python's current syntax, comments and line breaks included,
// ending with an EndOfFile token. Ranges are UTF-8 byte offsets into `text`. f- and t-strings
// come as start, middle and end tokens around the tokens of their replacement fields (the
// rules of Python 3.12: any quotes and comments inside fields, fields over several lines,
// nested fields in format specs). Refused: NUL bytes, broken UTF-8, unterminated strings,
// unbalanced or too deeply nested brackets, characters outside the syntax, malformed numbers,
// and an indented first line. Under `Enclosure::whole_text`, a bracket that closes the first one
// before the last byte is "unmatched" there, as it is in the enclosed text on its own.
std::expected<std::vector<Token>, SyntaxError> tokenize(std::string_view text, Enclosure enclosure = Enclosure::none);

// The same in the given mode; in Bracketed mode every line break is a NonLogicalNewline and a
// closing bracket that would close the implied outer pair is unmatched.
std::expected<std::vector<Token>, SyntaxError> tokenize(std::string_view text, ExpressionMode mode);

// Python's message for a character that cannot stand in an identifier; its wording depends on
// whether the character is printable, by our own tables unless `printable` says.
std::string character_description(char32_t code_point);
std::string character_description(char32_t code_point, bool printable);

}  // namespace python_syntax
