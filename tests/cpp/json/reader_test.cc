/*
 * Exercises the JSON reader on well-formed, faulty, truncated and deeply nested text, and holds
 * its errors to their wording, line and column. Several tests skip a whole document as one value,
 * so syntax, nesting depth and leftover text are checked in one pass. Others drive a reader by
 * hand, which needs an order of calls: open a container, step to an element or key, read its
 * value, step again until nothing is left, then finish. Look-ahead calls stand outside that order
 * and leave the reader where it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json/reader.h"
#include "json/records.h"
#include "stack_guard/stack_guard.h"
#include "stack_guard/thread_with_stack.h"

namespace {

// The error text of skipping `text` as one whole document, or "" when it reads.
std::string skip_error(std::string_view text) {
  // The document must hold one value with nothing but white space after it: "1 2" skips the 1 and
  // then fails with trailing characters at column 3.
  auto read = json::read_document(text, [](json::Reader& reader) { return reader.skip_value(); });
  return read ? std::string() : read.error().text();
}

struct SyntaxCase {
  std::string text;
  std::string error;
};

TEST(Reader, ReportsEachSyntaxFaultWithItsPosition) {
  const std::vector<SyntaxCase> cases = {
      {"", "EOF while parsing a value at line 1 column 1"},
      {"  \n ", "EOF while parsing a value at line 2 column 2"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1 , }", "trailing comma at line 1 column 10"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 2"},
      {"[1,", "EOF while parsing a list at line 1 column 4"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 5"},
      {"\"a\\", "EOF while parsing a string at line 1 column 4"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 6"},
      {"\"a\\x\"", "invalid escape at line 1 column 4"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 6"},
      {"\"\\ud800\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 2"},
      {"\"\\udc00\"", "lone trailing surrogate in hex escape at line 1 column 2"},
      {"\"\\ud800\\u0041\"", "invalid unicode code point at line 1 column 8"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xc3\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 2"},
      {"-a", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 3"},
      {"1.e5", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 3"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 1"},
      {"-1e400", "number out of range at line 1 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"tru", "EOF while parsing a value at line 1 column 4"},
      {"trux", "expected value at line 1 column 4"},
      {"nul1", "expected value at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{}}", "trailing characters at line 1 column 3"},
      {"\n  x", "expected value at line 2 column 3"},
      // Columns count characters, not bytes; a CR does not end a line.
      {"[\"\xc3\xa9\", x]", "expected value at line 1 column 7"},
      {"[1,\r\n\"\xe2\x82\xac\" x]", "expected `,` or `]` at line 2 column 5"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(skip_error(text), error) << text;
}

TEST(Reader, ReadsWellFormedDocuments) {
  // 1e-400 is too small for a double and still reads, whereas 1e400 in the table above is refused
  // as out of range.
  for (const std::string text : {"null", " true ", "false", "0", "-0", "1.5e-3", "1E+2", "\"\"", "[]", "{}",
                                 "[1,[2,{\"a\":[null,{}]}],\"x\"]", "\t{\"a\" : [ 1 , 2 ] }\r\n", "1e-400"}) {
    EXPECT_EQ(skip_error(text), "") << text;
  }
}

TEST(Reader, RefusesTheHundredAndTwentyEighthLevel) {
  // Wraps the value 1 in depth containers. An object level opens with five characters and an array
  // level with one, which fixes the columns expected below.
  const auto nested = [](int depth, char open, char close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open == '{' ? "{\"k\":" : std::string(1, open);
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  EXPECT_EQ(skip_error(nested(127, '[', ']')), "");
  EXPECT_EQ(skip_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(skip_error(nested(127, '{', '}')), "");
  // The 127 accepted levels take 127 * 5 = 635 characters, so the refused brace is at column 636.
  EXPECT_EQ(skip_error(nested(128, '{', '}')), "recursion limit exceeded at line 1 column 636");
  // No bracket is ever closed here, yet the depth error comes first: reading stops at level 128
  // instead of running on to the end of input.
  EXPECT_EQ(skip_error(std::string(100000, '[')), "recursion limit exceeded at line 1 column 128");
  // The limit also holds for records read value by value.
  const std::string deep = nested(128, '[', ']');
  json::Reader reader(deep);
  // Each begin_array opens one level and next_element steps to its first element, the next
  // bracket, so after the loop the limit is used up.
  for (int depth = 1; depth <= 127; ++depth) {
    ASSERT_TRUE(reader.begin_array()) << depth;
    ASSERT_TRUE(reader.next_element().value()) << depth;
  }
  EXPECT_EQ(reader.begin_array().error().text(), "recursion limit exceeded at line 1 column 128");
}

// The error of skipping `text` as one whole document; it must not read.
json::Error skip_failure(std::string_view text) {
  auto read = json::read_document(text, [](json::Reader& reader) { return reader.skip_value(); });
  EXPECT_FALSE(read);
  // The expectation above does not stop the function, so an unexpected success still needs
  // something to return, and it has no error to ask for.
  return read ? json::Error{} : read.error();
}

TEST(Reader, SaysWhenTheThreadsStackIsTooSmallForTheNesting) {
  // Within the depth limit, on a stack little larger than the guard's margin: the stack is the
  // cause, and the error says it is no verdict on the text.
  const std::string text = std::string(127, '[') + std::string(127, ']');
  // Declared outside the callable, so that the result outlives the small stack and can be checked
  // here.
  json::Error error;
  stack_guard_testing::run_on_stack_of(stack_guard::kLeastMargin + 4096, [&] { error = skip_failure(text); });
  // Only the start is compared, because the column depends on how much stack each level takes,
  // which varies between builds.
  EXPECT_TRUE(error.text().starts_with("nested too deep for this thread's stack at line 1 column ")) << error.text();
  EXPECT_TRUE(error.for_stack);
  // The depth limit is a verdict, the same on every thread; so is a syntax error.
  EXPECT_FALSE(skip_failure(std::string(128, '[') + std::string(128, ']')).for_stack);
  EXPECT_FALSE(skip_failure("[1,]").for_stack);
}

TEST(Reader, TakesALimitOfItsOwn) {
  const auto skip_error_within = [](std::string_view text, int max_depth) {
    auto read = json::read_document(text, [](json::Reader& reader) { return reader.skip_value(); }, max_depth);
    return read ? std::string() : read.error().text();
  };
  const auto mixed = [](int depth) {
    std::string text;
    // Even levels are objects that open with five characters, odd ones arrays that open with
    // three, so both kinds of container count towards one limit.
    for (int i = 0; i < depth; ++i) text += i % 2 ? "[1," : "{\"k\":";
    text += "1";
    for (int i = depth - 1; i >= 0; --i) text += i % 2 ? "]" : "}";
    return text;
  };
  EXPECT_EQ(skip_error_within(mixed(400), 400), "");
  // Before the refused level stand 200 objects and 200 arrays, 200 * 5 + 200 * 3 = 1600
  // characters, hence column 1601.
  EXPECT_EQ(skip_error_within(mixed(401), 400), "recursion limit exceeded at line 1 column 1601");
  EXPECT_EQ(skip_error_within(mixed(4), 3), "recursion limit exceeded at line 1 column 14");
  // Under the default limit 64 objects and 63 arrays come first, 64 * 5 + 63 * 3 = 509 characters,
  // so level 128 opens at column 510.
  EXPECT_EQ(skip_error(mixed(128)), "recursion limit exceeded at line 1 column 510");
}

TEST(Reader, DecodesStrings) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\"plain\"", "plain"},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", "\"\\/\b\f\n\r\t"},
      {"\"\\u0000\\u00e9\\u20AC\"", std::string("\0\xc3\xa9\xe2\x82\xac", 6)},
      {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80"},
      {"\"a\\nb\xc3\xa9 c\\td\"", "a\nb\xc3\xa9 c\td"},
      {"\"\xe2\x82\xac\\u0041\xf0\x9f\x98\x80\"", "\xe2\x82\xac" "A\xf0\x9f\x98\x80"},
      {"\"\x7f/\"", "\x7f/"},
  };
  for (const auto& [text, expected] : cases) {
    json::Reader reader(text);
    auto value = reader.read_string();
    ASSERT_TRUE(value) << text << ": " << value.error().text();
    EXPECT_EQ(*value, expected) << text;
  }
}

TEST(Reader, KeysWithEscapesSurviveReadingTheirValue) {
  json::Reader reader("{\"k\\u0031\":\"v\\u0032\",\"k2\":\"x\"}");
  ASSERT_TRUE(reader.begin_object());
  auto key = reader.next_key();
  ASSERT_TRUE(key && *key);
  const std::string first(**key);
  EXPECT_EQ(first, "k1");
  EXPECT_EQ(reader.key_offset(), 1u);
  EXPECT_EQ(reader.read_string().value(), "v2");
  key = reader.next_key();
  ASSERT_TRUE(key && *key);
  EXPECT_EQ(**key, "k2");
  EXPECT_EQ(reader.key_offset(), 21u);
  EXPECT_EQ(reader.read_string().value(), "x");
  key = reader.next_key();
  ASSERT_TRUE(key);
  // At the closing brace the read succeeds but holds no key, which tells the end of the object
  // from a failure.
  EXPECT_FALSE(key->has_value());
  EXPECT_TRUE(reader.finish());
}

struct TypeCase {
  std::string text;
  std::string description;
};

TEST(Reader, DescribesWhatATypeErrorFound) {
  // Numbers are shown as parsed, not as written, so 1.95e3 appears as 1950.0. Integer -0 loses its
  // sign while -0.0 keeps it, and 1e15 is still written out where 1e16 is not.
  // 18446744073709551616 is 2^64, one more than 64 unsigned bits hold, and so counts as floating
  // point. No value can start with x, so that case stays a syntax error.
  const std::vector<TypeCase> cases = {
      {"null", "invalid type: null, expected a string at line 1 column 1"},
      {" true", "invalid type: boolean `true`, expected a string at line 1 column 2"},
      {"false", "invalid type: boolean `false`, expected a string at line 1 column 1"},
      {"12", "invalid type: integer `12`, expected a string at line 1 column 1"},
      {"-12", "invalid type: integer `-12`, expected a string at line 1 column 1"},
      {"-0", "invalid type: integer `0`, expected a string at line 1 column 1"},
      {"1950.0", "invalid type: floating point `1950.0`, expected a string at line 1 column 1"},
      {"1.95e3", "invalid type: floating point `1950.0`, expected a string at line 1 column 1"},
      {"123.456", "invalid type: floating point `123.456`, expected a string at line 1 column 1"},
      {"0.000123", "invalid type: floating point `0.000123`, expected a string at line 1 column 1"},
      {"1.5e-7", "invalid type: floating point `1.5e-7`, expected a string at line 1 column 1"},
      {"1e21", "invalid type: floating point `1e21`, expected a string at line 1 column 1"},
      {"1e15", "invalid type: floating point `1000000000000000.0`, expected a string at line 1 column 1"},
      {"1e16", "invalid type: floating point `1e16`, expected a string at line 1 column 1"},
      {"-0.0", "invalid type: floating point `-0.0`, expected a string at line 1 column 1"},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected a string at line 1 column 1"},
      {"-9223372036854775808", "invalid type: integer `-9223372036854775808`, expected a string at line 1 column 1"},
      {"[1]", "invalid type: sequence, expected a string at line 1 column 1"},
      {"{}", "invalid type: map, expected a string at line 1 column 1"},
      {"x", "expected value at line 1 column 1"},
  };
  for (const auto& [text, description] : cases) {
    json::Reader reader(text);
    auto value = reader.read_string();
    ASSERT_FALSE(value) << text;
    EXPECT_EQ(value.error().text(), description) << text;
  }
  // A string found is shown in its debug-quoted form.
  json::Reader reader("\"a\\\"b\\n\\u0001\"");
  EXPECT_EQ(reader.read_bool().error().message, "invalid type: string \"a\\\"b\\n\\u{1}\", expected a boolean");
}

TEST(Reader, LooksAheadAndComesBack) {
  json::Reader reader("[{\"value\":[1,{\"type\":\"inner\"}],\"type\":\"Outer\"}]");
  ASSERT_TRUE(reader.begin_array() && reader.next_element());
  auto tag = json::peek_member_string(reader, "type", "struct Node");
  ASSERT_TRUE(tag) << tag.error().text();
  // The nested object's "type" comes earlier in the text but belongs to another level, so it must
  // not be picked.
  EXPECT_EQ(tag->value, "Outer");
  EXPECT_EQ(tag->value_offset, 38u);
  EXPECT_EQ(tag->close_offset, 45u);
  EXPECT_EQ(reader.offset(), 1u);
  constexpr std::string_view keys[] = {"selector", "value", "type"};
  // Bit i of the result stands for keys[i]: "selector" is absent, "value" sets bit 1 and "type"
  // bit 2.
  EXPECT_EQ(json::peek_member_keys(reader, keys, "struct Node").value(), 0b110u);
  auto missing = json::peek_member_string(reader, "kind", "struct Node");
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->value);
  // The object is then read as if nothing had happened.
  EXPECT_TRUE(reader.skip_value());
  EXPECT_FALSE(reader.next_element().value());
  EXPECT_TRUE(reader.finish());

  json::Reader not_object("[]");
  EXPECT_EQ(json::peek_member_string(not_object, "type", "struct Node").error().text(),
            "invalid type: sequence, expected struct Node at line 1 column 1");
  json::Reader bad_tag("{\"type\":1}");
  EXPECT_EQ(json::peek_member_string(bad_tag, "type", "struct Node").error().text(),
            "invalid type: integer `1`, expected a string at line 1 column 9");
}

// Every prefix and many one-byte mutations of a document that uses every construct either read
// or fail with a positioned error; none may crash (the sanitizer build runs this too).
TEST(Reader, TruncatedAndMutatedDocumentsFailCleanly) {
  const std::string document =
      "{\"a\":[1,-2.5e3,true,false,null,\"x\\u00e9\\ud83d\\ude00\\n\xc3\xa9\"],\"b\":{\"c\":[[],{}]},\"d\":0}";
  ASSERT_EQ(skip_error(document), "");
  // The outer brace closes at the last byte, so each shorter prefix, the empty one included, is
  // incomplete and must fail.
  for (std::size_t length = 0; length < document.size(); ++length) {
    const std::string error = skip_error(document.substr(0, length));
    EXPECT_NE(error.find(" at line 1 column "), std::string::npos) << length;
  }
  const std::string replacements = "{}[]\",:\\0-.eE\x01\xff\xc3 nx";
  for (std::size_t at = 0; at < document.size(); ++at) {
    for (char replacement : replacements) {
      std::string mutated = document;
      mutated[at] = replacement;
      const std::string error = skip_error(mutated);
      // Some mutations leave valid text, such as the 1 in the array becoming 0, and then nothing
      // more is asked of them.
      if (!error.empty()) {
        EXPECT_NE(error.find(" at line 1 column "), std::string::npos) << mutated;
      }
    }
  }
}

}  // namespace
