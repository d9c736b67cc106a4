// Hostile input: every parse ends in a resource or a resource with errors, never a crash or a
// stack overflow; slices and ranges always lie inside the source (these run under the sanitizers).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fluent/parser.h"
#include "stack_guard/stack_guard.h"
#include "stack_guard/thread_with_stack.h"
#include "tree_dump.h"
#include "unicode/utf8.h"

namespace fluent {
namespace {

std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  text.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

// Parses, checks every slice and range against the source; reports whether it was accepted.
bool survives(const std::string& source) {
  const auto parsed = parse_resource(SourceSlice::whole(source));
  const Resource& resource = parsed ? *parsed : parsed.error().resource;
  const std::string dump = testing::dump_resource(resource, source);
  EXPECT_EQ(dump.find("<bad slice>"), std::string::npos) << source;
  if (parsed) return true;
  const bool valid_utf8 = unicode::is_valid_utf8(source);
  std::size_t previous_end = 0;
  for (const ParseError& error : parsed.error().errors) {
    EXPECT_FALSE(error.description.empty());
    EXPECT_LE(error.position.start, error.position.end);
    EXPECT_LE(error.position.end, source.size());
    EXPECT_LE(previous_end, error.junk.start) << source;
    EXPECT_LT(error.junk.start, error.junk.end) << source;
    EXPECT_LE(error.junk.start, error.position.start) << source;
    if (valid_utf8) {
      EXPECT_TRUE(unicode::is_char_boundary(source, error.position.start));
      EXPECT_TRUE(unicode::is_char_boundary(source, error.position.end));
    }
    previous_end = error.junk.end;
  }
  return false;
}

TEST(HostileInput, DeepNestingIsAnErrorForEveryConstruct) {
  constexpr std::size_t kDeep = 100000;
  EXPECT_FALSE(survives("key = " + repeated("{", kDeep)));
  EXPECT_FALSE(survives("key = " + repeated("{ ", kDeep) + "$x" + repeated(" }", kDeep)));
  EXPECT_FALSE(survives("key = { " + repeated("F(", kDeep) + repeated(")", kDeep) + " }"));
  EXPECT_FALSE(survives("key = { " + repeated("-t(", kDeep) + repeated(")", kDeep) + " }"));
  EXPECT_FALSE(survives("key = " + repeated("{ $x ->\n *[a] ", kDeep) + "x" + repeated("\n}", kDeep)));
  const auto parsed = parse_resource(SourceSlice::whole("key = " + repeated("{", kDeep)));
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error().errors.at(0).kind, ParseErrorKind::nesting_too_deep);
}

TEST(HostileInput, NestingUpToTheLimitIsAccepted) {
  EXPECT_TRUE(survives("key = " + repeated("{", kMaxNesting) + "$x" + repeated("}", kMaxNesting)));
  EXPECT_FALSE(survives("key = " + repeated("{", kMaxNesting + 1) + "$x" + repeated("}", kMaxNesting + 1)));
  EXPECT_TRUE(survives("key = { " + repeated("F(", kMaxNesting - 1) + repeated(")", kMaxNesting - 1) + " }"));
  EXPECT_FALSE(survives("key = { " + repeated("F(", kMaxNesting) + repeated(")", kMaxNesting) + " }"));
  // A placeable and a select per level.
  EXPECT_TRUE(survives("key = " + repeated("{ $x ->\n *[a] ", kMaxNesting / 2) + "x" + repeated("\n}", kMaxNesting / 2)));
  EXPECT_FALSE(survives("key = " + repeated("{ $x ->\n *[a] ", kMaxNesting / 2 + 1) + "x" + repeated("\n}", kMaxNesting / 2 + 1)));
}

// A stack too small for a nesting the limit allows ends the parse at the refusal: the errors found
// before it stand, and nothing after it is read, so that no caller takes the rest for a verdict.
TEST(HostileInput, AStackTooSmallForTheNestingEndsTheParseThere) {
  // The first error asks nothing of the stack guard, so a stack of any size finds it.
  const std::string source =
      "!a\n" + ("deep = " + repeated("{ ", 90) + "x" + repeated(" }", 90)) + "\nb = {\nok = fine\n";
  const auto on_main = parse_resource(SourceSlice::whole(source));
  ASSERT_FALSE(on_main.has_value());
  EXPECT_EQ(on_main.error().errors.size(), 2u);
  EXPECT_FALSE(on_main.error().refused_for_stack());
  std::vector<ParseErrorKind> kinds;
  std::size_t entries = 0;
  stack_guard_testing::run_on_stack_of(stack_guard::kLeastMargin + 8192, [&] {
    const auto parsed = parse_resource(SourceSlice::whole(source));
    ASSERT_FALSE(parsed.has_value());
    EXPECT_TRUE(parsed.error().refused_for_stack());
    for (const ParseError& error : parsed.error().errors) kinds.push_back(error.kind);
    entries = parsed.error().resource.body.size();
  });
  EXPECT_EQ(kinds,
            (std::vector<ParseErrorKind>{on_main.error().errors.front().kind, ParseErrorKind::too_deep_for_stack}));
  EXPECT_EQ(entries, 2u);  // the Junk of "!a" and of "deep"
}

TEST(HostileInput, LargeInputsStayLinear) {
  constexpr std::size_t kCount = 100000;
  EXPECT_TRUE(survives("key = { F(" + [&] {
    std::string named;
    for (std::size_t i = 0; i < kCount; ++i) named += "n" + std::to_string(i) + ": 1, ";
    return named;
  }() + ") }\n"));
  EXPECT_TRUE(survives("key = start\n" + repeated("    line\n", kCount)));
  EXPECT_TRUE(survives("key = { $x ->\n" + repeated("  [a] A\n", kCount) + " *[b] B\n}\n"));
  EXPECT_TRUE(survives(repeated("# comment\n", kCount) + "key = v\n"));
  EXPECT_FALSE(survives(repeated("!junk\n", kCount)));
  EXPECT_FALSE(survives(repeated("key = {\n", kCount)));
  EXPECT_FALSE(survives("key = " + repeated("\n", kCount) + "{"));
  EXPECT_TRUE(survives("key = " + std::string(1 << 20, 'x')));
}

// Fixtures that between them reach every construct.
const std::vector<std::string> kFixtures = {
    "### Resource\n\n## Group\n\n# Comment\nkey = Hello { $name }!\n    .title = Title\n",
    "-brand = { $case ->\n   *[nominative] Nelvo\n    [genitive] Nelvos\n  }\n    .gender = neuter\n",
    "emails = { $count ->\n    [0] No mail\n    [one] One mail\n   *[other] { NUMBER($count, style: \"decimal\") } mails\n}\n",
    "ref = { msg.attr } { -brand(case: \"genitive\") } { \"\\u0041\\U01F600\\\\\\\"\" } { -1.5 }\r\n",
    "multi =\r\n    first\r\n\r\n      second\r\n    { $x }\r\n",
    "sel = { -brand.gender ->\n    [neuter] it\n   *[other] they\n}\nnext = { { { $deep } } }\n",
    "broken = { $x\n  oops }\n.attr\n-term\n# c\n##bad\nok = fine\n",
};

TEST(HostileInput, EveryPrefixOfEveryFixture) {
  for (const std::string& fixture : kFixtures) {
    for (std::size_t length = 0; length <= fixture.size(); ++length) survives(fixture.substr(0, length));
  }
}

// Mutations edit whole characters: the parser takes UTF-8 text, as every caller has.
TEST(HostileInput, RandomMutationsOfTheFixtures) {
  std::mt19937 random(20261214);
  const std::vector<std::string> alphabet = {"{", "}", "[", "]", "*", ".", "-", "$", "#", "\"", "\\", ":", ",", "(",
                                             ")", "=", ">", " ", "\n", "\r", "\t", "u", "U", "0", "a", "1", "Z", "\xc3\xa9"};
  for (int round = 0; round < 4000; ++round) {
    std::string text = kFixtures[random() % kFixtures.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int edit = 0; edit < edits && !text.empty(); ++edit) {
      std::size_t at = random() % text.size();
      while (!unicode::is_char_boundary(text, at)) --at;
      const std::size_t length = unicode::decode_at(text, at).length;
      const std::string& piece = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0: text.insert(at, piece); break;
        case 1: text.erase(at, length); break;
        default: text.replace(at, length, piece); break;
      }
    }
    survives(text);
  }
}

}  // namespace
}  // namespace fluent
