/*
 * Builds I18nDiagnostic values in stages: a maker sets code and message, and the other functions
 * then add a place, a message identifier or related notes. Byte offsets are stored as given, while
 * line and column are computed from the source text, so the text passed must be the one the
 * offsets count in.
 */
#include "i18n_common/diagnostic.h"

#include <cstring>

namespace i18n_common {

I18nDiagnostic make_diagnostic(std::string_view code, std::string message) {
  I18nDiagnostic diagnostic;
  // Only the view is copied, so the text behind the code must outlive the diagnostic.
  diagnostic.code = code;
  diagnostic.message = std::move(message);
  return diagnostic;
}

I18nDiagnostic make_stack_refusal(std::string_view code, std::string message) {
  I18nDiagnostic diagnostic = make_diagnostic(code, std::move(message));
  diagnostic.for_stack = true;
  return diagnostic;
}

I18nDiagnostic locate_diagnostic(I18nDiagnostic diagnostic, std::string_view path, std::string_view source,
                                 std::uint64_t start, std::uint64_t end) {
  const LineColumn where = line_column_at(source, start);
  diagnostic.path = std::string(path);
  diagnostic.start = start;
  diagnostic.end = end;
  diagnostic.line = where.line;
  diagnostic.column = where.column;
  return diagnostic;
}

void set_diagnostic_message_id(I18nDiagnostic& diagnostic, std::string_view message_id) {
  diagnostic.message_id = std::string(message_id);
}

void add_related_note(I18nDiagnostic& diagnostic, RelatedNote note) { diagnostic.related.push_back(std::move(note)); }

RelatedNote previous_definition_note(std::string_view path, std::string_view source, std::uint64_t start,
                                     std::uint64_t end) {
  const LineColumn where = line_column_at(source, start);
  return {"previous definition is here", std::string(path), start, end, where.line, where.column};
}

IdentifierSpan find_identifier_line(std::string_view source, std::string_view identifier) {
  // The bound is inclusive so that an empty source, or the empty last line after a closing LF,
  // still gets its one pass.
  for (std::size_t line_start = 0; line_start <= source.size();) {
    const void* line_feed = std::memchr(source.data() + line_start, '\n', source.size() - line_start);
    const std::size_t line_end =
        line_feed ? static_cast<std::size_t>(static_cast<const char*>(line_feed) - source.data()) : source.size();
    const std::string_view line = source.substr(line_start, line_end - line_start);
    if (line.starts_with(identifier)) {
      // For the identifier "hello", the line "hello  = Hi" moves from 5 to 7, meets "=" and gives
      // bytes 0 to 5 of that line; "hello-all = Hi" stops at "-" and is passed over.
      std::size_t at = identifier.size();
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
      if (at < line.size() && line[at] == '=') return {line_start, line_start + identifier.size()};
    }
    if (line_feed == nullptr) break;
    line_start = line_end + 1;
  }
  return {0, identifier.size()};
}

}  // namespace i18n_common
