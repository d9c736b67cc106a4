/*
 * Checks how an expression in a parsed catalog is mapped back to a byte range, both over the
 * authored source and over the layout used for diagnostics. A table of parsed messages drives the
 * normal cases, whose spans are cut out of the source and compared as text. Trees put together by
 * hand with `slice` drive the refusals, because there the offsets can be made to disagree with the
 * source. The scan for the end of a call is also tested on its own.
 */
#include <string>
#include <string_view>

#include "catalog_fixture.h"
#include "catalog_records/link_unit.h"

namespace {

using catalog_fixture::diagnostic_or;
using catalog_fixture::first_expression;
using catalog_fixture::parse_ok;
using catalog_source::CatalogText;
using catalog_source::SourceSpan;

// The two expected texts differ only for rows that measure a call, where the layout's span stops
// before the closing parentheses.
struct SpanCase {
  std::string_view source;  // the message "m", whose first placeable is measured
  std::string_view authored;  // the text of its span over the authored source
  std::string_view layout;    // the text of its span over the catalog's diagnostic layout
};

class ExpressionSpans : public testing::TestWithParam<SpanCase> {};

// Returns the diagnostic's text when there is no span, so a failing row shows the reason in its
// mismatch. A span's end is exclusive.
std::string spanned(const fluent::Expression& expression, const CatalogText& catalog, std::string_view source) {
  const auto span = catalog_source::select_source_span(expression, catalog);
  if (!span) return diagnostic_or(span);
  return std::string(source.substr(span->start, span->end - span->start));
}

TEST_P(ExpressionSpans, CoverTheWholeExpression) {
  const SpanCase& row = GetParam();
  // The tree comes from the authored source and serves both measurements below.
  const auto parsed = parse_ok(row.source);
  const fluent::Expression& expression = first_expression(*parsed.messages.at("m").value);
  EXPECT_EQ(spanned(expression, {catalog_fixture::kPath, row.source}, row.source), row.authored);
  // A linked catalog's layout keeps no parenthesis: its spans are read back from the source.
  const std::string layout = catalog_records::diagnostic_layout(row.source);
  // This works only while the layout keeps the byte offsets of the source, because a span found
  // over the layout is cut out of `row.source`.
  EXPECT_EQ(spanned(expression, {catalog_fixture::kPath, layout, nullptr, true}, row.source), row.layout);
}

// A parenthesis inside a quoted argument does not close the call, even after an escaped quote.
// Over the layout `FUNC(OTHER(1))` loses both closing parentheses and `FUNC()` shrinks to `FUNC`.
// A placeable within a placeable is measured by its inner expression. For a select the last token
// is an identifier or a literal's inner text, so a last variant of `{ "x" }` ends after the x,
// before its closing quote, and one of `{ FUNC($n) }` ends after `FUNC`.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionSpans,
    testing::Values(
        SpanCase{"m = { FUNC($v, style: \"x\") }", "FUNC($v, style: \"x\")", "FUNC($v, style: \"x\""},
        SpanCase{"m = { FUNC  \n    ($v) }", "FUNC  \n    ($v)", "FUNC  \n    ($v"},
        SpanCase{"m = { FUNC(\")\", $v) }", "FUNC(\")\", $v)", "FUNC(\")\", $v"},
        SpanCase{"m = { FUNC(\"a\\\")\", $v) }", "FUNC(\"a\\\")\", $v)", "FUNC(\"a\\\")\", $v"},
        SpanCase{"m = { FUNC(\"(\") }", "FUNC(\"(\")", "FUNC(\"(\""},
        SpanCase{"m = { FUNC(OTHER(1)) }", "FUNC(OTHER(1))", "FUNC(OTHER(1"},
        SpanCase{"m = { FUNC() }", "FUNC()", "FUNC"},
        SpanCase{"m = { -term(case: \"gen\") }", "-term(case: \"gen\")", "-term(case: \"gen\""},
        SpanCase{"m = { -term() }", "-term()", "-term"},
        SpanCase{"m = { -term }", "-term", "-term"},
        SpanCase{"m = { $var }", "$var", "$var"},
        SpanCase{"m = { msg }", "msg", "msg"},
        SpanCase{"m = { msg.attr }", "msg.attr", "msg.attr"},
        SpanCase{"m = { \"\" }", "\"\"", "\"\""},
        SpanCase{"m = { \"caf\u00e9\" }", "\"caf\u00e9\"", "\"caf\u00e9\""},
        SpanCase{"m = { 42 }", "42", "42"},
        SpanCase{"m = { -3.5 }", "-3.5", "-3.5"},
        SpanCase{"m = { { $x } }", "$x", "$x"},
        SpanCase{"m = { { FUNC($x) } }", "FUNC($x)", "FUNC($x"},
        // A select ends at the last token of its last variant.
        SpanCase{"m = { $n ->\n    [one] One\n   *[other] Many\n}", "$n ->\n    [one] One\n   *[other] Many",
                 "$n ->\n    [one] One\n   *[other] Many"},
        SpanCase{"m = { $n ->\n   *[other] { \"x\" }\n}", "$n ->\n   *[other] { \"x", "$n ->\n   *[other] { \"x"},
        SpanCase{"m = { $n ->\n   *[other] { FUNC($n) }\n}", "$n ->\n   *[other] { FUNC",
                 "$n ->\n   *[other] { FUNC"},
        SpanCase{"m = { -t.attr ->\n   *[other] { msg.attr }\n}", "-t.attr ->\n   *[other] { msg.attr",
                 "-t.attr ->\n   *[other] { msg.attr"},
        SpanCase{"m = { FUNC($n) ->\n   *[other] { $n ->\n       *[x] deep\n    }\n}",
                 "FUNC($n) ->\n   *[other] { $n ->\n       *[x] deep", "FUNC($n) ->\n   *[other] { $n ->\n       *[x] deep"}));

// Offsets are bytes, not characters: the comment line takes 9, `m = ` takes 4 and the two euro
// signs take 6, so `FUNC` starts at 22 and the call ends at 32.
TEST(ExpressionSpans, CrlfAndMultiByteTextBeforeTheExpression) {
  const std::string source = "# caf\u00e9\r\nm = \u20ac\u20ac { FUNC(\"\u00e9\") }\r\n";
  const auto parsed = parse_ok(source);
  const auto& expression = first_expression(*parsed.messages.at("m").value);
  const auto span = catalog_source::select_source_span(expression, {catalog_fixture::kPath, source});
  ASSERT_TRUE(span);
  EXPECT_EQ(source.substr(span->start, span->end - span->start), "FUNC(\"\u00e9\")");
}

// Makes a slice that claims to begin at `start` of some source, whether or not that source holds
// `text` there. The result is dereferenced unchecked, so the arguments must form a range that
// `from_text` accepts.
fluent::SourceSlice slice(std::string_view text, std::size_t start) {
  return *fluent::SourceSlice::from_text(std::string(text), start, start + text.size());
}

struct RefusedCase {
  fluent::InlineExpression expression;
  std::string_view source;
  std::string_view message;
};

TEST(ExpressionSpans, TreesThatDoNotFitTheSourceAreRefused) {
  // A literal's span is its text widened by a quote on each side, so `abc` at 10 gives 9..14,
  // beyond the 5 bytes of `short`. For calls the message names the byte after the identifier.
  // `-t((x)` opens two parentheses and closes one, which leaves the call open.
  const RefusedCase rows[] = {
      {fluent::StringLiteral{slice("x", 0)}, "x\"", "string literal has no opening quote"},
      {fluent::VariableReference{{slice("v", 0)}}, "v", "variable has no dollar sign"},
      {fluent::TermReference{{slice("t", 0)}, std::nullopt, std::nullopt}, "t", "term has no leading hyphen"},
      {fluent::StringLiteral{slice("abc", 10)}, "short", "invalid operation range 9..14"},
      {fluent::MessageReference{{slice("x", 7)}, std::nullopt}, "123456", "invalid operation range 7..8"},
      // The quote before the text would split the two bytes of the e with an accent.
      {fluent::StringLiteral{slice("x", 3)}, "a\u00e9xy", "invalid operation range 2..5"},
      {fluent::FunctionReference{{slice("F", 0)}, fluent::CallArguments{}}, "F x", "expected call parenthesis after byte 1"},
      {fluent::FunctionReference{{slice("F", 0)}, fluent::CallArguments{}}, "F", "expected call parenthesis after byte 1"},
      {fluent::FunctionReference{{slice("F", 0)}, fluent::CallArguments{}}, "F(\")\"", "unterminated call after byte 1"},
      {fluent::TermReference{{slice("t", 1)}, std::nullopt, fluent::CallArguments{}}, "-t((x)",
       "unterminated call after byte 2"},
  };
  for (const RefusedCase& row : rows) {
    const auto span = catalog_source::expression_source_span(row.expression, {catalog_fixture::kPath, row.source});
    ASSERT_FALSE(span) << row.message;
    // The whole record is compared, since path and position have to stay null when the tree and
    // the source disagree.
    EXPECT_EQ(i18n_common::write_diagnostic_json(span.error()),
              "{\"code\":\"I18N_INTERNAL_SOURCE_MAP\",\"message\":\"" + std::string(row.message) +
                  "\",\"path\":null,\"start\":null,\"end\":null,\"line\":null,\"column\":null,\"message_id\":null,"
                  "\"related\":[]}");
  }
}

TEST(ExpressionSpans, SelectWithoutVariantsIsRefused) {
  const std::string source = "{ $n -> }";
  fluent::SelectExpression empty{fluent::VariableReference{{slice("n", 3)}}, {}};
  // This select does have a variant, but its pattern is empty and offers no last token to end the
  // span at. It is refused with the same message.
  fluent::SelectExpression empty_last{fluent::VariableReference{{slice("n", 3)}},
                                      {fluent::Variant{fluent::Identifier{slice("x", 4)}, fluent::Pattern{}, true}}};
  for (const auto& select : {empty, empty_last}) {
    const auto span = catalog_source::select_source_span(fluent::Expression(select), {catalog_fixture::kPath, source});
    ASSERT_FALSE(span);
    EXPECT_EQ(span.error().message, "select has no variants");
  }
}

TEST(CallParenthesisEnd, FindsTheClosingParenthesis) {
  struct Row {
    std::string_view source;
    std::uint64_t offset;
    std::uint64_t end;
  };
  // The offset is the byte after the name and the result is one past the closing parenthesis. In
  // `F()()` only the first call counts, giving 3. Whitespace before the parenthesis is skipped, so
  // the second row opens at 6 and ends at 9.
  const Row rows[] = {
      {"F(a)", 1, 4},         {"F \t\r\n\f(a) x", 1, 9}, {"F(\"(\", (b), \")\")", 1, 16},
      {"F(\"\\\"(\")", 1, 8}, {"F(\"\\\\\")", 1, 7},      {"F()()", 1, 3},
  };
  for (const Row& row : rows) {
    const auto end = catalog_source::call_parenthesis_end(row.source, row.offset);
    ASSERT_TRUE(end) << row.source;
    EXPECT_EQ(*end, row.end) << row.source;
  }
  // An offset beyond the end of the source gives the same error as a missing parenthesis.
  EXPECT_EQ(catalog_source::call_parenthesis_end("F", 7).error().message, "expected call parenthesis after byte 7");
}

}  // namespace
