/*
 * Checks the conversion of diagnostics to JSON and of JSON errors to diagnostics. A diagnostic is
 * built, given a location, a message id and notes, then written as one object with a fixed set and
 * order of keys. In the other direction a json::Error's line and column end up in the message
 * text, and its stack flag decides the wording and for_stack.
 */
#include <gtest/gtest.h>

#include <string>

#include "i18n_common/diagnostic_json.h"
#include "json/records.h"

namespace {

using i18n_common::I18nDiagnostic;

TEST(DiagnosticJson, WritesAllNineKeysWithNullForWhatIsAbsent) {
  // Absent fields are written as null and not left out, while an empty list of notes is an empty
  // array.
  EXPECT_EQ(i18n_common::write_diagnostic_json(
                i18n_common::make_diagnostic("I18N_COMPILER_POISONED", "i18n compiler state mutex is poisoned")),
            R"({"code":"I18N_COMPILER_POISONED","message":"i18n compiler state mutex is poisoned","path":null,)"
            R"("start":null,"end":null,"line":null,"column":null,"message_id":null,"related":[]})");
}

TEST(DiagnosticJson, WritesPositionsOfZeroAndEveryNote) {
  I18nDiagnostic diagnostic = i18n_common::locate_diagnostic(
      i18n_common::make_diagnostic("I18N_DUPLICATE_MESSAGE", "message \"a\" is defined twice"), "dir/b.ftl", "a = 1",
      0, 1);
  i18n_common::set_diagnostic_message_id(diagnostic, "a");
  i18n_common::add_related_note(diagnostic, i18n_common::previous_definition_note("a.ftl", "x = 1\na = 2", 6, 7));
  // Zeros and an empty path are values here and must not turn into null.
  i18n_common::add_related_note(diagnostic, {"zero", "", 0, 0, 0, 0});
  EXPECT_EQ(i18n_common::write_diagnostic_json(diagnostic),
            R"({"code":"I18N_DUPLICATE_MESSAGE","message":"message \"a\" is defined twice","path":"dir/b.ftl",)"
            R"("start":0,"end":1,"line":1,"column":1,"message_id":"a","related":[)"
            R"({"message":"previous definition is here","path":"a.ftl","start":6,"end":7,"line":2,"column":1},)"
            R"({"message":"zero","path":"","start":0,"end":0,"line":0,"column":0}]})");
}

// A text the reader refused is invalid; a text the calling thread's stack could not read is not,
// and its diagnostic says so.
TEST(DiagnosticJson, AReadersRefusalForTheStackIsNoVerdict) {
  json::Error error{"recursion limit exceeded", 1, 128};
  I18nDiagnostic invalid = i18n_common::json_read_diagnostic("I18N_REQUEST_JSON", "compile request", error);
  EXPECT_EQ(invalid.message, "invalid compile request: recursion limit exceeded at line 1 column 128");
  EXPECT_EQ(invalid.code, "I18N_REQUEST_JSON");
  EXPECT_FALSE(invalid.for_stack);
  // The fourth field marks a refusal for lack of stack: the wording changes from "invalid" to
  // "could not read", and for_stack is set.
  error = {"nested too deep for this thread's stack", 1, 9, true};
  I18nDiagnostic refused = i18n_common::json_read_diagnostic("I18N_ARGUMENT_JSON", "message args", error);
  EXPECT_EQ(refused.message, "could not read message args: nested too deep for this thread's stack at line 1 column 9");
  EXPECT_TRUE(refused.for_stack);
}

TEST(DiagnosticJson, EscapesOnlyWhatJsonRequires) {
  const std::string message = "q\" b\\ lf\n one\x01 del\x7f slash/ \xc3\xa9";
  const std::string json_text = i18n_common::write_diagnostic_json(i18n_common::make_diagnostic("I18N_X", message));
  EXPECT_NE(json_text.find(R"("message":"q\" b\\ lf\n one\u0001 del)" "\x7f" R"( slash/ )" "\xc3\xa9\""),
            std::string::npos)
      << json_text;
  // The text reads back to the message.
  json::Reader reader(json_text);
  ASSERT_TRUE(reader.begin_object());
  ASSERT_TRUE(reader.next_key());
  // Reads past the first value, so that the key after it is "message".
  ASSERT_TRUE(json::read_json_string(reader));
  ASSERT_EQ(**reader.next_key(), "message");
  EXPECT_EQ(json::read_json_string(reader).value(), message);
}

TEST(DiagnosticJson, JsonErrorsKeepTheirPositionInTheMessage) {
  const I18nDiagnostic positioned = i18n_common::json_error_diagnostic({"trailing characters", 3, 14});
  EXPECT_EQ(positioned, i18n_common::make_diagnostic("I18N_INTERNAL_JSON", "trailing characters at line 3 column 14"));
  const I18nDiagnostic bare = i18n_common::json_error_diagnostic({"cannot write", 0, 0});
  EXPECT_EQ(bare, i18n_common::make_diagnostic("I18N_INTERNAL_JSON", "cannot write"));
}

}  // namespace
