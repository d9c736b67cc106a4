#pragma once
// The texts the Fluent parser can produce, for trees read back from JSON: the compiler copies
// identifiers, literals and text into runtime Fluent, so a text the parser could not have made
// might change what that Fluent means.
#include <string_view>

namespace catalog_records {

// [a-zA-Z][a-zA-Z0-9_-]*
bool is_fluent_identifier(std::string_view text);
// "-"? digits ("." digits)?
bool is_fluent_number(std::string_view text);
// The raw text between a string literal's quotes: no line feed, and a quote or a backslash only
// inside one of the escapes \\, \", \uXXXX, \UXXXXXX.
bool is_fluent_string_literal_text(std::string_view text);

// Text elements: no "{" or "}", and no line whose first non-blank character is "[", "*" or "."
// (a variant or an attribute); a CR that is not part of a CRLF is no blank but text. A line may
// begin in one text element and go on in the next, so `at_line_start` carries across the text
// elements of a pattern; a placeable clears it.
bool is_fluent_text_element(std::string_view text, bool& at_line_start);

}  // namespace catalog_records
