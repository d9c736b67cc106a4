/*
 * Checks how the @param lines in a message's comment become declarations, how unused ones are
 * found, and in what order a pattern's variables are listed. The table test builds a source from
 * comment lines, parses it, and compares either the declared entries or the first diagnostic. The
 * unused check takes the reduced form of the declarations, from collect_param_declarations,
 * together with the message and its catalog.
 */
#include <string>
#include <string_view>
#include <vector>

#include "catalog_fixture.h"

namespace {

using catalog_fixture::diagnostic_or;
using catalog_fixture::parse_ok;

struct DeclarationCase {
  std::vector<std::string_view> comment_lines;  // each written after "# "
  std::string_view expected;  // "name:type:description" entries joined by "|", or "CODE message"
  // An index into comment_lines, so the reported line number is one more. It is read just for rows
  // that fail.
  std::size_t failing_line = 0;  // the line a diagnostic sits on
};

class ParamDeclarations : public testing::TestWithParam<DeclarationCase> {};

TEST_P(ParamDeclarations, ReadEachCommentLine) {
  const DeclarationCase& row = GetParam();
  std::string source;
  std::vector<std::uint64_t> line_starts;
  for (std::string_view line : row.comment_lines) {
    source += "# ";
    // The offset is noted after the "# ", which is why a diagnostic on the line starts at column
    // 3.
    line_starts.push_back(source.size());
    source += line;
    source += "\n";
  }
  // The message follows with no blank line, which attaches the comment to it. That it uses $v
  // alone does not matter, as use is not checked here.
  source += "m = { $v }\n";
  const auto parsed = parse_ok(source);
  const fluent::Message& message = parsed.messages.at("m");
  const auto declarations = catalog_source::parse_param_declarations(message, {catalog_fixture::kPath, source});
  // A row meant to fail that is accepted ends up in this branch and fails on the comparison.
  if (declarations) {
    std::string entries;
    // The entries come in byte order of the names, so $9lives, $_x, $B are read back as 9lives, B,
    // _x.
    for (const auto& [name, declaration] : *declarations) {
      if (!entries.empty()) entries += "|";
      entries += name + ":" + declaration.type_name + ":" + declaration.description.value_or("(none)");
    }
    EXPECT_EQ(entries, row.expected);
    return;
  }
  const i18n_common::I18nDiagnostic& diagnostic = declarations.error();
  EXPECT_EQ(std::string(diagnostic.code) + " " + diagnostic.message, row.expected);
  const std::uint64_t start = line_starts.at(row.failing_line);
  EXPECT_EQ(diagnostic.start, start);
  // The span covers the raw line with its outer white space, though the message quotes it trimmed:
  // " @param  " counts 9 bytes.
  EXPECT_EQ(diagnostic.end, start + row.comment_lines[row.failing_line].size());
  EXPECT_EQ(diagnostic.line, row.failing_line + 1);
  EXPECT_EQ(diagnostic.column, 3u);
  EXPECT_EQ(diagnostic.path, catalog_fixture::kPath);
  EXPECT_EQ(diagnostic.message_id, "m");
  // The reduced form fails the same way.
  const auto types = catalog_source::collect_param_declarations(message, {catalog_fixture::kPath, source});
  ASSERT_FALSE(types);
  EXPECT_EQ(types.error(), diagnostic);
}

// White space between tag, type and variable is optional and may be Unicode, but inside the braces
// it belongs to the type, so " str " is unsupported. The first dash alone separates the
// description: "--  x " leaves "-  x", and a dash with nothing after it leaves none. A line whose
// trimmed text does not start with "@param" is free text, while "@paramx" is a faulty declaration.
// Of a repeated name the later line is reported, so v, w, v gives index 2.
INSTANTIATE_TEST_SUITE_P(
    Table, ParamDeclarations,
    testing::Values(
        DeclarationCase{{"@param {str} $v - a short phrase  "}, "v:str:a short phrase"},
        DeclarationCase{{"@param {int} $count"}, "count:int:(none)"},
        DeclarationCase{{"@param {int} $count -"}, "count:int:(none)"},
        DeclarationCase{{"@param {int} $count  -  "}, "count:int:(none)"},
        DeclarationCase{{"@param {Decimal} $v --  x "}, "v:Decimal:-  x"},
        DeclarationCase{{"  @param {datetime} $when\t"}, "when:datetime:(none)"},
        DeclarationCase{{"@param{Slot}$link"}, "link:Slot:(none)"},
        DeclarationCase{{"@param\u00a0{str}\u3000$v\u2003-\u2003caf\u00e9\u2028"}, "v:str:caf\u00e9"},
        DeclarationCase{{"@param {str} $9lives", "@param {str} $_x", "@param {int} $B"},
                        "9lives:str:(none)|B:int:(none)|_x:str:(none)"},
        DeclarationCase{{"see @param {str} $v", "free text", "", "@"}, ""},
        DeclarationCase{{"@param {Slot} $link two words"},
                        "I18N_PARAM_SYNTAX invalid @param description in \"@param {Slot} $link two words\"; expected "
                        "'-' before the description"},
        DeclarationCase{{"@param"}, "I18N_PARAM_SYNTAX invalid @param declaration \"@param\""},
        DeclarationCase{{"ok", " @param  "}, "I18N_PARAM_SYNTAX invalid @param declaration \"@param\"", 1},
        DeclarationCase{{"@param str $v"}, "I18N_PARAM_SYNTAX invalid @param declaration \"@param str $v\""},
        DeclarationCase{{"@param {str}"}, "I18N_PARAM_SYNTAX invalid @param declaration \"@param {str}\""},
        DeclarationCase{{"@param {str} v"}, "I18N_PARAM_SYNTAX invalid @param declaration \"@param {str} v\""},
        DeclarationCase{{"@param {str $v"}, "I18N_PARAM_SYNTAX invalid @param declaration \"@param {str $v\""},
        DeclarationCase{{"@paramx {str} $v"}, "I18N_PARAM_SYNTAX invalid @param declaration \"@paramx {str} $v\""},
        DeclarationCase{{"@param {string} $v"}, "I18N_PARAM_TYPE_UNSUPPORTED unsupported @param type \"string\""},
        DeclarationCase{{"@param {Str} $v"}, "I18N_PARAM_TYPE_UNSUPPORTED unsupported @param type \"Str\""},
        DeclarationCase{{"@param { str } $v"}, "I18N_PARAM_TYPE_UNSUPPORTED unsupported @param type \" str \""},
        DeclarationCase{{"@param {scalar} $v"}, "I18N_PARAM_TYPE_UNSUPPORTED unsupported @param type \"scalar\""},
        DeclarationCase{{"@param {} $v"}, "I18N_PARAM_TYPE_UNSUPPORTED unsupported @param type \"\""},
        DeclarationCase{{"@param {str} $"}, "I18N_PARAM_SYNTAX invalid @param variable \"$\""},
        DeclarationCase{{"@param {str} $a-b - x"}, "I18N_PARAM_SYNTAX invalid @param variable \"$a-b\""},
        DeclarationCase{{"@param {str} $caf\u00e9"}, "I18N_PARAM_SYNTAX invalid @param variable \"$caf\u00e9\""},
        DeclarationCase{{"@param {str} $$x"}, "I18N_PARAM_SYNTAX invalid @param variable \"$$x\""},
        DeclarationCase{{"@param {str} $v", "@param {str} $w", "@param {str} $v"},
                        "I18N_PARAM_DUPLICATE duplicate @param for $v", 2},
        DeclarationCase{{"@param {str} $v", "@param {int} $v"}, "I18N_PARAM_DUPLICATE duplicate @param for $v", 1}));

TEST(ParamDeclarations, KeepTheCommentLineSpan) {
  const std::string source = "# caf\u00e9\r\n# @param {str} $v - d\r\nm = { $v }\r\n";
  const auto parsed = parse_ok(source);
  const auto declarations =
      catalog_source::parse_param_declarations(parsed.messages.at("m"), {catalog_fixture::kPath, source});
  ASSERT_TRUE(declarations);
  // The first line has 7 bytes of text, its accented letter taking two, and 2 of line end, so the
  // second starts at 9 and its text at 11. The declaration's 19 bytes end at 30, before the CRLF.
  const catalog_source::ParamDeclaration expected{"str", "d", 11, 30};
  EXPECT_EQ(declarations->at("v"), expected);
  EXPECT_EQ(source.substr(11, 19), "@param {str} $v - d");
}

struct UnusedCase {
  std::string_view source;
  std::string_view diagnostic;
};

// A use counts in the value and in attributes, also inside selectors, call and term arguments and
// nested placeables. With $c and $d both unused, $c is the one reported. The diagnostic is placed
// on the message's identifier, not on the @param line: four lines of 18 bytes put m at 72.
TEST(CheckUnusedParams, EveryPatternOfTheMessageCounts) {
  const UnusedCase rows[] = {
      {"# @param {str} $a\n# @param {str} $b\nm = { $a }\n    .t = { $b }\n", "ok"},
      {"# @param {str} $a\n# @param {str} $b\n# @param {str} $c\n# @param {str} $d\nm = { $a }\n    .t = { $b }\n",
       R"({"code":"I18N_PARAM_UNUSED","message":"source message \"m\" declares unused $c","path":"app/en.ftl","start":72,"end":73,"line":5,"column":1,"message_id":"m","related":[]})"},
      {"# @param {int} $n\n# @param {str} $s\n# @param {str} $t\n# @param {str} $u\n"
       "m = { NUMBER($n) ->\n   *[other] { -term($s) } { { $t } }\n}\n    .a = { F(1, $u) }\n",
       "ok"},
      // Only this message's patterns: a variable of a referenced message does not count.
      {"# @param {str} $v\nm = { other }\nother = { $v }\n",
       R"({"code":"I18N_PARAM_UNUSED","message":"source message \"m\" declares unused $v","path":"app/en.ftl","start":18,"end":19,"line":2,"column":1,"message_id":"m","related":[]})"},
      {"# @param {str} $v\nm =\n    .a = A\n",
       R"({"code":"I18N_PARAM_UNUSED","message":"source message \"m\" declares unused $v","path":"app/en.ftl","start":18,"end":19,"line":2,"column":1,"message_id":"m","related":[]})"},
  };
  for (const UnusedCase& row : rows) {
    const auto parsed = parse_ok(row.source);
    // The catalog points at the parse and the message lies inside it, so parsed has to live
    // through the checks below.
    const catalog_source::CatalogText catalog{catalog_fixture::kPath, row.source, &parsed};
    const fluent::Message& message = parsed.messages.at("m");
    const auto types = catalog_source::collect_param_declarations(message, catalog);
    ASSERT_TRUE(types);
    EXPECT_EQ(diagnostic_or(catalog_source::check_unused_params(message, *types, catalog)), row.diagnostic)
        << row.source;
  }
}

TEST(PatternVariables, FollowTheWalkOrder) {
  const auto parsed = parse_ok(
      "m = { $n ->\n    [one] { $n }\n   *[other] { $m } { F($a, $b, k: 1) } { -t($c) } { { $d } } { -u }\n}\n");
  const fluent::Pattern& pattern = *parsed.messages.at("m").value;
  // The selector comes first, then the variants in order, with the arguments of functions and
  // terms from left to right. Repeats are kept, so $n is listed twice; the named argument k and
  // the bare reference -u add nothing.
  EXPECT_EQ(catalog_source::list_pattern_variables(pattern),
            (std::vector<std::string>{"n", "n", "m", "a", "b", "c", "d"}));
}

}  // namespace
