// The recogniser against a literal transcription of the rules, and on hostile input: random
// and mutated templates, truncations, deep nesting, unterminated constructs repeated many times.
// Work is measured in engine steps, never in time.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "grammar_test_support.h"
#include "reference_grammar.h"

namespace {

using template_grammar::GrammarStatistics;
using template_grammar::Rule;
using template_grammar::grammar_parse;

// Same success, same nodes, or the same failure report.
void expect_same_as_reference(Rule rule, const std::string& text) {
  // The ASSERT macros return from this helper only, not from the test that called it, so callers
  // must look at HasFatalFailure() to stop at the first mismatch.
  const auto ours = grammar_parse(rule, text);
  const auto reference = grammar_testing::reference_parse(rule, text);
  ASSERT_EQ(ours.has_value(), reference.has_value()) << testing::PrintToString(text);
  if (ours) {
    const auto a = ours->entries();
    const auto b = reference->entries();
    // Sizes must agree first: the loop runs over the length of a and would read past the end of a
    // shorter b.
    ASSERT_EQ(a.size(), b.size()) << testing::PrintToString(text);
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_TRUE(a[i].rule == b[i].rule && a[i].start == b[i].start && a[i].end == b[i].end && a[i].next == b[i].next)
          << testing::PrintToString(text) << " node " << i;
    }
  } else {
    ASSERT_EQ(ours.error(), reference.error())
        << testing::PrintToString(text) << "\nours: " << ours.error().position << " "
        << template_grammar::grammar_failure_message(ours.error()) << "\nreference: " << reference.error().position
        << " " << template_grammar::grammar_failure_message(reference.error());
  }
}

TEST(AgainstReference, RandomTemplates) {
  // The fixed seed makes a mismatch come back on the next run. Adding or reordering draws changes
  // the texts that follow.
  std::mt19937 random(20240611);
  for (int i = 0; i < 30000; ++i) {
    expect_same_as_reference(Rule::template_, grammar_testing::random_template(random, 14));
    if (HasFatalFailure()) return;
  }
}

// Random texts from `pieces`, between `before` and `after`.
template <std::size_t count>
std::string random_from(std::mt19937& random, const std::string_view (&pieces)[count], std::string_view before,
                        std::string_view after, std::size_t max_pieces) {
  // Both bounds of the distribution are included, so the middle part may be empty and has at most
  // max_pieces pieces; for the same reason pick needs count - 1 to stay inside the array.
  std::uniform_int_distribution<std::size_t> length(0, max_pieces);
  std::uniform_int_distribution<std::size_t> pick(0, count - 1);
  std::string text(before);
  for (std::size_t n = length(random); n > 0; --n) text += pieces[pick(random)];
  return text + std::string(after);
}

TEST(AgainstReference, RandomInterpolations) {
  std::mt19937 random(31);
  static constexpr std::string_view pieces[] = {"'", "\"", "\\", "#", "{", "}", "}}", "\n", "\r", " ", "x",
                                                "'''", "\"\"\"", "{{", "\xC3\xA9", "</script>"};
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds start the interpolation in plain text, even ones inside a script element. Nothing
    // is appended, so it can close only when the random pieces bring the closing braces.
    expect_same_as_reference(Rule::template_, random_from(random, pieces, i % 2 ? "{{" : "<script>{{", "", 12));
    if (HasFatalFailure()) return;
  }
}

TEST(AgainstReference, RandomTags) {
  std::mt19937 random(37);
  static constexpr std::string_view pieces[] = {" ", "\t", "\n", "a", "=", "'", "\"", "/", ">", "<", "{#", "#}",
                                                "{# c #}", "#n-", "{{", "}}", "\f", "b=c", "title", "n-raw"};
  const std::string_view openers[] = {"<", "</", "<title", "</title", "<n-raw", "</n-raw"};
  for (int i = 0; i < 20000; ++i) {
    const std::string text = random_from(random, pieces, openers[i % std::size(openers)], i % 3 ? ">" : "", 8);
    // i % 4 is 0 only for even i, and the even places in openers hold the ones without a slash, so
    // the closing title tag is never added after an end-tag opener. Reordering openers would
    // change that.
    expect_same_as_reference(Rule::template_, text + (i % 4 == 0 ? "</title>" : ""));
    if (HasFatalFailure()) return;
  }
}

TEST(AgainstReference, RandomRawTextBodies) {
  std::mt19937 random(41);
  // The end tag appears in another letter case, with a space, with an attribute, without its final
  // bracket and with an extra letter, so the point where raw text ends is tried at its edges.
  static constexpr std::string_view pieces[] = {"x", "{{ y }}", "{{", "{#", "#}", "{# c #}", "</style>", "</STYLE >",
                                                "</style", "</styles>", "<style>", "'", "</style a=b>", "</", "<"};
  for (int i = 0; i < 20000; ++i) {
    // Odd rounds get no final end tag, so there the element is closed only if the pieces happen to
    // hold one.
    expect_same_as_reference(Rule::template_, random_from(random, pieces, "<style>", i % 2 ? "" : "</style>", 10));
    if (HasFatalFailure()) return;
  }
}

TEST(AgainstReference, RepeatedUnterminatedConstructs) {
  // Exercise the remembered scans: the same unclosed construct started many times.
  std::mt19937 random(7);
  const std::string_view openers[] = {"<script>", "<style a=1>", "<n-raw>", "<!--", "<!", "{{ '", "{{ \"",
                                      "{{ '''", "<p a=\"", "{#", "<title>{{ x }}", "</n-raw ", "</script ",
                                      "{{ x\\'", "{{ x\\\"", "}}"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(openers) - 1);
  for (int i = 0; i < 3000; ++i) {
    std::string text;
    // Six openers, each followed by up to three random pieces, put several constructs in one text.
    // A scan result remembered for one of them but wrongly reused for a later one would show as a
    // difference from the reference.
    for (int n = 0; n < 6; ++n) {
      text += openers[pick(random)];
      text += grammar_testing::random_template(random, 3);
    }
    expect_same_as_reference(Rule::template_, text);
    if (HasFatalFailure()) return;
  }
}

TEST(AgainstReference, FillDataPatterns) {
  std::mt19937 random(99);
  static constexpr std::string_view pieces[] = {"{", "}", ",", " ", "\n", "\f", "**", "*", "as", "AS", "a", "b_1",
                                                "1", "_", "\xC3\xA9", "-", ".", ":", "\xE2\x80\x80"};
  std::uniform_int_distribution<std::size_t> count(0, 10);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = count(random); n > 0; --n) text += pieces[pick(random)];
    // Parsing starts at this rule, so the text is a bare pattern with no template around it.
    expect_same_as_reference(Rule::fill_data_pattern, text);
    if (HasFatalFailure()) return;
  }
}

// A template that uses every kind of element.
std::string realistic_template() {
  // Several parts only look like syntax: a comment opener in a CSS string, an end tag in a script
  // string, stray braces and brackets in text. The result must stay parseable, as the mutation
  // test asserts, and ASCII, so that a cut at any byte leaves valid UTF-8.
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <title>{{ page.title }} - Site</title>\n"
         "  <style>\n    body { margin: 0 }\n    .x::after { content: \"{#\" }\n  </style>\n"
         "  <script type=\"module\">\n    const data = {{ json(data) }};\n    if (a < b) { run(\"</p>\") }\n"
         "  </script>\n</head>\n<body class='{{ body_class }}' #n-key=main>\n  <!-- navigation -->\n"
         "  {# layout: the menu comes first #}\n  <nav>\n    <n-for each=\"item in menu\">\n"
         "      <a href=\"{{ item.url }}\" {# the link #} class=active>{{ item.label | upper }}</a>\n"
         "    </n-for>\n  </nav>\n  <n-if cond=\"user\">Hello, {{ user.name if user else 'guest' }}!</n-if>\n"
         "  <n-raw>{{ shown as is }} <b>raw</b></n-raw>\n  <textarea name=t>{{ text }}</textarea>\n"
         "  <img src=/logo.png alt=\"logo\"/><br/>\n  <n-fill name=\"row\" data=\"{ a, b as c, **rest }\">\n"
         "    {{ {'k': [1, 2, {3: 4}]}['k'] }} {{ f\"{x!r}\" # trailing comment\n }}\n  </n-fill>\n"
         "  <p>a < b and c > d, x {y} z, 5 }} 6</p>\n  <?php echo 1 ?>\n</body>\n</html>\n";
}

TEST(AgainstReference, MutatedAndTruncatedRealisticTemplates) {
  const std::string base = realistic_template();
  ASSERT_TRUE(grammar_parse(Rule::template_, base));
  // The full size is included, so the comparison runs from the empty text up to the whole
  // template.
  for (std::size_t cut = 0; cut <= base.size(); ++cut) {
    expect_same_as_reference(Rule::template_, base.substr(0, cut));
    if (HasFatalFailure()) return;
  }
  std::mt19937 random(5);
  static constexpr char replacements[] = "<>/{}#'\"= \n!?-a";
  std::uniform_int_distribution<std::size_t> where(0, base.size() - 1);
  // The array ends in a null character and the bounds are inclusive, so with 16 bytes the last
  // index allowed is 14, the letter a.
  std::uniform_int_distribution<std::size_t> what(0, sizeof(replacements) - 2);
  for (int i = 0; i < 2000; ++i) {
    std::string text = base;
    for (int n = 0; n < 3; ++n) {
      const std::size_t at = where(random);
      // Only ASCII bytes are replaced, and by ASCII ones, so no multi-byte character can be torn.
      // The three places may coincide, so a text differs from the base in at most three bytes.
      if (static_cast<unsigned char>(text[at]) < 0x80) text[at] = replacements[what(random)];
    }
    expect_same_as_reference(Rule::template_, text);
    if (HasFatalFailure()) return;
  }
}

// The parse result is dropped because the count is wanted whether or not the text parses.
std::size_t steps_for(Rule rule, const std::string& text) {
  GrammarStatistics statistics;
  (void)grammar_parse(rule, text, &statistics);
  return statistics.steps;
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(HostileInput, DeepBracesFailAtTheEndWithoutDeepCalls) {
  const std::string text = "{{" + repeat("{", 100000);
  const auto result = grammar_parse(Rule::template_, text);
  ASSERT_FALSE(result);
  // The failure lies at 100002, the very end, so the braces before it were all accepted. A
  // recogniser that made one call per brace would be 100000 calls deep by then.
  EXPECT_EQ(result.error().position, text.size());
  EXPECT_EQ(template_grammar::grammar_failure_message(result.error()),
            "expected python_comment, python_str_triple_double, python_str_triple_single, python_str_double, "
            "python_str_single, or python_other_char");
}

TEST(HostileInput, DeepBalancedBracesAreRecognised) {
  const std::string text = "{{" + repeat("{", 100000) + "x" + repeat("}", 100000) + "}}";
  const auto result = grammar_parse(Rule::template_, text);
  ASSERT_TRUE(result);
  // 2 + 100000 + 1 + 100000 + 2 makes 200005 bytes, and the first top-level node must reach that
  // far, so stopping early cannot pass.
  EXPECT_EQ(result->top_level().front().end(), text.size());
}

TEST(HostileInput, DeepTagsAreFlat) {
  const std::string text = repeat("<div>", 100000) + repeat("</div>", 100000);
  const auto result = grammar_parse(Rule::template_, text);
  ASSERT_TRUE(result);
  // The 200000 tags are siblings under one node, which has one further child. Start and end tags
  // are not paired into a tree, so nested markup adds no depth.
  EXPECT_EQ(result->top_level().front().children().size(), 200001u);
}

// Work per byte must not grow with the size of the text: compare 1x and 8x.
void expect_linear(std::string_view unit, std::string_view prefix = "", Rule rule = Rule::template_) {
  const std::size_t small = steps_for(rule, std::string(prefix) + repeat(unit, 2000));
  const std::size_t large = steps_for(rule, std::string(prefix) + repeat(unit, 16000));
  // The factor 9 leaves a little slack over the exact 8. Scanning to the end from each unit would
  // grow about 64 times: at one step a byte, 2000 units of 5 bytes cost about 10 million steps and
  // 16000 units about 640 million.
  EXPECT_LE(large, small * 9) << testing::PrintToString(std::string(unit)) << ": " << small << " -> " << large;
}

// When a construct is never closed, each copy of the unit can be a new start whose end is not
// found. Unless the recogniser remembers such a failure, each start reads the rest of the text
// again.
TEST(HostileInput, UnterminatedConstructsDoNotRescan) {
  for (std::string_view unit :
       {"<!-- a ", "<! a ", "<!-- a > ", "{# a ", "<p a=\"x> ", "<p a='x> ", "{{ 'a }} ", "{{ \"a }} ",
        "{{ '''a }} ", "{{ \"\"\"a }} ", "<script>a ", "<script>{{ x }} a ", "<style a=b>{# c #}", "<n-raw>a ",
        "<n-raw></n-raw ", "<title></title ", "<textarea>{{ '</textarea>' }}", "<p {# c ", "{{ # c "}) {
    expect_linear(unit);
  }
}

// The unit is the first argument, but the prefix comes first in the text and only once, so it
// supplies the single unescaped quote.
TEST(HostileInput, UnclosedStringsAreNotRescanned) {
  // After the first quote, every quote is escaped: no string ever closes, and each quote the
  // scanner meets starts a string attempt.
  expect_linear("{{ x\\' }} ", "{{ ' }} ");
  expect_linear("{{ x\\\" }} ", "{{ \" }} ");
}

// One copy is known to parse from the mutation test, so this measures ordinary markup beside the
// broken input of the other cases.
TEST(HostileInput, RealisticTemplateGrowsLinearly) { expect_linear(realistic_template()); }

TEST(HostileInput, ManyTruncationsNeverCrash) {
  // Truncations and random cuts of a large template; the point is no crash and a clean answer.
  const std::string base = repeat(realistic_template(), 20);
  std::mt19937 random(11);
  std::uniform_int_distribution<std::size_t> where(0, base.size());
  for (int i = 0; i < 200; ++i) {
    const std::string text = base.substr(0, where(random));
    const auto result = grammar_parse(Rule::template_, text);
    // A cut may land where the text still parses, so success is accepted too. On failure the
    // position may equal the size, when the input ran out, but must not lie beyond it.
    if (!result) {
      EXPECT_LE(result.error().position, text.size());
    }
  }
}

}  // namespace
