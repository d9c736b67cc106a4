#pragma once
// SipHash itself, inline for the loops that hash a name per token and cannot pay for a call;
// everything else calls keyed_hash.h's functions, which are this code.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "keyed_hash/keyed_hash.h"

namespace keyed_hash {
namespace detail {

inline std::uint64_t load_word(const char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline std::uint32_t load_half(const char* at) noexcept {
  std::uint32_t half;
  std::memcpy(&half, at, sizeof half);
  if constexpr (std::endian::native == std::endian::big) half = __builtin_bswap32(half);
  return half;
}

// The `left` bytes (0 to 7) at `at`, the end of a text of `size` bytes, as a little-endian word.
// Read in a few loads that may overlap rather than a byte at a time: names are short, and the
// bytes after the last whole word are most of them.
[[gnu::always_inline]] inline std::uint64_t last_bytes(const char* at, std::size_t left, std::size_t size) noexcept {
  if (left == 0) return 0;
  if (size >= 8) return load_word(at + left - 8) >> (64 - 8 * left);
  if (left >= 4) return load_half(at) | std::uint64_t{load_half(at + left - 4)} << (8 * (left - 4));
  const auto byte = [at](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i); };
  return byte(0) | byte(left / 2) | byte(left - 1);
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() noexcept {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  template <int Rounds>
  void absorb(std::uint64_t word) noexcept {
    v3 ^= word;
#pragma GCC unroll 4
    for (int i = 0; i < Rounds; ++i) round();
    v0 ^= word;
  }
};

}  // namespace detail

// SipHash-c-d of `bytes` under `secret`, as sip_hash() gives it.
template <int CompressionRounds, int FinalRounds>
inline std::uint64_t inline_sip_hash(const Secret& secret, std::string_view bytes) noexcept {
  detail::SipState state{secret.first ^ 0x736f6d6570736575ULL, secret.second ^ 0x646f72616e646f6dULL,
                         secret.first ^ 0x6c7967656e657261ULL, secret.second ^ 0x7465646279746573ULL};
  const char* at = bytes.data();
  const char* const whole_words_end = at + (bytes.size() & ~std::size_t{7});
  for (; at != whole_words_end; at += 8) state.absorb<CompressionRounds>(detail::load_word(at));
  const std::uint64_t last = detail::last_bytes(at, bytes.size() & 7, bytes.size());
  state.absorb<CompressionRounds>(std::uint64_t{bytes.size()} << 56 | last);
  state.v2 ^= 0xff;
#pragma GCC unroll 4
  for (int i = 0; i < FinalRounds; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace keyed_hash
