// Entries that hold several nodes: consecutive sibling nodes of one character rule share an entry
// (a run), a wrapper's node shares its only child's entry (a chain), and the views give every node
// back exactly as if each had an entry of its own.
#include <gtest/gtest.h>

#include <string>

#include "peg/state.h"

namespace {

enum class Glyph : std::uint8_t { top, group, ch, other, mark, item, choice, pair };

}  // namespace

template <>
struct peg::RuleTraits<Glyph> {
  static constexpr bool is_character_rule(Glyph rule) { return rule == Glyph::ch || rule == Glyph::other; }
  static constexpr bool is_wrapper(Glyph rule) { return rule == Glyph::item || rule == Glyph::choice; }
};

namespace {

using State = peg::State<Glyph>;
using peg::RuleKind;

std::string_view glyph_name(Glyph rule) {
  static constexpr std::string_view names[] = {"top", "group", "ch", "other", "mark", "item", "choice", "pair"};
  return names[static_cast<int>(rule)];
}

std::string dump(const peg::NodeList<Glyph>& nodes) {
  std::string out;
  for (const peg::MatchNode<Glyph> node : nodes) {
    if (!out.empty()) out += ' ';
    out += std::string(glyph_name(node.rule())) + "[" + std::to_string(node.start()) + "," +
           std::to_string(node.end()) + "]";
    if (node.has_children()) out += "(" + dump(node.children()) + ")";
  }
  return out;
}

// Any character but "(", ")", "!" and "-".
bool ch(State& s) {
  return s.rule<RuleKind::normal>(Glyph::ch, [&] {
    return s.character_if([](char32_t c) { return c != '(' && c != ')' && c != '!' && c != '-'; });
  });
}
bool other(State& s) {
  return s.rule<RuleKind::normal>(Glyph::other, [&] { return s.literal('-'); });
}
bool mark(State& s) {
  return s.rule<RuleKind::normal>(Glyph::mark, [&] { return s.literal('!'); });
}

// top = item*, item = "(" group ")" | ch | other | mark, group = item*; groups nest by recursion
// (the inputs are small). When `taken` is set, a stretch of plain characters is taken at once
// through State::characters instead of character by character.
bool items(State& s, bool taken);
bool group(State& s, bool taken) {
  return s.sequence([&] {
    return s.literal('(') && s.rule<RuleKind::normal>(Glyph::group, [&] { return items(s, taken); }) &&
           s.literal(')');
  });
}
bool items(State& s, bool taken) {
  s.repeat([&] {
    if (taken) {
      std::size_t end = s.position();
      while (end < s.text().size() && std::string_view("()!-").find(s.text()[end]) == std::string_view::npos) ++end;
      if (end > s.position()) {
        s.characters(Glyph::ch, end);
        return true;
      }
    }
    return group(s, taken) || ch(s) || other(s) || mark(s);
  });
  return true;
}

std::string recognise(std::string_view text, bool taken, std::size_t* entries = nullptr) {
  State s(text, State::Records::skipped);
  EXPECT_TRUE(s.rule<RuleKind::compound>(Glyph::top, [&] { return items(s, taken); }));
  const auto recognition = s.take_recognition();
  if (entries != nullptr) *entries = recognition.entries().size();
  return dump(recognition.top_level());
}

TEST(CharacterRuns, ReadBackOneNodePerCharacter) {
  std::size_t entries = 0;
  EXPECT_EQ(recognise("ab\xC3\xA9z", false, &entries), "top[0,5](ch[0,1] ch[1,2] ch[2,4] ch[4,5])");
  EXPECT_EQ(entries, 2u);
}

TEST(CharacterRuns, OnlyDirectSiblingsOfOneRuleShareAnEntry) {
  // Runs break at another rule, at a parent's edge, and at a node that closes in between.
  std::size_t entries = 0;
  EXPECT_EQ(recognise("ab-c!d(ef)g", false, &entries),
            "top[0,11](ch[0,1] ch[1,2] other[2,3] ch[3,4] mark[4,5] ch[5,6] group[7,9](ch[7,8] ch[8,9]) ch[10,11])");
  EXPECT_EQ(entries, 9u);
  EXPECT_EQ(recognise("a(b)(c)", false), "top[0,7](ch[0,1] group[2,3](ch[2,3]) group[5,6](ch[5,6]))");
  EXPECT_EQ(recognise("a--b", false), "top[0,4](ch[0,1] other[1,2] other[2,3] ch[3,4])");
}

TEST(CharacterRuns, TakingCharactersAtOnceStoresWhatOneByOneStores) {
  for (std::string_view text :
       {"", "abc", "a(b)c", "((x))", "a!b", "\xF0\x9F\x98\x80(\xC3\xA9-)x", "ab(cd(ef)gh)ij-k!l", "()(a)"}) {
    State one(text, State::Records::skipped);
    State many(text, State::Records::skipped);
    ASSERT_TRUE(one.rule<RuleKind::compound>(Glyph::top, [&] { return items(one, false); }));
    ASSERT_TRUE(many.rule<RuleKind::compound>(Glyph::top, [&] { return items(many, true); }));
    const auto a = one.take_recognition();
    const auto b = many.take_recognition();
    ASSERT_EQ(a.entries().size(), b.entries().size()) << text;
    for (std::size_t i = 0; i < a.entries().size(); ++i) {
      const peg::MatchEntry x = a.entries()[i];
      const peg::MatchEntry y = b.entries()[i];
      EXPECT_TRUE(x.rule == y.rule && x.start == y.start && x.end == y.end && x.next == y.next) << text << " " << i;
    }
    EXPECT_EQ(dump(a.top_level()), dump(b.top_level())) << text;
  }
}

TEST(CharacterRuns, BacktrackingUndoesWhatAFailedAttemptAddedToARun) {
  // Each attempt of `ch "?"` grows the run before it, then fails; the group's attempt
  // at "(d" fails at the missing ")".
  State s("ab!c(d", State::Records::skipped);
  ASSERT_TRUE(s.rule<RuleKind::compound>(Glyph::top, [&] {
    s.repeat([&] {
      return s.sequence([&] { return ch(s) && s.literal('?'); }) || group(s, false) || ch(s) || mark(s) ||
             s.rule<RuleKind::normal>(Glyph::other, [&] { return s.literal('('); });
    });
    return true;
  }));
  EXPECT_EQ(dump(s.take_recognition().top_level()), "top[0,6](ch[0,1] ch[1,2] mark[2,3] ch[3,4] other[4,5] ch[5,6])");
}

TEST(CharacterRuns, SiblingCountsAndIterationSeeEveryCharacter) {
  State s("xyz", State::Records::skipped);
  ASSERT_TRUE(s.rule<RuleKind::compound>(Glyph::top, [&] { return items(s, true); }));
  const auto recognition = s.take_recognition();
  const auto children = recognition.top_level().front().children();
  EXPECT_EQ(children.size(), 3u);
  EXPECT_EQ(children.front().text(), "x");
  auto it = children.begin();
  ++it;
  EXPECT_EQ((*it).text(), "y");
  EXPECT_FALSE((*it).has_children());
}

// Wrappers: item = choice | mark, choice = pair | ch, pair = ch ch ";", and item* at the top;
// `depth` more items are stacked around each item.
bool item(State& s, int depth);
bool choice(State& s) {
  return s.rule<RuleKind::normal>(Glyph::choice, [&] {
    return s.rule<RuleKind::normal>(Glyph::pair, [&] { return ch(s) && ch(s) && s.literal(';'); }) || ch(s);
  });
}
bool item(State& s, int depth) {
  return s.rule<RuleKind::normal>(Glyph::item, [&] { return depth > 0 ? item(s, depth - 1) : choice(s) || mark(s); });
}

std::string wrapped(std::string_view text, int depth, std::size_t* entries = nullptr) {
  State s(text, State::Records::skipped);
  EXPECT_TRUE(s.rule<RuleKind::compound>(Glyph::top, [&] {
    s.repeat([&] { return item(s, depth); });
    return true;
  }));
  const auto recognition = s.take_recognition();
  if (entries != nullptr) *entries = recognition.entries().size();
  return dump(recognition.top_level());
}

TEST(Chains, AWrapperSharesItsChildsEntry) {
  std::size_t entries = 0;
  // The pair fails at its second character and leaves the chain as it was; "!" is a mark.
  EXPECT_EQ(wrapped("a!", 0, &entries), "top[0,2](item[0,1](choice[0,1](ch[0,1])) item[1,2](mark[1,2]))");
  EXPECT_EQ(entries, 3u);
  EXPECT_EQ(wrapped("ab;", 0, &entries), "top[0,3](item[0,3](choice[0,3](pair[0,3](ch[0,1] ch[1,2]))))");
  EXPECT_EQ(entries, 3u);  // top, the chain item > choice > pair, and the run of the pair's characters
}

TEST(Chains, ChainsStopAtFourLevels) {
  std::size_t entries = 0;
  // item > item > item > choice > ch: four levels share the entry, the fifth has its own.
  EXPECT_EQ(wrapped("a", 2, &entries), "top[0,1](item[0,1](item[0,1](item[0,1](choice[0,1](ch[0,1])))))");
  EXPECT_EQ(entries, 3u);
  EXPECT_EQ(wrapped("ab", 1, &entries),
            "top[0,2](item[0,1](item[0,1](choice[0,1](ch[0,1]))) item[1,2](item[1,2](choice[1,2](ch[1,2]))))");
  EXPECT_EQ(entries, 3u);
  EXPECT_EQ(wrapped("x", 6),
            "top[0,1](item[0,1](item[0,1](item[0,1](item[0,1](item[0,1](item[0,1](item[0,1](choice[0,1](ch[0,1])))))))))");
}

TEST(Chains, ChildListsOfAChainHoldOneNode) {
  State s("ab;", State::Records::skipped);
  ASSERT_TRUE(s.rule<RuleKind::compound>(Glyph::top, [&] { return item(s, 0); }));
  const auto recognition = s.take_recognition();
  const auto top = recognition.top_level().front();
  const auto chain = top.children().front();
  EXPECT_EQ(top.children().size(), 1u);
  EXPECT_EQ(chain.children().size(), 1u);
  EXPECT_EQ(chain.children().front().rule(), Glyph::choice);
  EXPECT_EQ(chain.children().front().children().front().children().size(), 2u);
  EXPECT_EQ(chain.children().front().text(), "ab;");
}

}  // namespace
