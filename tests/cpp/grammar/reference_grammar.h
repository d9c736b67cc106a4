#pragma once
#include <expected>
#include <string_view>

#include "grammar/grammar.h"

namespace grammar_testing {

// The template grammar transcribed item by item from its rule tables, with nothing but the
// engine's items: literals, ANY, lookaheads, repetition and plain recursion. No scanning
// shortcuts, no remembered scans. Slow and recursive: for checking the real recogniser on
// small inputs only.
std::expected<nelvo_template_parser::GrammarTree, nelvo_template_parser::GrammarFailure> reference_parse(
    nelvo_template_parser::Rule rule, std::string_view text);

}  // namespace grammar_testing
