/*
 * Checks how a diagnostic is built up in steps: code and message first, then a place, a message id
 * and related notes. Places are given as byte offsets, from which line and column, both counted
 * from 1, are worked out with the source text. A separate lookup finds the span of an identifier
 * by its line in the source.
 */
#include <gtest/gtest.h>

#include <string>

#include "i18n_common/diagnostic.h"

namespace {

using i18n_common::I18nDiagnostic;
using i18n_common::IdentifierSpan;

TEST(Diagnostic, StartsWithACodeAndAMessageOnly) {
  const I18nDiagnostic diagnostic = i18n_common::make_diagnostic("I18N_FTL_SYNTAX", "bad");
  EXPECT_EQ(diagnostic.code, "I18N_FTL_SYNTAX");
  EXPECT_EQ(diagnostic.message, "bad");
  EXPECT_FALSE(diagnostic.path || diagnostic.start || diagnostic.end || diagnostic.line || diagnostic.column ||
               diagnostic.message_id);
  EXPECT_TRUE(diagnostic.related.empty());
}

struct LocateCase {
  std::string source;
  std::uint64_t start;
  std::uint64_t line;
  std::uint64_t column;
};

TEST(Diagnostic, LocatesAByteSpanByLineFeedsAndCharacters) {
  const LocateCase cases[] = {
      {"", 0, 1, 1},          {"", 7, 1, 1},          {"abc", 0, 1, 1},     {"a\nbc", 3, 2, 2},
      {"a\nbc", 2, 2, 1},     {"x\r\ny", 3, 2, 1},    {"x\r\ny", 2, 1, 3},  {"\xc3\xa9\xe2\x82\xac=", 5, 1, 3},
      {"a\nbc", 40, 2, 3},
  };
  for (const auto& [source, start, line, column] : cases) {
    // Locating twice shows that the second call replaces the path and the positions of the first.
    I18nDiagnostic located = i18n_common::locate_diagnostic(i18n_common::make_diagnostic("I18N_X", "m"), "first.ftl",
                                                           source, 0, 0);
    located = i18n_common::locate_diagnostic(std::move(located), "main.ftl", source, start, start + 1);
    EXPECT_EQ(located.path, "main.ftl");
    EXPECT_EQ(located.start, start);
    EXPECT_EQ(located.end, start + 1);
    EXPECT_EQ(located.line, line) << source << " @" << start;
    EXPECT_EQ(located.column, column) << source << " @" << start;
    EXPECT_FALSE(located.message_id);
  }
}

TEST(Diagnostic, KeepsTheLastMessageIdAndEveryNoteInOrder) {
  I18nDiagnostic diagnostic = i18n_common::make_diagnostic("I18N_DUPLICATE_MESSAGE", "message \"hello\" is defined twice");
  i18n_common::set_diagnostic_message_id(diagnostic, "first");
  i18n_common::set_diagnostic_message_id(diagnostic, "-term");
  EXPECT_EQ(diagnostic.message_id, "-term");
  const std::string source = "a = 1\n\xc3\xa9 = 2\nhello = 3\n";
  // Offset 13 is 6 bytes for the first line plus 7 for the second, whose first letter takes two;
  // hello then fills 13 to 18.
  i18n_common::add_related_note(diagnostic, i18n_common::previous_definition_note("a.ftl", source, 13, 18));
  i18n_common::add_related_note(diagnostic, {"other", "b.ftl", 0, 0, 1, 1});
  ASSERT_EQ(diagnostic.related.size(), 2u);
  EXPECT_EQ(diagnostic.related[0], (i18n_common::RelatedNote{"previous definition is here", "a.ftl", 13, 18, 3, 1}));
  EXPECT_EQ(diagnostic.related[1].message, "other");
}

struct ScanCase {
  std::string source;
  std::string identifier;
  IdentifierSpan span;
};

TEST(Diagnostic, FindsAnIdentifierThatTheIndexLacksByItsLine) {
  // With no matching line the span falls back to 0 up to the identifier's length, even in an empty
  // source, so a result of {0, 5} alone does not prove a match.
  const ScanCase cases[] = {
      {"x = 1\nhello  \t= value\n", "hello", {6, 11}},
      {"hello\n", "hello", {0, 5}},                         // no "=" on the line
      {"hello.attr = x\nhello= y", "hello", {15, 20}},      // an attribute does not match
      {"helloo = x\n  hello = y\nhello = z", "hello", {23, 28}},  // nor more letters, nor an indent
      {"hello\r\n= x", "hello", {0, 5}},                    // a CR before the "=" does not match
      {"other = 1", "hello", {0, 5}},
      {"", "hello", {0, 5}},
      {"a = 1\n-term = x", "-term", {6, 11}},
      {"a = 1\nlast =", "last", {6, 10}},
  };
  for (const auto& [source, identifier, span] : cases) {
    EXPECT_EQ(i18n_common::find_identifier_line(source, identifier), span) << source;
  }
}

}  // namespace
