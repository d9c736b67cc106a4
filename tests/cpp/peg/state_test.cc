// The recognition engine on a toy grammar: node production per rule kind and mode, truncation on
// backtracking, lookahead polarity, and each rule of failure recording.
#include <gtest/gtest.h>

#include <string>

#include "peg/state.h"

namespace {

// The enumerator order carries meaning: toy_name indexes its table with the value, and failure
// lists come out sorted by it, so letter (1) is named before digit (2) and quoted (7) last. Move
// or add a rule and both the table and several expected messages must follow.
enum class Toy : std::uint8_t { top, letter, digit, word, pair, inner, outer, quoted };

using ToyState = peg::State<Toy>;
using peg::RuleKind;

std::string_view toy_name(Toy rule) {
  // One entry per enumerator, in the same order; the lookup has no bounds check, so a rule without
  // an entry would read past the array.
  static constexpr std::string_view names[] = {"top", "letter", "digit", "word", "pair", "inner", "outer", "quoted"};
  return names[static_cast<int>(rule)];
}

// Matches one character from a to z as a normal rule, so outside atomic mode a match leaves a node
// and a failure leaves a record. Together with digit it is the building block of nearly all the
// tests below.
bool letter(ToyState& s) {
  return s.rule<RuleKind::normal>(Toy::letter, [&] { return s.character_if([](char32_t c) { return c >= 'a' && c <= 'z'; }); });
}
bool digit(ToyState& s) {
  return s.rule<RuleKind::normal>(Toy::digit, [&] { return s.character_if([](char32_t c) { return c >= '0' && c <= '9'; }); });
}

// Pre-order dump: rule[start,end](children).
std::string dump(const peg::NodeList<Toy>& nodes) {
  std::string out;
  for (const peg::MatchNode<Toy> node : nodes) {
    // Separates siblings. The recursive call for children starts with an empty string of its own,
    // so a first child follows its parenthesis directly, as in "top[0,2](letter[0,1]
    // letter[1,2])".
    if (!out.empty()) out += ' ';
    out += std::string(toy_name(node.rule())) + "[" + std::to_string(node.start()) + "," + std::to_string(node.end()) + "]";
    if (node.has_children()) out += "(" + dump(node.children()) + ")";
  }
  return out;
}

// Takes the failure out of the state and renders it with the toy names. Where a test needs the
// nodes as well, it calls this first and take_recognition afterwards.
std::string message(ToyState& s) { return peg::failure_message(s.take_failure(), toy_name); }

TEST(Nodes, NormalRulesNestAndFailedAlternativesLeaveNothing) {
  ToyState s("ab");
  const bool matched = s.rule<RuleKind::normal>(Toy::top, [&] {
    // The third iteration starts at the end of the text, where both alternatives fail; that ends
    // the repeat without failing it, so top still matches.
    s.repeat([&] { return s.sequence([&] { return letter(s) && digit(s); }) || letter(s); });
    return true;
  });
  ASSERT_TRUE(matched);
  // Each iteration first tries letter+digit, fails at the digit and drops that letter node.
  EXPECT_EQ(dump(s.take_recognition().top_level()), "top[0,2](letter[0,1] letter[1,2])");
}

// Runs one grammar on one text with and without records. Skipping them may change the failure
// message but not the node tree, which is why the two dumps are compared with each other and not
// with a literal.
TEST(Nodes, SkippingRecordsChangesNoNodeAndRecordsNothing) {
  const auto run = [](ToyState& s) {
    return s.rule<RuleKind::normal>(Toy::top, [&] {
      // On "a1bc2d" the iterations take a1, b, c2 and d, so both the pair and the fallback to a
      // single letter are used.
      s.repeat([&] { return s.sequence([&] { return letter(s) && digit(s); }) || letter(s); });
      return true;
    });
  };
  ToyState kept("a1bc2d");
  ToyState skipped("a1bc2d", ToyState::Records::skipped);
  ASSERT_TRUE(run(kept));
  ASSERT_TRUE(run(skipped));
  // The farthest failures are both at 6: digit fails after the d, then letter fails at the start
  // of the next iteration.
  EXPECT_EQ(message(kept), "expected letter or digit");
  EXPECT_EQ(message(skipped), "unknown parsing error");
  EXPECT_EQ(dump(skipped.take_recognition().top_level()), dump(kept.take_recognition().top_level()));
}

// Atomic mode suppresses the node of letter at 0. The compound rule turns node production on again
// for itself and for what it calls, so pair and the digit inside it both appear.
TEST(Nodes, AtomicHidesInnerNodesUnlessACompoundRuleSwitchesBack) {
  ToyState s("a1");
  s.rule<RuleKind::atomic>(Toy::word, [&] {
    return letter(s) && s.rule<RuleKind::compound>(Toy::pair, [&] { return digit(s); });
  });
  EXPECT_EQ(dump(s.take_recognition().top_level()), "word[0,2](pair[1,2](digit[1,2]))");
}

TEST(Nodes, AtomicRuleInsideAtomicModeHasNoNode) {
  ToyState s("a");
  s.rule<RuleKind::atomic>(Toy::outer, [&] {
    return s.rule<RuleKind::atomic>(Toy::inner, [&] { return letter(s); });
  });
  // Neither inner nor letter shows, because both start in atomic mode; outer keeps its node
  // because it was started outside it.
  EXPECT_EQ(dump(s.take_recognition().top_level()), "outer[0,1]");
}

TEST(Nodes, LookaheadsProduceNoNodesAndConsumeNothing) {
  ToyState s("a");
  ASSERT_TRUE(s.rule<RuleKind::compound>(Toy::top, [&] {
    // Had the first lookahead consumed the a, the closing letter would fail at the end of the
    // text; had it kept its node, the dump would list letter twice.
    return s.lookahead(true, [&] { return letter(s); }) && s.lookahead(false, [&] { return digit(s); }) && letter(s);
  }));
  EXPECT_EQ(dump(s.take_recognition().top_level()), "top[0,1](letter[0,1])");
}

TEST(Nodes, SilentRulesHaveNoNodeOfTheirOwn) {
  ToyState s("a1");
  // The digit is consumed in atomic mode and so has no node, and neither silent wrapper adds one;
  // the letter is left at the top level without a parent.
  ASSERT_TRUE(s.silent([&] { return letter(s) && s.silent_atomic([&] { return digit(s); }); }));
  EXPECT_EQ(dump(s.take_recognition().top_level()), "letter[0,1]");
}

// A node is dropped when its rule fails, not when its range is empty. Here the repeat matches zero
// letters, word succeeds at 0, and the node [0,0] stays.
TEST(Nodes, EmptyMatchKeepsItsNode) {
  ToyState s("1");
  ASSERT_TRUE(s.rule<RuleKind::normal>(Toy::word, [&] {
    s.repeat([&] { return letter(s); });
    return true;
  }));
  EXPECT_EQ(dump(s.take_recognition().top_level()), "word[0,0]");
}

TEST(Items, CaseInsensitiveLiteralFoldsAsciiOnlyAndEndsOnABoundary) {
  ToyState upper("SCRIPT");
  EXPECT_TRUE(upper.literal_ascii_insensitive("script"));
  EXPECT_EQ(upper.position(), 6u);
  // The literal is split in two because a hex escape takes as many hex digits as follow: joined
  // up, the e of "ey" would become part of the last escape.
  ToyState kelvin("\xE2\x84\xAA" "ey");  // KELVIN SIGN folds to k only under full case folding
  EXPECT_FALSE(kelvin.literal_ascii_insensitive("key"));
  // All three bytes of the wanted literal match here, but the match would end after the first byte
  // of a two-byte character, so it must be refused.
  ToyState cut("ab\xC3\xA9");
  EXPECT_FALSE(cut.literal_ascii_insensitive("ab\xC3"));
}

// The first character is four bytes long, so one call moves the position from 0 to 4. The second
// call takes the x, and the third fails because the text is used up.
TEST(Items, AnyTakesWholeCharacters) {
  ToyState s("\xF0\x9F\x98\x80x");
  EXPECT_TRUE(s.any());
  EXPECT_EQ(s.position(), 4u);
  EXPECT_TRUE(s.any());
  EXPECT_FALSE(s.any());
}

// ---- Failure recording.

TEST(Records, EmptyListsGiveUnknownError) {
  ToyState s("x");
  EXPECT_EQ(message(s), "unknown parsing error");
}

TEST(Records, FailingRuleIsExpectedAtItsStart) {
  ToyState s("x");
  EXPECT_FALSE(digit(s));
  const auto report = s.take_failure();
  EXPECT_EQ(report.position, 0u);
  // The rule is listed at the position where it was tried, with nothing consumed before it.
  EXPECT_EQ(report.expected, std::vector<Toy>{Toy::digit});
  EXPECT_TRUE(report.unexpected.empty());
}

TEST(Records, FartherFailureReplacesEarlierRecords) {
  ToyState s("ab!");
  s.rule<RuleKind::normal>(Toy::top, [&] {
    s.repeat([&] { return letter(s); });  // letter fails at 2
    return digit(s);                      // digit fails at 2
  });
  // top started at 0, before the farthest position 2, so it is not recorded.
  const auto report = s.take_failure();
  EXPECT_EQ(report.position, 2u);
  EXPECT_EQ(report.expected, (std::vector<Toy>{Toy::letter, Toy::digit}));
}

// When a failing rule has left exactly one record at its own start, that record is kept and the
// rule adds none: digit says more than outer would.
TEST(Records, SingleInnerRecordStandsForTheFailingRule) {
  ToyState s("!");
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::outer, [&] { return digit(s); }));
  EXPECT_EQ(message(s), "expected digit");
}

// With two inner records the more general name wins: digit and letter are cut away and outer is
// recorded in their place.
TEST(Records, TwoInnerRecordsAreReplacedByTheFailingRule) {
  ToyState s("!");
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::outer, [&] { return digit(s) || letter(s); }));
  EXPECT_EQ(message(s), "expected outer");
}

TEST(Records, RuleWithoutInnerRecordsIsRecordedItself) {
  ToyState s("!");
  // A literal is not a rule and leaves no record, so quoted finds nothing that could stand for it
  // and is recorded by name.
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::quoted, [&] { return s.literal('"'); }));
  EXPECT_EQ(message(s), "expected quoted");
}

TEST(Records, RecordsOfEarlierRulesAtTheSamePositionStay) {
  ToyState s("!");
  EXPECT_FALSE(digit(s));
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::outer, [&] { return digit(s) || letter(s); }));
  // outer cuts back only what was recorded while it ran, and digit is listed once.
  const auto report = s.take_failure();
  EXPECT_EQ(report.expected, (std::vector<Toy>{Toy::digit, Toy::outer}));
}

// The attempts run quoted, digit, letter, while the message follows the enumerator values 1, 2 and
// 7. This also fixes the form for three names, with a comma before "or".
TEST(Records, ListsAreSortedByRuleNumberNotByAttempt) {
  ToyState s("!");
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::quoted, [&] { return false; }));
  EXPECT_FALSE(digit(s));
  EXPECT_FALSE(letter(s));
  EXPECT_EQ(message(s), "expected letter, digit, or quoted");
}

TEST(Records, RuleThatStartedBeforeTheFarthestPositionIsNotListed) {
  ToyState s("a!");
  // The first letter takes the a and the second fails at 1. When word then fails, its start 0 lies
  // before 1, so letter alone is reported.
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::word, [&] { return letter(s) && letter(s); }));
  EXPECT_EQ(s.take_failure().expected, std::vector<Toy>{Toy::letter});
}

TEST(Records, NothingIsRecordedInsideAtomicRules) {
  ToyState s("a!");
  // The second letter fails at 1 in atomic mode and is not recorded. The farthest recorded
  // position therefore stays 0, where word itself fails.
  EXPECT_FALSE(s.rule<RuleKind::atomic>(Toy::word, [&] { return letter(s) && letter(s); }));
  // The atomic rule itself is recorded in the mode around it.
  const auto report = s.take_failure();
  EXPECT_EQ(report.position, 0u);
  EXPECT_EQ(report.expected, std::vector<Toy>{Toy::word});
}

TEST(Records, CompoundRuleInsideAtomicRecordsAgain) {
  ToyState s("a!");
  EXPECT_FALSE(s.rule<RuleKind::atomic>(Toy::word, [&] {
    // The compound rule switches recording on, so digit is recorded at 1. The surrounding word
    // fails too but began at 0, before that position, and is not added.
    return letter(s) && s.rule<RuleKind::compound>(Toy::pair, [&] { return digit(s); });
  }));
  EXPECT_EQ(message(s), "expected digit");  // at 1: digit alone, standing for pair
}

TEST(Records, NegativeLookaheadRecordsMatchesAsUnexpectedAndNotFailures) {
  ToyState s("a");
  // In negative mode the roles swap: digit fails and leaves nothing, then letter matches and is
  // recorded as unexpected. Because the body matched, the lookahead fails.
  EXPECT_FALSE(s.lookahead(false, [&] { return digit(s) || letter(s); }));
  EXPECT_EQ(message(s), "unexpected letter");
}

TEST(Records, PositiveLookaheadRecordsFailuresAsExpected) {
  ToyState s("a");
  EXPECT_FALSE(s.lookahead(true, [&] { return digit(s); }));
  EXPECT_EQ(message(s), "expected digit");
}

TEST(Records, PolarityFlipsInsideNestedLookaheads) {
  ToyState s("a");
  // !(!letter): the inner lookahead runs letter in positive mode, where a failure would record.
  EXPECT_TRUE(s.lookahead(false, [&] { return s.lookahead(false, [&] { return letter(s); }); }));
  // &(!digit): digit runs in negative mode; failing there records nothing.
  EXPECT_TRUE(s.lookahead(true, [&] { return s.lookahead(false, [&] { return digit(s); }); }));
  // !(&letter): letter runs in negative mode and matches, so it is unexpected.
  EXPECT_FALSE(s.lookahead(false, [&] { return s.lookahead(true, [&] { return letter(s); }); }));
  // The message names letter once as unexpected and expects nothing, which also shows that the two
  // lookaheads that held left no record behind.
  EXPECT_EQ(message(s), "unexpected letter");
}

// Both records are made at position 0, since a failed lookahead consumes nothing. The unexpected
// part comes first in the message, with a semicolon between the two.
TEST(Records, BothListsMakeTheCombinedMessage) {
  ToyState s("a");
  EXPECT_FALSE(s.lookahead(false, [&] { return letter(s); }));
  EXPECT_FALSE(digit(s));
  EXPECT_EQ(message(s), "unexpected letter; expected digit");
}

TEST(Records, OneUnexpectedRecordAlsoStandsForTheFailingRule) {
  ToyState s("a");
  EXPECT_FALSE(s.rule<RuleKind::normal>(Toy::word, [&] {
    // The lookahead fails on the a, so digit is never tried. The single unexpected record then
    // stands for word, just as a single expected one would.
    return s.lookahead(false, [&] { return letter(s); }) && digit(s);
  }));
  EXPECT_EQ(message(s), "unexpected letter");
}

TEST(Records, TwoNamesAreJoinedWithOr) {
  ToyState s("!");
  EXPECT_FALSE(letter(s));
  EXPECT_FALSE(digit(s));
  EXPECT_EQ(message(s), "expected letter or digit");
}

// Calls the formatter directly on two lists of names, the expected ones first and the unexpected
// ones second, although the message prints them the other way round. An empty list drops its half
// of the message.
TEST(Records, MessageFormsJoinNames) {
  const std::string_view one[] = {"a"};
  const std::string_view three[] = {"a", "b", "c"};
  EXPECT_EQ(peg::failure_message(three, {}), "expected a, b, or c");
  EXPECT_EQ(peg::failure_message({}, three), "unexpected a, b, or c");
  EXPECT_EQ(peg::failure_message(one, one), "unexpected a; expected a");
}

TEST(Records, StepsCountRuleAttempts) {
  ToyState s("abc");
  s.repeat([&] { return letter(s); });
  // Three attempts match a, b and c, and the fourth fails at the end of the text and is counted as
  // well.
  EXPECT_EQ(s.steps(), 4u);
}

}  // namespace

namespace {

// The failure report after a failing rule at `at`, with a record at 1 made before, in the given
// atomicity (0 non-atomic, 1 compound, 2 atomic) and lookahead (0 none, 1 positive, 2 negative).
template <peg::RuleKind kind>
peg::FailureReport<Toy> after_failing(bool shortcut, int mode, int lookahead, std::size_t at) {
  ToyState s("abc");
  s.move_to(1);
  digit(s);  // a record at 1
  // The record sits at 1, so the three positions the caller passes try the rule before it (0), at
  // the same place (1) and beyond it (2), where a new record would replace the old one.
  s.move_to(at);
  const auto attempt = [&] {
    // The two ways under comparison: the shortcut never runs a body, while the other branch runs a
    // rule whose body fails at once without consuming.
    if (shortcut) return s.fail<kind>(Toy::quoted);
    return s.rule<kind>(Toy::quoted, [] { return false; });
  };
  const auto in_lookahead = [&] {
    if (lookahead == 0) return attempt();
    return s.lookahead(lookahead == 1, [&] { return attempt(); });
  };
  const auto in_mode = [&] {
    if (mode == 0) return in_lookahead();
    // The "|| true" makes outer succeed whatever the attempt returns. If outer failed, it would
    // take part in the recording itself and could cover a difference between the two ways.
    if (mode == 1) return s.rule<RuleKind::compound>(Toy::outer, [&] { return in_lookahead() || true; });
    return s.rule<RuleKind::atomic>(Toy::outer, [&] { return in_lookahead() || true; });
  };
  // The result is dropped on purpose, as the records are what is compared.
  in_mode();
  return s.take_failure();
}

// Covers three modes, three lookaheads, three positions and three rule kinds, 81 comparisons in
// all. On a mismatch the printed digits give the case: 120 means compound mode, negative
// lookahead, position 0.
TEST(Records, FailShortcutEqualsRunningAFailingRule) {
  for (int mode = 0; mode < 3; ++mode) {
    for (int lookahead = 0; lookahead < 3; ++lookahead) {
      for (std::size_t at : {0, 1, 2}) {
        EXPECT_EQ(after_failing<RuleKind::normal>(true, mode, lookahead, at),
                  after_failing<RuleKind::normal>(false, mode, lookahead, at))
            << mode << lookahead << at;
        EXPECT_EQ(after_failing<RuleKind::atomic>(true, mode, lookahead, at),
                  after_failing<RuleKind::atomic>(false, mode, lookahead, at))
            << mode << lookahead << at;
        EXPECT_EQ(after_failing<RuleKind::compound>(true, mode, lookahead, at),
                  after_failing<RuleKind::compound>(false, mode, lookahead, at))
            << mode << lookahead << at;
      }
    }
  }
}

}  // namespace
