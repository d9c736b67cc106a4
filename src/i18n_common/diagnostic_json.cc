/*
 * Writes a diagnostic as JSON text and turns JSON errors into diagnostics. The object and array
 * writers all append to one string, so the order of the calls is the order of the keys, and an
 * inner writer has to be closed before the next thing is written to the outer one.
 */
#include "i18n_common/diagnostic_json.h"

#include <fmt/format.h>

#include "json/writer.h"

namespace i18n_common {
namespace {

// An absent text still writes a value, so its key stays in the object; a present but empty text is
// written as a string, not as null.
void write_optional(std::string& out, const std::optional<std::string>& text) {
  if (text) {
    json::write_string(out, *text);
  } else {
    json::write_null(out);
  }
}

void write_optional(std::string& out, const std::optional<std::uint64_t>& number) {
  if (number) {
    json::write_integer(out, *number);
  } else {
    json::write_null(out);
  }
}

}  // namespace

std::string write_diagnostic_json(const I18nDiagnostic& diagnostic) {
  std::string out;
  out.reserve(128);
  json::ObjectWriter object(out);
  json::write_string(object.member("code"), diagnostic.code);
  json::write_string(object.member("message"), diagnostic.message);
  write_optional(object.member("path"), diagnostic.path);
  write_optional(object.member("start"), diagnostic.start);
  write_optional(object.member("end"), diagnostic.end);
  write_optional(object.member("line"), diagnostic.line);
  write_optional(object.member("column"), diagnostic.column);
  write_optional(object.member("message_id"), diagnostic.message_id);
  json::ArrayWriter related(object.member("related"));
  for (const RelatedNote& note : diagnostic.related) {
    json::ObjectWriter entry(related.element());
    json::write_string(entry.member("message"), note.message);
    json::write_string(entry.member("path"), note.path);
    json::write_integer(entry.member("start"), note.start);
    json::write_integer(entry.member("end"), note.end);
    json::write_integer(entry.member("line"), note.line);
    json::write_integer(entry.member("column"), note.column);
    entry.close();
  }
  // The array ends before the object that holds it; the other order would misplace the brackets.
  related.close();
  object.close();
  return out;
}

I18nDiagnostic json_error_diagnostic(json::Error error) { return make_diagnostic("I18N_INTERNAL_JSON", error.text()); }

I18nDiagnostic json_read_diagnostic(std::string_view code, std::string_view what, const json::Error& error) {
  // The refusal is tested first because it says nothing about the input and must not be worded as
  // "invalid".
  if (error.for_stack) return make_stack_refusal(code, fmt::format("could not read {}: {}", what, error.text()));
  return make_diagnostic(code, fmt::format("invalid {}: {}", what, error.text()));
}

}  // namespace i18n_common
