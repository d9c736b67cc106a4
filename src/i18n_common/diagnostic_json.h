#pragma once
#include <string>
#include <string_view>

#include "i18n_common/diagnostic.h"
#include "json/reader.h"

namespace i18n_common {

// The diagnostic as I18nCompileError carries it: one compact object with all nine keys in
// record order (code, message, path, start, end, line, column, message_id, related), null for
// an absent field, each related note with its six keys.
std::string write_diagnostic_json(const I18nDiagnostic& diagnostic);

// A failure of JSON reading or writing inside the engine: "I18N_INTERNAL_JSON" with the error's
// description and, when it has a line, " at line L column C"; nothing else set.
I18nDiagnostic json_error_diagnostic(json::Error error);

// A failure to read `what` ("compile request") from its JSON text: `code` with "invalid {what}: "
// and the reader's error text, or, when the reader was refused for the calling thread's stack, a
// diagnostic marked for_stack worded "could not read {what}: " and the refusal's text.
I18nDiagnostic json_read_diagnostic(std::string_view code, std::string_view what, const json::Error& error);

}  // namespace i18n_common
