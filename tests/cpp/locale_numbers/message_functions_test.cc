// The four message functions called directly (one table each), then through a bundle, where a
// refusal becomes a recorded error.
#include <gtest/gtest.h>

#include "fluent/parser.h"
#include "locale_numbers/message_functions.h"

namespace {

using fluent::ErrorValue;
using fluent::FunctionArguments;
using fluent::Value;

// A Fluent number, where a plain Value("2.50") is text. The tables need both, because a text keeps
// its written zeros and a number does not: "1234.50" is formatted as 1,234.50 from text and as
// 1,234.5 from a number. The literal must parse, as the result is dereferenced unchecked.
Value number(std::string_view written) { return *fluent::number_from_literal(written); }

// One call and its result. In the tables the first inner braces hold the positional arguments and
// the second the named ones; an expected ErrorValue means the function refuses the call.
struct FunctionCase {
  FunctionArguments arguments;
  Value expected;
};

// Accepted text comes back between U+2068 and U+2069, which isolate its direction from the text
// around it. A line feed or U+2029 ends a paragraph and with it the isolate, so both are refused,
// while U+2028 only breaks the line and passes.
const FunctionCase kTextCases[] = {
    {{{Value("a\u2028b")}, {}}, Value("\u2068a\u2028b\u2069")},
    {{{Value("")}, {}}, Value("\u2068\u2069")},
    {{{number("2.50")}, {}}, Value("\u20682.5\u2069")},
    {{{Value("a"), ErrorValue{}}, {}}, Value("\u2068a\u2069")},  // later positional arguments are ignored
    {{{Value("a\nb")}, {}}, ErrorValue{}},
    {{{Value("a\u2029b")}, {}}, ErrorValue{}},
    {{{Value("a\u200fb")}, {}}, ErrorValue{}},
    {{{Value("a")}, {{"k", Value("v")}}}, ErrorValue{}},
    {{{}, {}}, ErrorValue{}},
    {{{ErrorValue{}}, {}}, ErrorValue{}},
};

TEST(MessageFunctions, NelvoText) {
  for (const auto& c : kTextCases) EXPECT_EQ(locale_numbers::nelvo_text_function(c.arguments), c.expected);
}

// A slot must start with the 13-byte prefix and end in two underscores, and the two may share one:
// "__NELVO_SLOT__" has 14 bytes, its last two being the prefix's final underscore and one more.
// Accepted slots come back unchanged, without isolation marks.
const FunctionCase kSlotCases[] = {
    {{{Value("__NELVO_SLOT_")}, {}}, ErrorValue{}},  // 13 bytes, the prefix alone
    {{{Value("__NELVO_SLOT__")}, {}}, Value("__NELVO_SLOT__")},
    {{{Value("__NELVO_SLOT_ab12__")}, {}}, Value("__NELVO_SLOT_ab12__")},
    {{{Value("__NELVO_SLOT_ab12__")}, {{"x", Value("1")}}}, ErrorValue{}},
    {{{Value("__NELVO_SLOT_ab12_")}, {}}, ErrorValue{}},
    {{{Value("_NELVO_SLOT_ab12__")}, {}}, ErrorValue{}},
    {{{}, {}}, ErrorValue{}},
};

TEST(MessageFunctions, Slot) {
  for (const auto& c : kSlotCases) EXPECT_EQ(locale_numbers::slot_function(c.arguments), c.expected);
}

locale_numbers::NumberFunctionState number_state(std::string locale) {
  locale_numbers::NumberFunctionState state{{}, std::move(locale)};
  state.registry.number.emplace("plain", format_registry::NumberProfile{});
  return state;
}

// The profile is required and must be a registered name, and no other named argument is let
// through. The grouping comma comes from the "en" locale of the state.
const FunctionCase kNumberCases[] = {
    {{{Value("1234.50")}, {{"profile", Value("plain")}}}, Value("\u20681,234.50\u2069")},
    {{{number("1234.50")}, {{"profile", Value("plain")}}}, Value("\u20681,234.5\u2069")},
    {{{Value("-7")}, {{"profile", Value("plain")}}}, Value("\u2068-7\u2069")},
    {{{Value("1")}, {{"profile", Value("plain")}, {"style", Value("x")}}}, ErrorValue{}},
    {{{Value("1")}, {{"profile", Value("missing")}}}, ErrorValue{}},
    {{{Value("1")}, {{"profile", ErrorValue{}}}}, ErrorValue{}},
    {{{Value("1")}, {}}, ErrorValue{}},
    {{{Value("1.")}, {{"profile", Value("plain")}}}, ErrorValue{}},
    {{{}, {{"profile", Value("plain")}}}, ErrorValue{}},
};

TEST(MessageFunctions, Number) {
  const auto state = number_state("en");
  for (const auto& c : kNumberCases) EXPECT_EQ(locale_numbers::number_function(state, c.arguments), c.expected);
}

// Both ICU calls share one status: after a failure in the first, the second does nothing and
// leaves the error in place, so a single check covers both. The state owns the rules it is given.
locale_numbers::PluralFunctionState plural_state(const char* locale) {
  UErrorCode status = U_ZERO_ERROR;
  locale_numbers::PluralFunctionState state;
  state.cardinal.reset(icu::PluralRules::forLocale(icu::Locale(locale), UPLURAL_TYPE_CARDINAL, status));
  state.ordinal.reset(icu::PluralRules::forLocale(icu::Locale(locale), UPLURAL_TYPE_ORDINAL, status));
  EXPECT_TRUE(U_SUCCESS(status));
  return state;
}

// Pieces of "exact" are tried from left to right and compared by value, so "1.0" matches "1" and
// "-0.0" matches "0". A match ends the search, so neither a malformed later piece nor a bad mode
// matters then; without one, both refuse the call. A piece is split at its first colon, and a key
// that is not a number is passed over. For the plural rules the written form counts: in English
// "1" is one, but "1.0" is other.
const FunctionCase kPluralCases[] = {
    {{{Value("1.0")}, {{"exact", Value("1:exactly-one")}}}, Value("exactly-one")},
    {{{Value("3")}, {{"exact", Value("1:a,2:b")}}}, Value("other")},
    {{{Value("1")}, {}}, Value("one")},
    {{{Value("1.0")}, {}}, Value("other")},
    {{{number("1")}, {}}, Value("one")},
    {{{Value("2")}, {{"exact", Value("1:a,junk")}}}, ErrorValue{}},
    {{{Value("1")}, {{"exact", Value("1:a,junk")}}}, Value("a")},
    {{{Value("2")}, {{"exact", Value("x:a,2:b")}}}, Value("b")},
    {{{Value("2")}, {{"exact", Value("2:a:b")}}}, Value("a:b")},
    {{{Value("3")}, {{"exact", Value("1:a,")}}}, ErrorValue{}},  // the empty last piece has no ":"
    {{{Value("-0.0")}, {{"exact", Value("0:zero")}}}, Value("zero")},
    {{{Value("2")}, {{"mode", Value("ordinal")}}}, Value("two")},
    {{{Value("2")}, {{"mode", Value("Ordinal")}}}, ErrorValue{}},
    {{{Value("1")}, {{"exact", Value("1:a")}, {"mode", Value("bad")}}}, Value("a")},
    {{{Value("1.5e3")}, {}}, ErrorValue{}},
    {{{Value("01")}, {}}, ErrorValue{}},
    {{{Value("1")}, {{"type", Value("ordinal")}}}, ErrorValue{}},
    {{{}, {}}, ErrorValue{}},
};

TEST(MessageFunctions, NelvoPlural) {
  const auto state = plural_state("en");
  for (const auto& c : kPluralCases) {
    // The message names the failing case by its first argument; the check for an empty list keeps
    // the case without arguments from indexing past the end.
    EXPECT_EQ(locale_numbers::plural_function(state, c.arguments), c.expected)
        << fluent::fluent_value_to_string(c.arguments.positional.empty() ? Value(ErrorValue{})
                                                                         : c.arguments.positional[0])
               .value_or("?");
  }
}

TEST(MessageFunctions, ThroughABundle) {
  auto bundle = fluent::Bundle::create("en");
  ASSERT_TRUE(bundle);
  // With the bundle's own isolation off, the marks expected below can come only from the
  // functions.
  bundle->set_isolation(false);
  format_registry::FormatRegistrySpec registry;
  registry.number.emplace("plain", format_registry::NumberProfile{});
  ASSERT_TRUE(locale_numbers::setup_locale_bundle(*bundle, icu::Locale("en"), registry));
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(
      "m = { NELVO_TEXT($name) } has { NUMBER($n, profile: \"plain\") } { NELVO_PLURAL($n) ->\n"
      "    [one] item\n   *[other] items\n}\n"
      "bad = { NUMBER($n, profile: \"nope\") }!\n"
      "NUMBER = clash\n"));
  ASSERT_TRUE(resource);
  // The message NUMBER clashes with the function of that name. Only that entry is reported and
  // left out; "m" and "bad" from the same resource are still added.
  const auto duplicates = bundle->add_resource(std::move(*resource));
  EXPECT_EQ(fluent::describe_all(duplicates), "message NUMBER is already defined");
  std::vector<fluent::ResolveError> errors;
  const fluent::Arguments arguments{{"n", "1234"}, {"name", "Ann"}};
  EXPECT_EQ(bundle->format_pattern(*bundle->message("m")->value, arguments, errors),
            "\u2068Ann\u2069 has \u20681,234\u2069 items");
  // Both calls append to the same vector, so it has to be empty here for the last check to
  // describe the second call alone.
  EXPECT_TRUE(errors.empty());
  // A refused call leaves a placeholder in the output, and the rest of the pattern is still
  // written.
  EXPECT_EQ(bundle->format_pattern(*bundle->message("bad")->value, arguments, errors), "{...}!");
  EXPECT_EQ(fluent::describe_all(errors), "function NUMBER() failed");
}

}  // namespace
