#pragma once
#include <expected>

#include "template_grammar/parse_error.h"

namespace template_parser {

using template_grammar::ParseError;

// What every fallible step of the parser returns: its output or the first error.
template <class T>
using ParseResult = std::expected<T, ParseError>;

}  // namespace template_parser
