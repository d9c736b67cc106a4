#pragma once
#include <memory>
#include <string>
#include <string_view>

struct SHA256state_st;

namespace i18n_common {

// The SHA-256 digest of `bytes` as 64 lower-case hexadecimal digits: every revision of the i18n
// engine is this digest of a canonical JSON text.
std::string sha256_hex(std::string_view bytes);
// Appends that digest of `bytes` to `out`, with no allocation but the growth of `out`.
void append_sha256_hex(std::string& out, std::string_view bytes);

// The same digest taken in pieces, so that a long canonical text can be digested as it is
// written instead of being held whole: hex() of the pieces given to update() equals
// sha256_hex of their concatenation.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;

  void update(std::string_view bytes);
  // Ends the digest; nothing may be given after it.
  std::string hex();

 private:
  std::unique_ptr<SHA256state_st> context_;
};

}  // namespace i18n_common
