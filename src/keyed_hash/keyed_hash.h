#pragma once
// The one hash for every table whose keys come from input (names, identifiers, message ids).
// A fixed, public function lets anyone compute offline a list of names that all land in one
// probe cluster; SipHash keyed with a secret chosen at random once per process gives an
// attacker who reads the source nothing to search. SipHash-1-3 (CPython's `str` hash, Rust's
// HashMap) costs about half of SipHash-2-4 on names a few bytes long, where a table's time goes.
//
// No output may follow the secret: a table keyed this way is never iterated in its own order
// where the order reaches a caller. NELVO_HASH_SEED, read once per process, fixes the secret for
// tests and debugging, as PYTHONHASHSEED does: a decimal number gives the same secret in every
// process that sets it; unset (or anything else), the secret comes from getrandom.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace keyed_hash {

struct Secret {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
};

// SipHash-c-d of `bytes` under `secret`, the 64-bit form.
template <int CompressionRounds, int FinalRounds>
std::uint64_t sip_hash(const Secret& secret, std::string_view bytes) noexcept;

extern template std::uint64_t sip_hash<1, 3>(const Secret&, std::string_view) noexcept;
extern template std::uint64_t sip_hash<2, 4>(const Secret&, std::string_view) noexcept;

// The secret a NELVO_HASH_SEED setting stands for, or nothing when it is not a decimal number
// below 2^64.
std::optional<Secret> secret_from_seed(std::string_view setting) noexcept;

// The process's secret: chosen when the module is loaded, before any thread can ask, and never
// changed or destroyed; a forked child keeps its parent's.
const Secret& process_secret() noexcept;

// The keyed hash of `bytes` under the process's secret.
std::uint64_t hash_text(std::string_view bytes) noexcept;

// The keyed hash of a key made of two words (positions, indexes, two hashes).
std::uint64_t hash_words(std::uint64_t first, std::uint64_t second) noexcept;

// For the standard unordered containers keyed by text; transparent, so a string_view finds a
// std::string key without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const noexcept { return hash_text(text); }
  std::size_t operator()(std::u32string_view text) const noexcept {
    return hash_text({reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char32_t)});
  }
};

}  // namespace keyed_hash
