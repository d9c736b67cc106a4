// Source to tree: every node kind, comments, patterns under dedent, CRLF, escapes, and the
// errors with the Junk they leave. The dump is one line per entry, then one per error.
#include <gtest/gtest.h>

#include "tree_dump.h"

namespace fluent {
namespace {

using testing::dump_parse;

// Pairs a Fluent source with the exact dump its parse must give; four tables of such pairs feed
// one parameterized test. Since the whole dump is compared, a case fixes the order of entries, the
// way text is split into elements, where comments attach and the byte ranges of errors. A new case
// needs only another pair in the fitting table. Both members are views, so they must refer to text
// that outlives the tests, as string literals do.
struct ParseCase {
  std::string_view source;
  std::string_view dump;
};

// Blanks around "=", inside placeables and between call arguments leave no trace in the tree, and
// a trailing comma in a call adds no argument. An attribute may follow a blank line or start in
// the first column. A source of blank lines gives no entries and no error. In the last case the
// identifier is missing after "-", so the error covers the newline at 1..2 while the Junk takes
// the whole line, 0..2.
const ParseCase kEntriesAndExpressions[] = {
    {"",
     ""},
    {"\n\n   \n",
     ""},
    {"key = value",
     "message key [\"value\"]\n"},
    {"key=value\n",
     "message key [\"value\"]\n"},
    {"key =    value   \n",
     "message key [\"value\"]\n"},
    {"-brand = Nelvo\n    .gender = neuter\n",
     "term -brand [\"Nelvo\"] .gender [\"neuter\"]\n"},
    {"key =\n    .title = Hello\n    .label = World\n",
     "message key .title [\"Hello\"] .label [\"World\"]\n"},
    {"key = Hi\n\n    .a = 1\n",
     "message key [\"Hi\"] .a [\"1\"]\n"},
    {"key = { \"lit\" } { 42 } { -3.14 } { $var } { msg } { msg.attr } { -term } { -term(case: \"gen\") } { FN(1, $x, a: \"b\", c: -2) } {{ $x }}\n",
     "message key [{str\"lit\"} \" \" {num 42} \" \" {num -3.14} \" \" {$var} \" \" {msg} \" \" {msg.attr} \" \" {-term} \" \" {-term(case: str\"gen\")} \" \" {FN(num 1, $x, a: str\"b\", c: num -2)} \" \" {{$x}}]\n"},
    {"key = { FN() } { FN( ) } { FN(1,) } { FN(\n  1 ,\n  a : 2\n) }\n",
     "message key [{FN()} \" \" {FN()} \" \" {FN(num 1)} \" \" {FN(num 1, a: num 2)}]\n"},
    {"key = { $n ->\n    [one] One\n    [-1] Minus\n   *[other] {$n} items\n  }\n",
     "message key [{$n -> [one] [\"One\"] [-1] [\"Minus\"] *[other] [{$n} \" items\"]}]\n"},
    {"key = { -t.attr ->\n *[a] A\n}\n",
     "message key [{-t.attr -> *[a] [\"A\"]}]\n"},
    {"key = { NUMBER($n) ->\n *[1.5] A\n}\n",
     "message key [{NUMBER($n) -> *[1.5] [\"A\"]}]\n"},
    {"key = { \"x\" ->\n *[ a ] A\n}\n",
     "message key [{str\"x\" -> *[a] [\"A\"]}]\n"},
    {"key = {$x -> \n*[a] A\n}\n",
     "message key [{$x -> *[a] [\"A\"]}]\n"},
    {"-t = { 1 }\n.a = b\n",
     "term -t [{num 1}] .a [\"b\"]\n"},
    {"-\n",
     "junk \"-\\n\"\n"
     "error 1..2 junk 0..2: expected an identifier, which starts with a letter a-z or A-Z\n"},
};

// A "#" comment joins a message or term only when it stands directly above it; a blank line
// between them makes it an entry of its own, and "##" and "###" comments stay separate even
// without one. Neighbouring lines of the same level form one comment. Only one space after the
// marks is removed, so "#  spaced" keeps one. When the definition below fails, its comment
// survives: "# attached\n" fills bytes 0..11, so the Junk starts at 11.
const ParseCase kComments[] = {
    {"# one\n# two\nkey = v\n",
     "message key [\"v\"] comment(\"one\" \"two\")\n"},
    {"# one\n\nkey = v\n",
     "comment(\"one\")\n"
     "message key [\"v\"]\n"},
    {"## group\nkey = v\n",
     "group(\"group\")\n"
     "message key [\"v\"]\n"},
    {"### res\n## grp\n# c\n-t = v\n",
     "resource(\"res\")\n"
     "group(\"grp\")\n"
     "term -t [\"v\"] comment(\"c\")\n"},
    {"#\n# \n#  spaced\n",
     "comment(\"\" \"\" \" spaced\")\n"},
    {"# a\r\n# b\r\nkey = v\r\n",
     "message key [\"v\"] comment(\"a\" \"b\")\n"},
    {"# lone\n\n\n## g1\n## g2\n\n# c\n-t = v\n",
     "comment(\"lone\")\n"
     "group(\"g1\" \"g2\")\n"
     "term -t [\"v\"] comment(\"c\")\n"},
    {"# attached\nkey =\n",
     "comment(\"attached\")\n"
     "junk \"key =\\n\"\n"
     "error 16..17 junk 11..17: expected message \"key\" to have a value or attributes\n"},
    {"#\r\nkey = v\n",
     "message key [\"v\"] comment(\"\")\n"},
    {"## g\n# c\n",
     "group(\"g\")\n"
     "comment(\"c\")\n"},
};

// The smallest indent of the continuation lines is removed from each of them; the line holding "="
// and blank lines do not count. In the first case the indents are 4 and 6, so "line three" keeps
// two spaces. Text is a slice of the source, so it splits wherever blanks are cut out: "a\n   \n
// b" gives "a\n", "\n" and "b". Trailing spaces vanish at the end of the pattern but stay before
// an inner line break. A tab counts as text, and escapes in literals stay undecoded.
const ParseCase kPatterns[] = {
    {"key = line one\n    line two\n\n      line three\n",
     "message key [\"line one\\n\" \"line two\\n\\n\" \"  line three\"]\n"},
    {"key =\n    first\n    second\n",
     "message key [\"first\\n\" \"second\"]\n"},
    {"key = a\n   \n    b\n",
     "message key [\"a\\n\" \"\\n\" \"b\"]\n"},
    {"key =\n\n    {$x}\n   after\n",
     "message key [\" \" {$x} \"\\n\" \"after\"]\n"},
    {"key = a\r\n    b\r\n",
     "message key [\"a\\r\\n\" \"b\"]\n"},
    {"key = a\rb\n",
     "message key [\"a\\rb\"]\n"},
    {"key = {$x}   \n",
     "message key [{$x}]\n"},
    {"key = {\"\\\\ \\\" \\u0041 \\U01F600\"}\n",
     "message key [{str\"\\\\\\\\ \\\\\\\" \\\\u0041 \\\\U01F600\"}]\n"},
    {"key = \t tab\n",
     "message key [\"\\t tab\"]\n"},
    {"key = { $x } tail\n    more { $y }\n",
     "message key [{$x} \" tail\\n\" \"more \" {$y}]\n"},
    {"key = é ü 日本\n",
     "message key [\"é ü 日本\"]\n"},
    {"key = {\n  $x\n}\n",
     "message key [{$x}]\n"},
    {"key = a\n{ $x }\n",
     "message key [\"a\\n\" {$x}]\n"},
    {"key =\n      a\n    b\n",
     "message key [\"  a\\n\" \"b\"]\n"},
    {"key = a   \n    b  \n",
     "message key [\"a   \\n\" \"b\"]\n"},
    {"key =\n  a\n  \n\n  b\n",
     "message key [\"a\\n\" \"\\n\\n\" \"b\"]\n"},
    {"key = {\"{\"}\n",
     "message key [{str\"{\"}]\n"},
};

// Ranges are byte offsets with an exclusive end. Junk runs from the start of the failed entry to
// the next line that can begin one: in "a = { $x\nb\n$c }\nd = 1\n" the "b" line ends the first
// Junk at 9, but "$c }" cannot start an entry, so the second runs on to 16. A message that was
// already complete is kept when a bad line follows it. The case with variants [a] and [b] parses
// cleanly, showing that a variant's value may span lines and begin on the line after its key.
const ParseCase kErrorsAndJunk[] = {
    {"key = text\n  [not a variant]\n",
     "message key [\"text\"]\n"
     "junk \"  [not a variant]\\n\"\n"
     "error 11..12 junk 11..29: expected a message, a term or a comment at the start of the line\n"},
    {"key = text\n  *star\n",
     "message key [\"text\"]\n"
     "junk \"  *star\\n\"\n"
     "error 11..12 junk 11..19: expected a message, a term or a comment at the start of the line\n"},
    {"bad line\nkey = v\n",
     "junk \"bad line\\n\"\n"
     "message key [\"v\"]\n"
     "error 4..5 junk 0..9: expected \"=\"\n"},
    {"key = { $x\nnext = v\n",
     "junk \"key = { $x\\n\"\n"
     "message next [\"v\"]\n"
     "error 11..12 junk 0..11: expected \"}\"\n"},
    {"a = { $x\nb\n$c }\nd = 1\n",
     "junk \"a = { $x\\n\"\n"
     "junk \"b\\n$c }\\n\"\n"
     "message d [\"1\"]\n"
     "error 9..10 junk 0..9: expected \"}\"\n"
     "error 10..11 junk 9..16: expected \"=\"\n"},
    {"key = v\n  }\n",
     "message key [\"v\"]\n"
     "junk \"  }\\n\"\n"
     "error 8..9 junk 8..12: expected a message, a term or a comment at the start of the line\n"},
    {"key = { FOO(x: 1)(2) }\n",
     "junk \"key = { FOO(x: 1)(2) }\\n\"\n"
     "error 17..18 junk 0..23: expected \"}\"\n"},
    {"key = { -t.a() }\n",
     "junk \"key = { -t.a() }\\n\"\n"
     "error 8..14 junk 0..17: term attributes cannot be used as placeables, only as selectors\n"},
    {"key = { msg() }\n",
     "junk \"key = { msg() }\\n\"\n"
     "error 8..11 junk 0..16: invalid function name msg: function names are upper-case letters, digits, \"_\" and \"-\"\n"},
    {"key = { $x ->\n *[a] A\n    more\n  [b]\n      B\n}\n",
     "message key [{$x -> *[a] [\"A\\n\" \"more\"] [b] [\"B\"]}]\n"},
    {"-1 = a\n",
     "junk \"-1 = a\\n\"\n"
     "error 1..2 junk 0..7: expected an identifier, which starts with a letter a-z or A-Z\n"},
    {"key = {\"a\n\"}\n",
     "junk \"key = {\\\"a\\n\\\"}\\n\"\n"
     "error 7..9 junk 0..13: unterminated string literal: expected a closing quotation mark before the end of the line\n"},
    {"key = {\"a\\\n",
     "junk \"key = {\\\"a\\\\\\n\"\n"
     "error 9..11 junk 0..11: unknown escape sequence \"\\\\\\n\" in a string literal; only \\\\, \\\", \\uXXXX and \\UXXXXXX are allowed\n"},
    {"key = { $x ->\n *[]\n}\n",
     "junk \"key = { $x ->\\n *[]\\n}\\n\"\n"
     "error 17..18 junk 0..21: expected a variant key: a number or an identifier\n"},
    {"key = { $x ->\n *[a\n}\n",
     "junk \"key = { $x ->\\n *[a\\n}\\n\"\n"
     "error 19..20 junk 0..21: expected \"]\"\n"},
    {"key = { $x ->\n *a\n}\n",
     "junk \"key = { $x ->\\n *a\\n}\\n\"\n"
     "error 16..17 junk 0..20: expected \"[\"\n"},
    {"key = { FN(a: 1 b: 2) }\n",
     "junk \"key = { FN(a: 1 b: 2) }\\n\"\n"
     "error 16..17 junk 0..24: expected \",\" or \")\"\n"},
    {"key = { $ }\n",
     "junk \"key = { $ }\\n\"\n"
     "error 9..10 junk 0..12: expected an identifier, which starts with a letter a-z or A-Z\n"},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// The source is streamed on failure because the test name holds only the table and an index from
// zero, as in Comments/ParseTable.DumpsAsExpected/3. Inserting a case in the middle of a table
// therefore renumbers those after it.
TEST_P(ParseTable, DumpsAsExpected) {
  EXPECT_EQ(dump_parse(GetParam().source), GetParam().dump) << GetParam().source;
}

// A table runs only if it is instantiated, and each prefix must be unique for ParseTable, since it
// becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(EntriesAndExpressions, ParseTable, ::testing::ValuesIn(kEntriesAndExpressions));
INSTANTIATE_TEST_SUITE_P(Comments, ParseTable, ::testing::ValuesIn(kComments));
INSTANTIATE_TEST_SUITE_P(Patterns, ParseTable, ::testing::ValuesIn(kPatterns));
INSTANTIATE_TEST_SUITE_P(ErrorsAndJunk, ParseTable, ::testing::ValuesIn(kErrorsAndJunk));

}  // namespace
}  // namespace fluent
