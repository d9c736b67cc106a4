#pragma once
#include <expected>
#include <string_view>

#include "template_grammar/grammar.h"

namespace grammar_testing {

// The template grammar transcribed item by item from its rule tables, with nothing but the
// engine's items: literals, ANY, lookaheads, repetition and plain recursion. No scanning
// shortcuts, no remembered scans. Slow and recursive: for checking the real recogniser on
// small inputs only.
std::expected<template_grammar::GrammarTree, template_grammar::GrammarFailure> reference_parse(
    template_grammar::Rule rule, std::string_view text);

}  // namespace grammar_testing
