#pragma once
// I18nDiagnostic, the one error value of the i18n engine, and the builders that place a
// diagnostic in an authored catalog.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "unicode/line_column.h"

namespace i18n_common {

// A further place that explains a diagnostic, such as an earlier definition.
struct RelatedNote {
  std::string message;
  std::string path;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t line = 1;
  std::uint64_t column = 1;
  friend bool operator==(const RelatedNote&, const RelatedNote&) = default;
};

struct I18nDiagnostic {
  std::string_view code;  // a constant of the program ("I18N_FTL_SYNTAX"), never built at run time
  std::string message;
  std::optional<std::string> path;  // the catalog the positions refer to
  std::optional<std::uint64_t> start;
  std::optional<std::uint64_t> end;
  std::optional<std::uint64_t> line;    // 1-based, of `start`
  std::optional<std::uint64_t> column;  // 1-based, in characters
  std::optional<std::string> message_id;  // a term's with its "-"
  std::vector<RelatedNote> related;
  // No verdict on the input: a front end (the JSON reader, the Fluent parser, a walk over a
  // parsed pattern) found too little of the calling thread's stack left to read it, and the same
  // input may pass on a larger stack. The message says so ("... too deep for this thread's
  // stack"); the code is that of the step's verdicts, which the refusal is not. The message
  // road's refusal placed at its message (I18N_FORMAT) and a refused load of locale data
  // (I18N_FORMAT_DATA) are the calls' own errors and are not marked.
  bool for_stack = false;
  friend bool operator==(const I18nDiagnostic&, const I18nDiagnostic&) = default;
};

// A diagnostic of a code and a message only.
I18nDiagnostic make_diagnostic(std::string_view code, std::string message);
// The same, marked for_stack.
I18nDiagnostic make_stack_refusal(std::string_view code, std::string message);

// Line (LF only) and column (characters) of a byte offset; past the end, the end of the text.
using unicode::line_column_at;
using unicode::LineColumn;

// Sets path, start, end, line and column together, the line and column those of `start` in
// `source`; an earlier path is replaced.
I18nDiagnostic locate_diagnostic(I18nDiagnostic diagnostic, std::string_view path, std::string_view source,
                                 std::uint64_t start, std::uint64_t end);

void set_diagnostic_message_id(I18nDiagnostic& diagnostic, std::string_view message_id);
void add_related_note(I18nDiagnostic& diagnostic, RelatedNote note);

// The note a duplicate definition carries: "previous definition is here", at the span of the
// earlier definition's identifier in its catalog.
RelatedNote previous_definition_note(std::string_view path, std::string_view source, std::uint64_t start,
                                     std::uint64_t end);

struct IdentifierSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const IdentifierSpan&, const IdentifierSpan&) = default;
};

// Where a message identifier that the entry index lacks is placed: the first line (lines end at
// LF) that begins with the identifier followed by spaces or tabs and "=", from the line's first
// byte over the identifier's length; bytes 0 to the identifier's length when no line does.
IdentifierSpan find_identifier_line(std::string_view source, std::string_view identifier);

}  // namespace i18n_common
