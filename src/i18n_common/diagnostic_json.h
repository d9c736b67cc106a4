#pragma once
#include <string>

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

}  // namespace i18n_common
