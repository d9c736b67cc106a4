#pragma once
// A compact one-line-per-entry text of a parsed resource, for test tables. Texts are written
// in their quoted debug form; every slice is checked against the source it claims to cover,
// and one that does not match shows as <bad slice>.
#include <string>
#include <string_view>

#include "fluent/parser.h"

namespace fluent::testing {

std::string dump_resource(const Resource& resource, std::string_view source);

// The entries, then one line per error: "error START..END junk START..END: DESCRIPTION".
std::string dump_parse(std::string_view source);

}  // namespace fluent::testing
