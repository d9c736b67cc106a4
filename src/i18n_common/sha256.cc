#include "i18n_common/sha256.h"

// OpenSSL's own SHA-256 functions, not its EVP layer: EVP looks the digest up in library state
// that OpenSSL frees from an atexit handler, while threads may still be digesting as the process
// exits. These functions keep all their state in the context they are given. OpenSSL 3 marks
// them deprecated in favour of EVP.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <array>

namespace i18n_common {

Sha256Stream::Sha256Stream() : context_(std::make_unique<SHA256state_st>()) { SHA256_Init(context_.get()); }

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::update(std::string_view bytes) { SHA256_Update(context_.get(), bytes.data(), bytes.size()); }

std::string Sha256Stream::hex() {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest;
  SHA256_Final(digest.data(), context_.get());
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (const unsigned char byte : digest) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 0xF]);
  }
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  Sha256Stream digest;
  digest.update(bytes);
  return digest.hex();
}

}  // namespace i18n_common
