#pragma once
// One parsed text to the `EditPlan` of one formatter pass: the comment inventory checked
// against the text, the source model run over the whole template, every template comment
// attached, and the lists put in their canonical order.
#include <string_view>
#include <vector>

#include "template_formatter/edit_plan.h"
#include "template_formatter/format_error.h"
#include "template_formatter/python_expressions.h"
#include "template_grammar/parse_error.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

// `template_tree` is the parse of exactly `text`; `layouts` are those of the formatting call.
// `framed_bodies`, from the embedded-format protocol alone, is the source model's.
FormatResult<EditPlan> structural_pass(std::string_view text, const template_tree::Template& template_tree,
                                       ExpressionLayouts& layouts, const std::vector<bool>* framed_bodies = nullptr);

}  // namespace template_formatter
