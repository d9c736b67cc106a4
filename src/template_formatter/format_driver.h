#pragma once
// The formatter's entry: passes of edits repeated until the text stops changing, then the
// output checked against the input (same result twice, same layout contract, reparses, same
// comments, protected bytes and verbatim bodies, and formatting it again changes nothing).
// Only output that passes every check is returned.
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "template_formatter/edit_plan.h"
#include "template_formatter/format_error.h"
#include "template_formatter/python_expressions.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

struct PassResult {
  std::string text;
  // The plan of the input, not of the last pass. Its start-tag layouts, line breaks and edits are
  // dropped once applied: the verification reads the rest.
  EditPlan first_plan;
};

// How many passes a run may take: the changes the input's plan asks for, plus 2.
std::size_t pass_limit(const EditPlan& plan);

// Called on the plan of every pass of a run, before it is applied. Only tests pass one: a
// plan made wrong on purpose shows that the verification refuses it.
using PlanFault = std::function<void(EditPlan&)>;

// Shown the tree of the input, before its first pass's plan is made from it.
using InputTreeVisit = std::function<void(const template_tree::Template&)>;

// `layouts` may be shared by the runs of one formatting call: each run still behaves as if it
// were alone, since a layout is a pure function of its expression.
FormatResult<PassResult> run_format_passes(std::string_view input, ExpressionLayouts& layouts,
                                           const PlanFault& fault = {}, const InputTreeVisit& visit_input_tree = {});

FormatResult<std::string> format_source(std::string_view source, const PlanFault& fault = {});

// The formatted text with the plan of its own structural pass, which the verification builds
// anyway and the embedded-format protocol reads (its layout lists are released: the last run
// applied them).
struct FormattedSource {
  std::string text;
  EditPlan plan;
};
FormatResult<FormattedSource> format_source_with_plan(std::string_view source, const PlanFault& fault = {});

}  // namespace template_formatter
