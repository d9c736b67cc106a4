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

TEST(FormatDriver, PassThatWouldGrowTheTextBeyondItsBoundIsRefused) {
  // Text that is not indentation, ten times the input: refused before it is made.
  CountingFault fault{[](int n, EditPlan& plan) {
    const std::uint64_t text = plan.start_tags.at(1).close_end;
    if (n == 1) plan.edits.push_back(SourceEdit{std::string(10 * kSource.size(), 'a'), text, text});
  }};
  const std::string message = refusal(fault());
  EXPECT_TRUE(message.starts_with(fmt::format("a formatter pass would grow the text from {} to ", kSource.size())))
      << message;
}

TEST(FormatDriver, IndentationCountsTowardTheBound) {
  // Deep indentation is what laying out a deep tree writes: not refused however wide.
  CountingFault fault{[](int n, EditPlan& plan) {
    const std::uint64_t text = plan.start_tags.at(1).close_end;
    if (n == 1) plan.edits.push_back(SourceEdit{"\n" + std::string(10 * kSource.size(), ' '), text, text});
  }};
  const std::string message = refusal(fault());
  EXPECT_FALSE(message.starts_with("a formatter pass would grow")) << message;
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
