#include "template_formatter/format_driver.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "stack_guard/stack_guard.h"
#include "template_formatter/contract_projection.h"
#include "template_formatter/source_model.h"
#include "template_formatter/source_edits.h"
#include "template_formatter/start_tag_layout.h"
#include "template_formatter/structural_pass.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"
#include "template_grammar/parse_error.h"
#include "template_parser/template_parser.h"

namespace template_formatter {
namespace {

FormatResult<template_tree::Template> parse(std::string_view text) {
  auto parsed = template_parser::parse_template_source(text, std::nullopt, nullptr);
  if (!parsed) return std::unexpected(parse_format_error(parsed.error()));
  return std::move(*parsed);
}

// How far one pass may grow a text: a small multiple of it, plus the line breaks it writes and
// the indentation that the depth of its tree calls for. Indentation beyond that counts against
// the bound like any other text: a layout that indents lines from far-right columns can grow a
// page without limit, and such a pass stops here instead of allocating it.
constexpr std::uint64_t kPassGrowthFactor = 4;

// The deepest indentation a well laid out tree of `depth` levels writes for a line of its own:
// two a level, with room for a nested template value's levels.
std::uint64_t indentation_allowance(std::uint64_t depth) { return kIndentStep * (depth + 1) + kLineWidth; }

// How deep elements nest in `tree`, walked without recursion.
std::uint64_t nesting_depth(const template_tree::Template& tree) {
  std::uint64_t deepest = 0;
  std::vector<std::pair<const template_tree::Template*, std::uint64_t>> pending{{&tree, 0}};
  while (!pending.empty()) {
    const auto [body, depth] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, depth);
    for (const template_tree::TemplateElement& element : body->elements) {
      const auto* node = std::get_if<template_tree::Node>(&element.payload);
      if (node != nullptr && node->body() != nullptr) pending.emplace_back(node->body(), depth + 1);
    }
  }
  return deepest;
}

// The spans of the start tags of `tree`, in the order they are written, walked without recursion.
std::vector<ByteRange> start_tags_in_order(const template_tree::Template& tree) {
  std::vector<ByteRange> spans;
  std::vector<const template_tree::Template*> pending{&tree};
  while (!pending.empty()) {
    const template_tree::Template* body = pending.back();
    pending.pop_back();
    for (const template_tree::TemplateElement& element : body->elements) {
      const auto* node = std::get_if<template_tree::Node>(&element.payload);
      if (node == nullptr) continue;
      spans.push_back(token_span(node->start_tag().token));
      if (node->body() != nullptr) pending.push_back(node->body());
    }
  }
  std::ranges::sort(spans, {}, &ByteRange::start);
  return spans;
}

// A refusal met in a pass over `text`, which the formatter wrote from the page `source`, placed in
// the page: passes keep the elements and their order, so a range over the n-th start tag of `text`
// moves to the n-th start tag of `source`. Any other range is dropped. Both are parsed again, once
// the refusal has left the deep calls: only a failing format pays for it.
FormatError placed_in_source(FormatError error, std::string_view source, std::string_view text) {
  if (error.kind != FormatErrorKind::Unsupported || !error.range || text == source) return error;
  const ByteRange in_text = *error.range;
  error.range.reset();
  const auto written = template_parser::parse_template_source(text, std::nullopt, nullptr);
  const auto read = template_parser::parse_template_source(source, std::nullopt, nullptr);
  if (!written || !read) return error;
  const std::vector<ByteRange> text_tags = start_tags_in_order(*written);
  const std::vector<ByteRange> source_tags = start_tags_in_order(*read);
  const auto found = std::ranges::lower_bound(text_tags, in_text.start, {}, &ByteRange::start);
  if (found == text_tags.end() || *found != in_text) return error;
  const auto order = static_cast<std::size_t>(found - text_tags.begin());
  if (order < source_tags.size()) error.range = source_tags[order];
  return error;
}

// The line breaks (LF, CR LF or a lone CR) of a replacement and the blanks after each.
struct WrittenLines {
  std::uint64_t break_bytes = 0;
  std::vector<std::uint64_t> indentations;
};

WrittenLines written_lines(std::string_view replacement) {
  WrittenLines lines;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    if (replacement[i] != '\r' && replacement[i] != '\n') continue;
    ++lines.break_bytes;
    if (replacement[i] == '\r' && i + 1 < replacement.size() && replacement[i + 1] == '\n') {
      ++lines.break_bytes;
      ++i;
    }
    std::uint64_t blanks = 0;
    while (i + 1 + blanks < replacement.size() && replacement[i + 1 + blanks] == ' ') ++blanks;
    lines.indentations.push_back(blanks);
  }
  return lines;
}

// The line breaks and indentation an edit may write beyond the bound: every break, and the blanks
// after it, except how far the replacement's shallowest line lies beyond `allowance`, once a
// line. What its lines add to that (a formatted expression's own nesting) is free.
std::uint64_t allowed_layout(std::string_view replacement, std::uint64_t allowance) {
  const WrittenLines lines = written_lines(replacement);
  if (lines.indentations.empty()) return 0;
  const std::uint64_t base = std::ranges::min(lines.indentations);
  const std::uint64_t excess = base > allowance ? base - allowance : 0;
  std::uint64_t allowed = lines.break_bytes;
  for (const std::uint64_t blanks : lines.indentations) allowed += blanks - excess;
  return allowed;
}

std::uint64_t edit_growth(const SourceEdit& edit) {
  const std::uint64_t written = edit.replacement.size();
  return written - std::min<std::uint64_t>(written, edit.end - edit.start);
}

// The edit after which the text up to its end lies furthest beyond its share of the bound: there
// the layout that outgrows the page ends. Once the whole pass is over its bound, so is the text up
// to its last edit, so some edit is.
const SourceEdit& edit_furthest_past_bound(std::span<const SourceEdit> edits, std::uint64_t allowance) {
  const SourceEdit* furthest = &edits.back();
  std::uint64_t furthest_excess = 0;
  std::uint64_t grown = 0;
  std::uint64_t allowed = 0;
  for (const SourceEdit& edit : edits) {
    grown += edit_growth(edit);
    allowed += allowed_layout(edit.replacement, allowance);
    const std::uint64_t size = edit.end + grown;
    const std::uint64_t bound = kPassGrowthFactor * edit.end + allowed;
    if (size > bound && size - bound > furthest_excess) {
      furthest = &edit;
      furthest_excess = size - bound;
    }
  }
  return *furthest;
}

// The innermost start tag laid out by `plan` that holds `edit`, or else the line the edit starts on.
std::pair<ByteRange, std::string_view> growth_place(std::string_view text, const EditPlan& plan, const SourceEdit& edit) {
  const StartTagLayout* holder = nullptr;
  for (const StartTagLayout& tag : plan.start_tags) {
    const bool holds = tag.tag_start <= edit.start && edit.start < tag.tag_end && edit.end <= tag.tag_end;
    if (holds && (holder == nullptr || tag.tag_start > holder->tag_start)) {
      holder = &tag;
    }
  }
  if (holder != nullptr) return {ByteRange{holder->tag_start, holder->tag_end}, "start tag"};
  std::uint64_t line_start = 0;
  if (edit.start > 0) {
    const std::size_t before = text.find_last_of("\r\n", edit.start - 1);
    if (before != std::string_view::npos) line_start = before + 1;
  }
  const std::size_t after = text.find_first_of("\r\n", edit.start);
  return {ByteRange{line_start, after == std::string_view::npos ? text.size() : after}, "line"};
}

// Refused with the range of the start tag, or else the line, whose layout takes the pass past
// its bound.
FormatResult<void> check_pass_growth(std::string_view text, const EditPlan& plan, std::span<const SourceEdit> edits,
                                     std::uint64_t depth) {
  const std::uint64_t allowance = indentation_allowance(depth);
  std::uint64_t size = text.size();
  std::uint64_t bound = kPassGrowthFactor * text.size();
  for (const SourceEdit& edit : edits) {
    size += edit_growth(edit);
    bound += allowed_layout(edit.replacement, allowance);
  }
  if (size <= bound) return {};
  const auto [range, what] = growth_place(text, plan, edit_furthest_past_bound(edits, allowance));
  return std::unexpected(unsupported_error(
      fmt::format("formatting would grow the page from {} to {} bytes in one pass, beyond its bound of {} bytes; the "
                  "layout of the {} at bytes {} to {} crosses it",
                  text.size(), size, bound, what, range.start, range.end),
      range));
}

// One pass: the plan's line breaks, edits and start-tag layouts applied to `text`, whose tree
// nests `depth` levels deep.
FormatResult<std::string> apply_plan(std::string_view text, const EditPlan& plan, std::uint64_t depth) {
  const std::string_view newline = detect_line_ending(text);
  std::vector<SourceEdit> edits;
  edits.reserve(plan.line_breaks.size() + plan.edits.size());
  for (const LineBreak& line_break : plan.line_breaks) {
    std::string replacement(newline);
    replacement.append(line_break.indent, ' ');
    auto r = add_edit(text, plan.protected_ranges, edits, line_break.start, line_break.end, replacement);
    if (!r) return std::unexpected(std::move(r.error()));
  }
  for (const SourceEdit& edit : plan.edits) {
    auto r = add_edit(text, plan.protected_ranges, edits, edit.start, edit.end, edit.replacement);
    if (!r) return std::unexpected(std::move(r.error()));
  }
  for (const StartTagLayout& layout : plan.start_tags) {
    auto r = layout_start_tag(text, plan.protected_ranges, edits, newline, layout);
    if (!r) return std::unexpected(std::move(r.error()));
  }
  sort_edits(edits);
  if (auto bounded = check_pass_growth(text, plan, edits, depth); !bounded) return std::unexpected(std::move(bounded.error()));
  return apply_edits(text, edits, plan.protected_ranges);
}

// Frees what the pass loop alone reads, once applied: the start-tag layouts, line breaks and edits.
void release_layout_lists(EditPlan& plan) {
  plan.start_tags = std::vector<StartTagLayout>();
  plan.line_breaks = std::vector<LineBreak>();
  plan.edits = std::vector<SourceEdit>();
}

// The layout contract of a text, in its compact form (two are equal exactly when the projections
// are), or why it could not be projected.
using ContractForm = std::expected<std::string, std::string>;

ContractForm contract_form(ProjectionResult<DocumentProjection> projection) {
  if (!projection) return std::unexpected(std::move(projection.error().message));
  return encoded_projection(*projection);
}

ContractForm contract_form(ProjectionResult<std::string> form) {
  if (!form) return std::unexpected(std::move(form.error().message));
  return std::move(*form);
}

// The structural layout contract of the input and of its formatting must be equal. Both forms
// come from parses the formatting makes anyway; the projections are built again only to tell how
// the two differ.
FormatResult<void> check_layout_contract(std::string_view source, const ContractForm& before, std::string_view result,
                                         const ContractForm& after) {
  const auto changed = [](std::string_view detail) {
    return std::unexpected(
        invariant_error(fmt::format("formatted template changed the structural layout contract: {}", detail)));
  };
  if (!before) return changed(before.error());
  if (!after) return changed(after.error());
  if (*after == *before) return {};
  auto before_projection = build_contract_projection(source);
  if (!before_projection) return changed(before_projection.error().message);
  auto after_projection = build_contract_projection(result);
  if (!after_projection) return changed(after_projection.error().message);
  return changed(projection_changed_message(*before_projection, *after_projection));
}

// A refusal met on the text of a later pass stands, since the input holds what it refuses (on a
// small thread stack, a Python expression reformatted may be read a little deeper; see
// `placed_in_source` for its range); `fault` words any other failure, a fault of the formatter's own.
FormatError later_pass_failure(FormatError error, std::string_view fault) {
  if (error.kind != FormatErrorKind::Unsupported) return invariant_error(fmt::format("{}: {}", fault, error.message));
  return error;
}

// Applies `plan`, the plan of `input`, whose tree nests `depth` levels deep, and passes again until
// the text stops changing. The plan's layout lists are released once applied. A refusal is placed
// in `source`, the page that `input` was formatted from (or is).
FormatResult<std::string> settle(std::string_view input, std::string_view source, EditPlan& plan, std::uint64_t depth,
                                 ExpressionLayouts& layouts, const PlanFault& fault) {
  if (fault) fault(plan);
  const std::size_t limit = pass_limit(plan);
  auto next = apply_plan(input, plan, depth);
  if (!next) return std::unexpected(placed_in_source(std::move(next.error()), source, input));
  // The verification reads only the other parts of the input's plan.
  release_layout_lists(plan);
  std::string current;  // the text the pass worked on, once it is no longer the input
  std::string_view current_text = input;
  for (std::size_t passes = 0;;) {
    if (*next == current_text) return std::move(*next);
    auto next_plan = [&]() -> FormatResult<EditPlan> {
      auto reparsed = template_parser::parse_template_source(*next, std::nullopt, nullptr);
      if (!reparsed) {
        return std::unexpected(reparse_error(reparsed.error(), "an intermediate formatter pass did not reparse"));
      }
      depth = nesting_depth(*reparsed);
      auto plan = structural_pass(*next, *reparsed, layouts);
      if (!plan) {
        return std::unexpected(placed_in_source(
            later_pass_failure(std::move(plan.error()), "an intermediate formatter pass failed source validation"),
            source, *next));
      }
      return plan;
    }();
    if (!next_plan) return std::unexpected(std::move(next_plan.error()));
    if (fault) fault(*next_plan);
    if (++passes == limit) {
      return std::unexpected(invariant_error(fmt::format("formatter did not converge after {} passes", limit)));
    }
    current = std::move(*next);
    current_text = current;
    next = apply_plan(current_text, *next_plan, depth);
    if (!next) return std::unexpected(placed_in_source(std::move(next.error()), source, current_text));
  }
}

}  // namespace

std::size_t pass_limit(const EditPlan& plan) {
  return plan.start_tags.size() + plan.line_breaks.size() + plan.edits.size() + 2;
}

FormatResult<PassResult> run_format_passes(std::string_view input, ExpressionLayouts& layouts, const PlanFault& fault,
                                           const InputTreeVisit& visit_input_tree) {
  // Every tree is dropped as soon as its plan is built, and no plan is copied: a page's tree and
  // plan are each many times its size, and only the current pair is needed.
  std::uint64_t depth = 0;
  auto first = [&]() -> FormatResult<EditPlan> {
    auto parsed = parse(input);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    if (visit_input_tree) visit_input_tree(*parsed);
    depth = nesting_depth(*parsed);
    return structural_pass(input, *parsed, layouts);
  }();
  if (!first) return std::unexpected(std::move(first.error()));
  auto text = settle(input, input, *first, depth, layouts, fault);
  if (!text) return std::unexpected(std::move(text.error()));
  return PassResult{std::move(*text), std::move(*first)};
}

FormatResult<std::string> format_source(std::string_view source, const PlanFault& fault) {
  auto formatted = format_source_with_plan(source, fault);
  if (!formatted) return std::unexpected(std::move(formatted.error()));
  return std::move(formatted->text);
}

namespace {

// The formatting and its verification; `format_source_with_plan` asks for room before its frame,
// which holds every check's results (large in a sanitized build).
[[gnu::noinline]] FormatResult<FormattedSource> formatted_and_verified(std::string_view source, const PlanFault& fault) {
  // Each check's trees, plans and projections are dropped once it has compared them, so that a
  // large page holds no more than one step's worth at a time. The source's layout contract comes
  // from the first run's parse of it, and the output's parse serves its contract, its plan and the
  // third run's first pass: the same results of the same texts, computed once.
  ExpressionLayouts layouts;
  ContractForm before = std::unexpected(std::string());
  std::optional<FormatError> too_deep;
  auto first = run_format_passes(source, layouts, fault, [&](const template_tree::Template& tree) {
    auto projection = encoded_contract_projection(source, tree);
    if (!projection) too_deep = std::move(projection.error().nesting);
    before = contract_form(std::move(projection));
  });
  if (!first) return std::unexpected(std::move(first.error()));
  if (too_deep) return std::unexpected(std::move(*too_deep));
  const std::string& result = first->text;

  if (auto second = run_format_passes(source, layouts, fault); !second) {
    return std::unexpected(invariant_error(
        fmt::format("formatter could not reproduce its edit plan during verification: {}", second.error().message)));
  } else if (second->text != result) {
    return std::unexpected(invariant_error("formatted template does not match the deterministic structural edit plan"));
  }

  std::uint64_t output_depth = 0;
  auto output_plan = [&]() -> FormatResult<EditPlan> {
    auto reparsed = template_parser::parse_template_source(result, std::nullopt, nullptr);
    if (!reparsed && std::holds_alternative<template_grammar::StackRefusal>(reparsed.error())) {
      return std::unexpected(parse_format_error(reparsed.error()));
    }
    if (!reparsed) {
      // The contract is checked first, and its projection reports the failed parse.
      const ContractForm after = contract_form(build_contract_projection(result));
      if (auto contract = check_layout_contract(source, before, result, after); !contract) {
        return std::unexpected(std::move(contract.error()));
      }
      return std::unexpected(invariant_error(
          fmt::format("formatted template did not reparse: {}", template_grammar::fmt_parse_error(reparsed.error()))));
    }
    auto after_projection = encoded_contract_projection(result, *reparsed);
    // The output may read a little deeper than the input: a refusal for the stack stands.
    if (!after_projection && after_projection.error().nesting) {
      return std::unexpected(placed_in_source(std::move(*after_projection.error().nesting), source, result));
    }
    const ContractForm after = contract_form(std::move(after_projection));
    if (auto contract = check_layout_contract(source, before, result, after); !contract) {
      return std::unexpected(std::move(contract.error()));
    }
    output_depth = nesting_depth(*reparsed);
    auto plan = structural_pass(result, *reparsed, layouts);
    // A refusal of what the input holds stands, placed in the input.
    if (!plan) plan.error() = placed_in_source(std::move(plan.error()), source, result);
    return plan;
  }();
  if (!output_plan) return std::unexpected(std::move(output_plan.error()));

  if (markup_comment_inventory(first->first_plan) != markup_comment_inventory(*output_plan)) {
    return std::unexpected(invariant_error("formatted template changed the canonical markup comment inventory"));
  }
  {
    auto protected_before = protected_bytes(first->first_plan.protected_ranges, source);
    if (!protected_before) return std::unexpected(std::move(protected_before.error()));
    auto protected_after = protected_bytes(output_plan->protected_ranges, result);
    if (!protected_after) return std::unexpected(std::move(protected_after.error()));
    if (*protected_before != *protected_after) {
      return std::unexpected(invariant_error("formatted template changed protected suppression bytes"));
    }
  }
  if (first->first_plan.verbatim_bodies != output_plan->verbatim_bodies) {
    return std::unexpected(invariant_error("formatted template changed a verbatim body"));
  }
  first->first_plan = EditPlan();

  // The third run: its first pass is the output's own plan.
  if (auto third = settle(result, source, *output_plan, output_depth, layouts, fault); !third) {
    return std::unexpected(later_pass_failure(std::move(third.error()), "formatted template failed its second pass"));
  } else if (*third != result) {
    return std::unexpected(invariant_error("formatted template was not byte-idempotent"));
  }
  return FormattedSource{std::move(first->text), std::move(*output_plan)};
}

}  // namespace

FormatResult<FormattedSource> format_source_with_plan(std::string_view source, const PlanFault& fault) {
  if (stack_guard::exhausted()) return std::unexpected(pass_stack_refusal());
  return formatted_and_verified(source, fault);
}

}  // namespace template_formatter
