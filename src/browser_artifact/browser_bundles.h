#pragma once
#include <expected>
#include <set>
#include <string>
#include <string_view>

#include "fluent/bundle.h"
#include "i18n_common/diagnostic.h"

namespace browser_artifact {

using i18n_common::I18nDiagnostic;

// The chunks of `text` (a checked linked bundle: messages only, the one text `bundle` was loaded
// from) that hold the messages `roots` reach through message references, in the text's order. A
// chunk runs from its message's identifier to the next message's; text before the first message
// belongs to none. The bundle's own parse is read, not the text parsed again: that parse was made
// on whatever thread loaded the catalog, and this one must need no more stack than formatting.
std::expected<std::string, I18nDiagnostic> cut_browser_bundle(std::string_view text, const fluent::Bundle& bundle,
                                                               const std::set<std::string>& roots);

}  // namespace browser_artifact
