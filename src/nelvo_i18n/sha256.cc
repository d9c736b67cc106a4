/*
 * Hashes the bytes in one OpenSSL call and spells the digest in hexadecimal, throwing
 * std::bad_alloc if the call fails.
 */
#include "nelvo_i18n/sha256.h"

#include <openssl/evp.h>

#include <array>
#include <new>

namespace nelvo_i18n {

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
  unsigned int length = 0;
  // EVP_Digest only fails when it cannot allocate its context.
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first, and zeros are kept: 0x0A gives 0a.
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 0xF]);
  }
  return hex;
}

}  // namespace nelvo_i18n
