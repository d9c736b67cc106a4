/*
 * Follows embedded bodies from a template, through a plan of requests for outside formatters, to
 * the composed source. Preparing lays out the template and issues one request per body it can
 * offer, and finishing takes that same plan with the replies and puts the new bodies in place.
 * Replies are tied to the plan by its id and to a body by its region id. The remaining tests cover
 * the plan id, the reindenting of a reply, and the replies that are refused.
 */
#include "template_formatter/embedded_format.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace template_formatter {
namespace {

// Both ids are pinned in full, so a change in what is hashed or in how the id is written shows up
// here.
TEST(PlanIdFor, DigestOfTheDomainTagNulAndText) {
  EXPECT_EQ(plan_id_for(""), "sha256:497449a4ce898a729ed78f32a66dd1c8e9ae1f71f7b4002235ca220d7b3cce98");
  EXPECT_EQ(plan_id_for("<p>x</p>\n"), "sha256:1e3e49eeb61a1626327d11c653e3929d2d2ff86896900b7b8c9a4ca69556d9af");
}

struct ReindentCase {
  std::string text;
  std::uint64_t indent;
  std::string newline;
  std::string expected;
};

class ReindentProviderOutput : public ::testing::TestWithParam<ReindentCase> {};

TEST_P(ReindentProviderOutput, Reframes) {
  const ReindentCase& c = GetParam();
  EXPECT_EQ(reindent_provider_output(c.text, c.indent, c.newline), c.expected);
}

// The text loses its common indentation, gets the requested one on each line, blank lines
// included, and is framed by line breaks. The last line is left two columns shallower for the end
// tag: an indent of 6 ends with four spaces, while 2 and 0 end with none. Text with nothing but
// whitespace gives an empty body without a frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReindentProviderOutput,
    ::testing::Values(ReindentCase{"a();\nb();\n", 2, "\n", "\n  a();\n  b();\n"},
                      ReindentCase{"a();\nb();\n", 6, "\n", "\n      a();\n      b();\n    "},
                      ReindentCase{"        a();\n        b();", 2, "\n", "\n  a();\n  b();\n"},
                      ReindentCase{"a();\n\nb();", 2, "\r\n", "\r\n  a();\r\n  \r\n  b();\r\n"},
                      ReindentCase{"", 2, "\n", ""}, ReindentCase{"\n  \n\n", 4, "\n", ""},
                      ReindentCase{"x", 0, "\r", "\rx\r"}));

TEST(PrepareEmbeddedFormat, OffersBodiesAndExplainsTheOthers) {
  auto plan = prepare_embedded_format(
      "<div>\n    <script>\n  let a = 1;\n    </script>\n<style type=\"text/less\">a{}</style>\n"
      "<script></script><style>\n  a { b: c }\n</style></div>");
  ASSERT_TRUE(plan.has_value()) << testing::describe(plan.error());
  // The number in a region id counts script and style elements together, including those not
  // offered. The less style is 1 and the empty script 2, so the last style is 3. The empty script
  // gets neither a request nor a notice.
  ASSERT_EQ(plan->requests.size(), 2u);
  EXPECT_EQ(plan->requests[0].region_id, "script-body-0");
  EXPECT_EQ(plan->requests[0].normalized_body, "let a = 1;");
  EXPECT_EQ(plan->requests[0].indent, 4u);
  EXPECT_EQ(plan->requests[1].region_id, "style-body-3");
  ASSERT_EQ(plan->notices.size(), 1u);
  EXPECT_EQ(plan->notices[0].region_id, "style-body-1");
  EXPECT_EQ(plan->notices[0].language, EmbeddedLanguage::Alternate);
  // The id is derived from the laid-out source, not from the text passed in.
  EXPECT_EQ(plan->id, plan_id_for(plan->formatted_source));

  // The replies come in the opposite order to the requests, so they have to be matched by region
  // id. An unchanged reply carries no text and here names no provider, which leaves one provider
  // in the result.
  const std::vector<EmbeddedResult> replies = {
      {.status = "formatted", .plan_id = plan->id, .region_id = "style-body-3", .text = "a {\n  b: c;\n}\n",
       .provider = "css@1"},
      {.status = "unchanged", .plan_id = plan->id, .region_id = "script-body-0"},
  };
  auto composed = finish_embedded_format(*plan, replies);
  ASSERT_TRUE(composed.has_value()) << testing::describe(composed.error());
  EXPECT_NE(composed->source.find("<style>\n    a {\n      b: c;\n    }\n  </style>"), std::string::npos)
      << composed->source;
  EXPECT_EQ(composed->providers, std::vector<std::string>{"css@1"});
  EXPECT_EQ(composed->notices, plan->notices);
}

TEST(FinishEmbeddedFormat, OutputThatBreaksTheTemplateIsRefusedWithTheRegionRange) {
  auto plan = prepare_embedded_format("<script>\n  x();\n</script>\n");
  ASSERT_TRUE(plan.has_value());
  ASSERT_EQ(plan->requests.size(), 1u);
  const ByteRange range = plan->requests[0].range;
  // Sends one reply for the only region and turns the outcome into a string, so that acceptance
  // and refusal are compared alike.
  const auto finish = [&](std::string_view text) {
    const EmbeddedResult reply{.status = "formatted", .plan_id = plan->id, .region_id = "script-body-0", .text = text};
    auto result = finish_embedded_format(*plan, std::span(&reply, 1));
    return result ? std::string("accepted") : testing::describe(result.error());
  };
  const std::string at = " @" + std::to_string(range.start) + ".." + std::to_string(range.end);
  // The end tag is found in any case and reported in lower case.
  EXPECT_EQ(finish("x('</SCRIPT>');"),
            "nelvo.format.provider-invalid: provider output for script-body-0 contains forbidden delimiter </script" + at);
  EXPECT_EQ(finish("x('{#');"),
            "nelvo.format.provider-invalid: provider output for script-body-0 contains forbidden Nelvo delimiter {#" + at);
  // Indenting the second line of this template literal would change the string it stands for.
  EXPECT_EQ(finish("x(`a\nb`);"),
            "nelvo.format.provider-invalid: provider output for script-body-0 contains language bytes that cannot be "
            "reframed safely" + at);
  // Only the end tag of the element's own kind is forbidden, so a style end tag inside a script
  // passes.
  EXPECT_EQ(finish("x('</style>');"), "accepted");
}

// No page prepare_embedded_format makes is known to keep a body moving, so the plan is made wrong
// on purpose: the request for the first body names the second element, in a block that starts on
// the first end tag's line, so the element stands two columns deeper than the body framed for it
// and moves again every round.
TEST(FinishEmbeddedFormat, ABodyStillMovingAfterTheRoundsIsRefusedAtItsElement) {
  auto plan = prepare_embedded_format("<div>\n  <span><script>\n    x();\n  </script><div>\n    <script>y()</script>\n  </div></span>\n</div>");
  ASSERT_TRUE(plan.has_value()) << testing::describe(plan.error());
  ASSERT_EQ(plan->requests.size(), 2u);
  // Dropping the second request lets a single reply answer the plan. The remaining request keeps
  // its region id, so the reply still matches while the index points at the other element.
  plan->requests.pop_back();
  plan->requests[0].region_index = 1;
  const EmbeddedResult reply{.status = "formatted", .plan_id = plan->id, .region_id = "script-body-0", .text = "x();"};
  auto composed = finish_embedded_format(*plan, std::span(&reply, 1));
  ASSERT_FALSE(composed.has_value()) << composed->source;
  EXPECT_EQ(composed.error().kind, FormatErrorKind::ProviderInvalid);
  EXPECT_EQ(composed.error().message, "composed embedded output changed the stable outer Nelvo layout");
  ASSERT_TRUE(composed.error().range.has_value());
  // The reported range is as long as a bare script start tag, 8 bytes, and so does not span the
  // body.
  EXPECT_EQ(composed.error().range->end - composed.error().range->start, std::string_view("<script>").size());
}

}  // namespace
}  // namespace template_formatter
