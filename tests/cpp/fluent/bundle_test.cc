// The resolver through small bundles: text, literals, variables, references, terms, functions,
// selects, cycles and the placeable budget, each case one source and one expected text.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "fluent/bundle.h"
#include "fluent/parser.h"
#include "stack_guard/stack_guard.h"
#include "stack_guard/thread_with_stack.h"

namespace fluent {
namespace {

// Builds a bundle from one source with the test functions registered. The checks are EXPECT
// because ASSERT needs a function that returns void. The language must be one that Bundle::create
// accepts, since the result is dereferenced next.
Bundle make_bundle(std::string_view source, std::string_view language = "en") {
  auto bundle = Bundle::create(language);
  EXPECT_TRUE(bundle.has_value());
  // Off so that expected texts need no isolate marks; the isolation tests turn it on themselves.
  bundle->set_isolation(false);
  // JOIN(a, b, ...) joins the text of its positional arguments with its named ones as k=v.
  EXPECT_TRUE(bundle->add_function("JOIN", [](const FunctionArguments& arguments) -> Value {
    std::string out;
    for (const auto& value : arguments.positional) {
      auto text = fluent_value_to_string(value);
      // One positional argument without text fails the whole call, so JOIN($x) with no `x` records
      // the unknown variable first and then the failed function.
      if (!text) return ErrorValue{};
      out += *text + "|";
    }
    // A named argument without text becomes "?" instead of failing the call.
    for (const auto& [name, value] : arguments.named) out += name + "=" + fluent_value_to_string(value).value_or("?") + "|";
    return out;
  }));
  EXPECT_TRUE(bundle->add_function("FAIL", [](const FunctionArguments&) -> Value { return ErrorValue{}; }));
  // Hands its first argument back unchanged, so a select can be tried on a number that comes from
  // a call, not a literal.
  EXPECT_TRUE(bundle->add_function("NUM", [](const FunctionArguments& arguments) -> Value {
    return arguments.positional.empty() ? Value(ErrorValue{}) : arguments.positional[0];
  }));
  auto resource = parse_resource(SourceSlice::whole(std::string(source)));
  EXPECT_TRUE(resource.has_value()) << source;
  if (resource) {
    // add_resource returns the refused duplicates, so a source passed here must not define an id
    // twice or reuse a function's name.
    EXPECT_TRUE(bundle->add_resource(std::move(*resource)).empty());
  }
  return std::move(*bundle);
}

// One row of the table. The source must define a message `m` with a value, as that is what gets
// formatted.
struct FormatCase {
  std::string_view source;
  std::string_view expected;
  // The recorded errors in order, joined with "; "; empty means that none may occur.
  std::string_view errors = "";
  Arguments arguments = {};
};

// Formats one message and overwrites `errors` with the descriptions. If the message is missing or
// has only attributes, the test fails and `errors` keeps what it held.
std::string format_message(const Bundle& bundle, std::string_view id, const Arguments& arguments,
                           std::string& errors) {
  const Message* message = bundle.message(id);
  if (message == nullptr || !message->value) {
    ADD_FAILURE() << "no message " << id;
    return {};
  }
  std::vector<ResolveError> found;
  std::string text = bundle.format_pattern(*message->value, arguments, found);
  errors = describe_all(found);
  return text;
}

// A failed placeable shows as {...} and the text around it stays. In the cycle cases the error
// names the message that is entered again, and only the inner placeable fails: "<({...})>" keeps
// both layers of brackets. NUM(1.0) takes `other` where NUM(1) takes `one`, because English plural
// rules count visible decimals; the literal 1.0 still matches the key [1], as equal value is tried
// first.
const FormatCase kFormatCases[] = {
    {"m = Hello, world", "Hello, world"},
    {"m = one\r\n  two\r\n", "one\ntwo"},
    {R"(m = { "a\"b\\c\u00e9\U01F600\uD800" })", "a\"b\\c\u00e9\U0001F600\uFFFD"},
    {"m = { 1234.50 } { -3 } { 007 }", "1,234.50 -3 7"},
    {"m = Hi { $name }!", "Hi Ann!", "", {{"name", "Ann"}}},
    {"m = Hi { $name }!", "Hi {...}!", "unknown variable $name"},
    {"m = { $a }{ $b }", "12", "", {{"a", "1"}, {"b", "2"}}},
    {"m = { other } and { other.title }\nother = Other\n  .title = Title\n", "Other and Title"},
    {"m = { missing }", "{...}", "unknown message missing"},
    {"m = { other }\nother =\n  .title = T\n", "{...}", "message other has no value"},
    {"m = { other.nope }\nother = O\n", "{...}", "unknown attribute other.nope"},
    {"m = { -brand }\n-brand = Nelvo\n", "Nelvo"},
    {"m = { -missing }", "{...}", "unknown term -missing"},
    {"m = { brand }\n-brand = Nelvo\n", "{...}", "unknown message brand"},
    // A term sees only its call's named arguments, not the message arguments.
    {"m = { -t(1, case: \"gen\") }\n-t = { $case } { $name }\n", "gen {...}", "unknown variable $name",
     {{"name", "Ann"}}},
    {"m = { -t.gender ->\n [f] F\n *[n] N\n}\n-t = T\n  .gender = f\n", "F"},
    {"m = { JOIN(\"a\", 1.50, $x, k: 2) }", "a|1.5|X|k=2|", "", {{"x", "X"}}},
    {"m = { FAIL() }", "{...}", "function FAIL() failed"},
    {"m = { NOPE() }", "{...}", "unknown function NOPE()"},
    {"m = { JOIN($x) }", "{...}", "unknown variable $x; function JOIN() failed"},
    // Text selectors match identifier keys by text only.
    {"m = { $g ->\n [f] F\n [1] One\n *[other] O\n}\n", "F", "", {{"g", "f"}}},
    {"m = { $g ->\n [f] F\n [1] One\n *[other] O\n}\n", "O", "", {{"g", "1"}}},
    {"m = { $g ->\n [f] F\n *[other] O\n}\n", "O", "unknown variable $g"},
    // Number selectors: equal value, then the plural category, then the default.
    {"m = { 1.0 ->\n [1] exact\n [one] one\n *[other] other\n}\n", "exact"},
    {"m = { NUM(1) ->\n [one] one\n *[other] other\n}\n", "one"},
    {"m = { NUM(1.0) ->\n [one] one\n *[other] other\n}\n", "other"},
    {"m = { NUM(5) ->\n [one] one\n *[other] other {{ 5 }}\n}\n", "other 5"},
    {"m = { { { \"deep\" } } }", "deep"},
    {"m = { other }\nother = { m }\n", "{...}", "cyclic reference to m"},
    {"m = <{ other.a }>\nother = x\n  .a = ({ other.a })\n", "<({...})>", "cyclic reference to other"},
};

TEST(BundleFormat, Cases) {
  for (const auto& c : kFormatCases) {
    // Each row needs its own bundle, since every source defines `m` and a second definition would
    // be refused.
    const Bundle bundle = make_bundle(c.source);
    std::string errors;
    EXPECT_EQ(format_message(bundle, "m", c.arguments, errors), c.expected) << c.source;
    EXPECT_EQ(errors, c.errors) << c.source;
  }
}

TEST(BundleFormat, NumberLiteralsUseTheBundleLocale) {
  const Bundle bundle = make_bundle("m = { 1234.50 }", "de");
  std::string errors;
  EXPECT_EQ(format_message(bundle, "m", {}, errors), "1.234,50");
}

// A pattern that is a single placeable gets no marks, while one with text beside it wraps the
// placeable in U+2068 and U+2069.
TEST(BundleFormat, IsolationWrapsPlaceablesOfLongerPatterns) {
  Bundle bundle = make_bundle("m = a { $x }\nsolo = { $x }\n");
  bundle.set_isolation(true);
  std::vector<ResolveError> errors;
  EXPECT_EQ(bundle.format_pattern(*bundle.message("m")->value, {{"x", "X"}}, errors), "a \u2068X\u2069");
  EXPECT_EQ(bundle.format_pattern(*bundle.message("solo")->value, {{"x", "X"}}, errors), "X");
  EXPECT_TRUE(errors.empty());
}

TEST(BundleFormat, DoublingReferencesStopAtThePlaceableBudget) {
  std::string source = "m0 = end\n";
  // Each message uses the one before it twice, so m40 would expand to 2^40 copies of "end" without
  // a limit. Doubled braces are fmt's escape: the first round writes "m1 = { m0 }{ m0 }".
  for (int i = 1; i <= 40; ++i) source += fmt::format("m{} = {{ m{} }}{{ m{} }}\n", i, i - 1, i - 1);
  source += "m = { m40 }\n";
  const Bundle bundle = make_bundle(source);
  std::string errors;
  const std::string text = format_message(bundle, "m", {}, errors);
  // Exactly one error: the remaining references must not each add their own.
  EXPECT_EQ(errors, "too many placeables (more than 100)");
  EXPECT_LT(text.size(), 1000u);
}

// A select or reference that runs past the budget leaves none of its text behind, with or
// without isolation, and nothing after it is written; what was written before it stays.
TEST(BundleFormat, APlaceablePastTheBudgetWritesNothing) {
  std::string source = "m0 = e\n";
  // Expanding m2 resolves 2 + 4 = 6 placeables, well within the budget of 100, while m7 would need
  // 2 + 4 + ... + 128 = 254.
  for (int i = 1; i <= 7; ++i) source += fmt::format("m{} = {{ m{} }}{{ m{} }}\n", i, i - 1, i - 1);
  // The budget runs out inside the select, so " c " and the second m7 are never reached.
  source += "m = a { m2 } b { $x ->\n *[o] { m7 }\n} c { m7 } d\n";
  for (const bool isolation : {false, true}) {
    Bundle bundle = make_bundle(source);
    bundle.set_isolation(isolation);
    std::vector<ResolveError> errors;
    const std::string text = bundle.format_pattern(*bundle.message("m")->value, {{"x", "X"}}, errors);
    // Seven pairs of marks: one around m2, two around its m1 and four around the m0 in those. A
    // pattern of two placeables counts as longer even without text. No opening mark may remain
    // from the abandoned select.
    EXPECT_EQ(text, isolation ? "a \u2068\u2068\u2068e\u2069\u2068e\u2069\u2069\u2068\u2068e\u2069\u2068e\u2069\u2069\u2069 b "
                              : "a eeee b ");
    EXPECT_EQ(describe_all(errors), "too many placeables (more than 100)");
  }
}

// On a stack where the guard refuses at once, a pattern keeps its text up to the first placeable
// and records the refusal, with or without isolation; a pattern without placeables is written.
TEST(BundleFormat, AStackWithoutTheMarginRefusesTheFirstPlaceable) {
  for (const bool isolation : {false, true}) {
    Bundle bundle = make_bundle("m = a\n  b { \"c\" } d\nn = { m } e\nplain = f\n  g\n");
    bundle.set_isolation(isolation);
    using TextAndErrors = std::pair<std::string, std::string>;
    std::vector<TextAndErrors> found;
    // Only the formatting and the error descriptions run on the small stack. The bundle is built
    // before and the results are compared after, where there is room to parse and to print a
    // failure.
    stack_guard_testing::run_on_stack_of(stack_guard::kLeastMargin, [&] {
      for (const char* id : {"m", "n", "plain"}) {
        std::vector<ResolveError> errors;
        std::string text = bundle.format_pattern(*bundle.message(id)->value, {}, errors);
        found.emplace_back(std::move(text), describe_all(errors));
      }
    });
    const std::string refusal = "placeables are too deep for this thread's stack";
    EXPECT_EQ(found, (std::vector<TextAndErrors>{{"a\nb ", refusal}, {"", refusal}, {"f\ng", ""}}));
  }
}

// Messages, terms and functions share one set of names: `-a` clashes with `a`, `F` with the
// function, and `t` with `-t`.
TEST(BundleDefinitions, DuplicatesAreReportedAndTheFirstKept) {
  auto bundle = Bundle::create("en");
  ASSERT_TRUE(bundle);
  ASSERT_TRUE(bundle->add_function("F", [](const FunctionArguments&) -> Value { return ErrorValue{}; }));
  EXPECT_EQ(bundle->add_function("F", [](const FunctionArguments&) -> Value { return ErrorValue{}; }).error(),
            (DuplicateEntry{EntryKind::function, "F"}));
  auto resource = parse_resource(SourceSlice::whole("a = 1\na = 2\n-a = 3\nF = 4\n-t = 5\nt = 6\n"));
  ASSERT_TRUE(resource);
  // The refused entries come back in source order, and the rest of the resource is still added.
  const auto duplicates = bundle->add_resource(std::move(*resource));
  EXPECT_EQ(describe_all(duplicates),
            "message a is already defined; term -a is already defined; message F is already defined; "
            "message t is already defined");
  std::vector<ResolveError> errors;
  EXPECT_EQ(bundle->format_pattern(*bundle->message("a")->value, {}, errors), "1");
  // The name is held by the term `-t`, which a message lookup does not find.
  EXPECT_EQ(bundle->message("t"), nullptr);
  EXPECT_EQ(bundle->message("F"), nullptr);
}

TEST(BundleCreate, RefusesWhatIsNotALanguageIdentifier) {
  EXPECT_FALSE(Bundle::create("not a locale"));
  EXPECT_TRUE(Bundle::create("sr-Latn-RS"));
}

TEST(FluentValue, ToString) {
  EXPECT_EQ(fluent_value_to_string(*number_from_literal("1.50")), "1.5");
  EXPECT_EQ(fluent_value_to_string(*number_from_literal("3")), "3");
  EXPECT_EQ(fluent_value_to_string(*number_from_literal("-0.10")), "-0.1");
  // The double nearest to 10^23 lies just below it, and its digits are written in full without an
  // exponent.
  EXPECT_EQ(fluent_value_to_string(*number_from_literal("100000000000000000000000")), "99999999999999991611392");
  // 400 nines exceed the largest double, about 1.8e308, so there is no text to give.
  EXPECT_EQ(fluent_value_to_string(*number_from_literal(std::string(400, '9'))), std::nullopt);
  EXPECT_EQ(fluent_value_to_string(Value("x")), "x");
  EXPECT_EQ(fluent_value_to_string(ErrorValue{}), std::nullopt);
}

}  // namespace
}  // namespace fluent
