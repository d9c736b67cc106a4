#pragma once
#include <string>
#include <string_view>

namespace nelvo_i18n {

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits: every revision of the i18n
// engine is this digest of a canonical JSON text.
std::string sha256_hex(std::string_view bytes);

}  // namespace nelvo_i18n
