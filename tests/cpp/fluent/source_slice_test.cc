// Slices: absolute offsets, one shared holder per parse, and slices rebuilt from their text.
#include <gtest/gtest.h>

#include "fluent/parser.h"

namespace fluent {
namespace {

// Checks that slices report positions in the original source, whether built from bare text, cut
// from a larger slice or produced by parse_resource. Expected offsets are counted by hand from the
// literal sources, so editing a source means recounting them. The later tests reach into the tree
// with at() and std::get, which throw if its shape differs, and assert success before using a
// result.
TEST(SourceSlice, FromTextChecksItsRange) {
  const std::string two_bytes = "\xc3\xa9";
  const auto slice = SourceSlice::from_text(two_bytes, 4, 6);
  ASSERT_TRUE(slice.has_value());
  EXPECT_EQ(slice->text(), two_bytes);
  EXPECT_EQ(slice->start(), 4u);
  EXPECT_EQ(slice->end(), 6u);
  EXPECT_EQ(slice->base(), 4u);
  // The range must be exactly as long as the text: two bytes do not fit 4..5, and 6..4 ends before
  // it starts.
  EXPECT_FALSE(SourceSlice::from_text(two_bytes, 4, 5).has_value());
  EXPECT_FALSE(SourceSlice::from_text(two_bytes, 6, 4).has_value());
  const auto empty = SourceSlice::from_text("", 7, 7);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->text(), "");
  EXPECT_EQ(empty->start(), 7u);
}

TEST(SourceSlice, DefaultIsEmpty) {
  const SourceSlice slice;
  EXPECT_EQ(slice.text(), "");
  EXPECT_EQ(slice.start(), 0u);
  EXPECT_EQ(slice.end(), 0u);
}

TEST(SourceSlice, ParsedSlicesShareTheSourceAndCopiesShareToo) {
  const SourceSlice source = SourceSlice::whole("# note\n-brand = Nelvo\nkey = { $n } { -brand }\n");
  const auto parsed = parse_resource(source);
  ASSERT_TRUE(parsed.has_value());
  const Term& term = std::get<Term>(parsed->body.at(0));
  // Comparing data() pointers shows that the same buffer is held, which equal text alone would not
  // prove.
  EXPECT_EQ(term.id.name.held_text().data(), source.held_text().data());
  EXPECT_EQ(term.id.name.text(), "brand");
  EXPECT_EQ(term.id.name.start(), 8u);  // after the "-"
  ASSERT_TRUE(term.comment.has_value());
  EXPECT_EQ(term.comment->content.at(0).start(), 2u);  // after "# "
  EXPECT_EQ(term.comment->content.at(0).end(), 6u);
  const Message& message = std::get<Message>(parsed->body.at(1));
  const Message copy = message;
  EXPECT_EQ(copy.id.name.held_text().data(), source.held_text().data());
  const auto& placeable = std::get<Placeable>(copy.value->elements.at(0));
  const auto& variable = std::get<VariableReference>(std::get<InlineExpression>(*placeable.expression));
  EXPECT_EQ(variable.id.name.text(), "n");  // without the "$"
  EXPECT_EQ(variable.id.name.start(), 31u);
}

TEST(SourceSlice, OffsetsOfASubSliceAreAbsolute) {
  const std::string prefix = "ignored text\n";
  const SourceSlice whole = SourceSlice::whole(prefix + "key = \"lit\" { \"x\\u0041\" }\n");
  const SourceSlice part = whole.sub_slice(prefix.size(), whole.end());
  const auto parsed = parse_resource(part);
  ASSERT_TRUE(parsed.has_value());
  const Message& message = std::get<Message>(parsed->body.at(0));
  // The prefix is 13 bytes long, so the id starts at 13 and not at 0, although parsing began at
  // the slice.
  EXPECT_EQ(message.id.name.start(), prefix.size());
  const auto& text = std::get<TextElement>(message.value->elements.at(0));
  EXPECT_EQ(text.value.text(), "\"lit\" ");
  const auto& placeable = std::get<Placeable>(message.value->elements.at(1));
  const auto& literal = std::get<StringLiteral>(std::get<InlineExpression>(*placeable.expression));
  EXPECT_EQ(literal.value.text(), "x\\u0041");  // raw, between the quotes
  EXPECT_EQ(literal.value.start(), prefix.size() + 15);

  // Cuts the source after "key =", with more text still behind it in the buffer. The parser must
  // stop at the slice's end, so the error is the empty range 18..18 and the Junk is 13..18.
  const auto broken = parse_resource(whole.sub_slice(prefix.size(), prefix.size() + 5));
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().errors.at(0).position, (ByteRange{prefix.size() + 5, prefix.size() + 5}));
  EXPECT_EQ(broken.error().errors.at(0).junk, (ByteRange{prefix.size(), prefix.size() + 5}));
}

TEST(SourceSlice, EmptySourceIsAnEmptyResource) {
  const auto parsed = parse_resource(SourceSlice::whole(""));
  ASSERT_TRUE(parsed.has_value());
  EXPECT_TRUE(parsed->body.empty());
}

TEST(ParseErrors, KindAndPositionOfEachErrorInSourceOrder) {
  const std::string source = "a = {}\nb = { FOO(x: 1, x: 2) }\nc = ok\nd = {\"\\q\"}\n";
  const auto parsed = parse_resource(SourceSlice::whole(source));
  ASSERT_FALSE(parsed.has_value());
  const std::vector<ParseError>& errors = parsed.error().errors;
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].kind, ParseErrorKind::expected_inline_expression);
  EXPECT_EQ(errors[1].kind, ParseErrorKind::duplicate_named_argument);
  EXPECT_EQ(source.substr(errors[1].position.start, errors[1].position.end - errors[1].position.start), "x");
  EXPECT_EQ(errors[2].kind, ParseErrorKind::unknown_escape_sequence);
  EXPECT_EQ(source.substr(errors[2].position.start, 2), "\\q");
  std::size_t junks = 0;
  // Adds one for each Junk entry: the lines a, b and d each fail once, while c between them is
  // still parsed as the third entry.
  for (const Entry& entry : parsed.error().resource.body) junks += std::holds_alternative<Junk>(entry);
  EXPECT_EQ(junks, errors.size());
  EXPECT_TRUE(std::holds_alternative<Message>(parsed.error().resource.body.at(2)));
}

}  // namespace
}  // namespace fluent
