#pragma once
#include <expected>
#include <set>
#include <string>
#include <string_view>

#include "i18n_common/diagnostic.h"

namespace browser_artifact {

using i18n_common::I18nDiagnostic;

// The chunks of `text` (a checked linked bundle: messages only) that hold the messages `roots`
// reach through message references, in the text's order. A chunk runs from its message's
// identifier to the next message's; text before the first message belongs to none.
std::expected<std::string, I18nDiagnostic> cut_browser_bundle(std::string_view text,
                                                               const std::set<std::string>& roots);

}  // namespace browser_artifact
