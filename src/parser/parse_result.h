#pragma once
#include <expected>

#include "grammar/parse_error.h"

namespace nelvo_template_parser {

// What every fallible step of the parser returns: its output or the first error.
template <class T>
using ParseResult = std::expected<T, ParseError>;

}  // namespace nelvo_template_parser
