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

namespace {

using Digest = std::array<unsigned char, SHA256_DIGEST_LENGTH>;

void append_hex(std::string& out, const Digest& digest) {
  constexpr char kHex[] = "0123456789abcdef";
  std::array<char, 2 * SHA256_DIGEST_LENGTH> hex;
  for (std::size_t at = 0; at < digest.size(); ++at) {
    hex[2 * at] = kHex[digest[at] >> 4];
    hex[2 * at + 1] = kHex[digest[at] & 0xF];
  }
  out.append(hex.data(), hex.size());
}

}  // namespace

std::string Sha256Stream::hex() {
  Digest digest;
  SHA256_Final(digest.data(), context_.get());
  std::string hex;
  append_hex(hex, digest);
  return hex;
}

std::string sha256_hex(std::string_view bytes) {
  std::string hex;
  append_sha256_hex(hex, bytes);
  return hex;
}

void append_sha256_hex(std::string& out, std::string_view bytes) {
  SHA256_CTX context;
  SHA256_Init(&context);
  SHA256_Update(&context, bytes.data(), bytes.size());
  Digest digest;
  SHA256_Final(digest.data(), &context);
  append_hex(out, digest);
}

}  // namespace i18n_common
