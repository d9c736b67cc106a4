#include "template_formatter/format_driver.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace template_formatter {
namespace {

// A verbatim body, a protected region and a template comment, so that every check has
// something to compare; the first pass changes the text.
constexpr std::string_view kSource =
    "<div><p>a</p>\n{# fmt: off #}\n<p>b</p>\n{# fmt: on #}\n<pre> x </pre></div>";

// Counts the plans a fault sees: plan n is the n-th pass's, over all three runs.
struct CountingFault {
  std::function<void(int, EditPlan&)> change;
  int seen = 0;
  PlanFault operator()() {
    return [this](EditPlan& plan) { change(++seen, plan); };
  }
};

std::string refusal(const PlanFault& fault) {
  auto result = format_source(kSource, fault);
  if (result) return "formatted: " + *result;
  EXPECT_EQ(result.error().kind, FormatErrorKind::Invariant);
  EXPECT_FALSE(result.error().range);
  EXPECT_FALSE(result.error().diagnostic);
  return result.error().message;
}

TEST(FormatDriver, FormatsWithoutFault) {
  auto result = format_source(kSource);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(*result,
            "<div>\n  <p>a</p>\n  {# fmt: off #}\n<p>b</p>\n{# fmt: on #}\n  <pre> x </pre>\n</div>");
}

TEST(FormatDriver, ChangedCommentInventoryIsRefused) {
  CountingFault fault{[](int n, EditPlan& plan) {
    if (n == 1) plan.comments.begin()->second.content += "!";
  }};
  EXPECT_EQ(refusal(fault()), "formatted template changed the canonical markup comment inventory");
}

TEST(FormatDriver, ChangedProtectedBytesAreRefused) {
  CountingFault fault{[](int n, EditPlan& plan) {
    if (n == 1) plan.protected_ranges.push_back(ProtectedRange{0, 4, false});
  }};
  EXPECT_EQ(refusal(fault()), "formatted template changed protected suppression bytes");
}

TEST(FormatDriver, ChangedVerbatimBodyIsRefused) {
  CountingFault fault{[](int n, EditPlan& plan) {
    if (n == 1) plan.verbatim_bodies.front() += " ";
  }};
  EXPECT_EQ(refusal(fault()), "formatted template changed a verbatim body");
}

TEST(FormatDriver, EditThatNeverSettlesStopsAtThePassLimit) {
  // Every pass adds one more letter to the text of the first `p`.
  std::size_t limit = 0;
  CountingFault fault{[&](int n, EditPlan& plan) {
    const std::uint64_t text = plan.start_tags.at(1).close_end;
    plan.edits.push_back(SourceEdit{"a", text, text});
    if (n == 1) limit = pass_limit(plan);
  }};
  const std::string message = refusal(fault());
  EXPECT_EQ(message, fmt::format("formatter did not converge after {} passes", limit));
}

// The refusal of a pass that would grow the text beyond its bound: no text; the range of the
// line of the first `p`, where the faults below insert, which the message names too.
std::string growth_refusal(const PlanFault& fault) {
  auto result = format_source(kSource, fault);
  if (result) return "formatted: " + *result;
  EXPECT_EQ(result.error().kind, FormatErrorKind::Unsupported);
  EXPECT_EQ(format_error_code(result.error().kind), "nelvo.format.unsupported");
  EXPECT_EQ(result.error().range, (ByteRange{0, kSource.find('\n')}));
  EXPECT_TRUE(result.error().message.ends_with(
      fmt::format("; the layout of the line at bytes 0 to {} crosses it", kSource.find('\n'))))
      << result.error().message;
  EXPECT_FALSE(result.error().diagnostic);
  return result.error().message;
}

// A fault that inserts `text` after the first `p` start tag in the first pass.
CountingFault inserting(std::string text) {
  return CountingFault{[text = std::move(text)](int n, EditPlan& plan) {
    const std::uint64_t at = plan.start_tags.at(1).close_end;
    if (n == 1) plan.edits.push_back(SourceEdit{text, at, at});
  }};
}

TEST(FormatDriver, PassThatWouldGrowTheTextBeyondItsBoundIsRefused) {
  // Text that is not indentation, ten times the input: refused before it is made.
  CountingFault fault = inserting(std::string(10 * kSource.size(), 'a'));
  const std::string message = growth_refusal(fault());
  EXPECT_TRUE(message.starts_with(fmt::format("formatting would grow the page from {} to ", kSource.size()))) << message;
  EXPECT_TRUE(message.find(" bytes in one pass, beyond its bound of ") != std::string::npos) << message;
}

TEST(FormatDriver, IndentationCountsTowardTheBoundBeyondWhatTheTreeCallsFor) {
  // Lines indented as deep as a tree of this depth calls for, with a formatted expression's own
  // nesting under them, are what laying out writes: never refused, however many.
  std::string deep;
  for (int line = 0; line < 40; ++line) deep += "\n" + std::string(50 + line % 7, ' ') + "x";
  CountingFault allowed = inserting(deep);
  const auto result = format_source(kSource, allowed());
  ASSERT_FALSE(result);  // the second run, without the fault, gives other text
  EXPECT_EQ(result.error().message, "formatted template does not match the deterministic structural edit plan");
  // The same lines counted from a far-right column are a layout gone wrong.
  std::string far_right;
  for (int line = 0; line < 40; ++line) far_right += "\n" + std::string(1000, ' ') + "x";
  CountingFault refused = inserting(far_right);
  EXPECT_TRUE(growth_refusal(refused()).starts_with("formatting would grow the page")) << far_right;
}

TEST(FormatDriver, EveryRunAndCheckRefusesItsOwnFault) {
  // The first and second runs see k plans each, the third run one.
  CountingFault counter{[](int, EditPlan&) {}};
  ASSERT_TRUE(format_source(kSource, counter()));
  const int k = (counter.seen - 1) / 2;
  const int second_run = k + 1;
  const int third_run = 2 * k + 1;

  CountingFault contract{[&](int n, EditPlan& plan) {
    if (n == 1 || n == second_run) plan.edits.push_back(SourceEdit{"z", 8, 9});
  }};
  EXPECT_TRUE(refusal(contract()).starts_with(
      "formatted template changed the structural layout contract: formatter contract projection changed\nbefore: "));
  CountingFault unreproducible{[&](int n, EditPlan& plan) {
    if (n == second_run) plan.edits.push_back(SourceEdit{"", 999, 1000});
  }};
  EXPECT_TRUE(refusal(unreproducible()).starts_with("formatter could not reproduce its edit plan during verification: "));
  CountingFault other_text{[&](int n, EditPlan& plan) {
    if (n == second_run) plan.edits.push_back(SourceEdit{"z", 8, 9});
  }};
  EXPECT_EQ(refusal(other_text()), "formatted template does not match the deterministic structural edit plan");
  CountingFault second_pass{[&](int n, EditPlan& plan) {
    if (n == third_run) plan.edits.push_back(SourceEdit{"", 999, 1000});
  }};
  EXPECT_TRUE(refusal(second_pass()).starts_with("formatted template failed its second pass: "));
  CountingFault not_idempotent{[&](int n, EditPlan& plan) {
    if (n == third_run) plan.edits.push_back(SourceEdit{"z", 11, 12});  // the "a" of the output
  }};
  EXPECT_EQ(refusal(not_idempotent()), "formatted template was not byte-idempotent");
}

TEST(FormatDriver, IntermediatePassesMustReparse) {
  CountingFault fault{[](int n, EditPlan& plan) {
    if (n == 1) plan.edits.push_back(SourceEdit{"<b>", 5, 5});
  }};
  EXPECT_TRUE(refusal(fault()).starts_with("an intermediate formatter pass did not reparse: Parse error: "));
}

}  // namespace
}  // namespace template_formatter
