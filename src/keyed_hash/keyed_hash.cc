#include "keyed_hash/keyed_hash.h"

#include <sys/random.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace keyed_hash {
namespace {

std::uint64_t load_word(const char* at) noexcept {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

std::uint32_t load_half(const char* at) noexcept {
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

// splitmix64: spreads a small seed over a whole word.
std::uint64_t spread(std::uint64_t x) noexcept {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

bool fill_at_random(void* buffer, std::size_t size) noexcept {
  auto* at = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    const ssize_t got = getrandom(at, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    at += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

Secret choose_secret() noexcept {
  if (const char* setting = std::getenv("NELVO_HASH_SEED")) {
    if (const std::optional<Secret> fixed = secret_from_seed(setting)) return *fixed;
  }
  Secret secret;
  if (fill_at_random(&secret, sizeof secret)) return secret;
  // A kernel without getrandom: the clock and where the loader placed this library still
  // differ between processes, which is all a table needs to refuse a list made in advance.
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return {spread(now), spread(now ^ reinterpret_cast<std::uintptr_t>(&secret) ^ reinterpret_cast<std::uintptr_t>(&spread))};
}

// Chosen while the module loads, under the import lock: no thread races to choose it first and no
// fork can find its one-time initialisation half done.
[[maybe_unused]] const Secret& chosen_at_load = process_secret();

}  // namespace

template <int CompressionRounds, int FinalRounds>
std::uint64_t sip_hash(const Secret& secret, std::string_view bytes) noexcept {
  SipState state{secret.first ^ 0x736f6d6570736575ULL, secret.second ^ 0x646f72616e646f6dULL,
                 secret.first ^ 0x6c7967656e657261ULL, secret.second ^ 0x7465646279746573ULL};
  const char* at = bytes.data();
  const char* const whole_words_end = at + (bytes.size() & ~std::size_t{7});
  for (; at != whole_words_end; at += 8) state.absorb<CompressionRounds>(load_word(at));
  state.absorb<CompressionRounds>(std::uint64_t{bytes.size()} << 56 | last_bytes(at, bytes.size() & 7, bytes.size()));
  state.v2 ^= 0xff;
#pragma GCC unroll 4
  for (int i = 0; i < FinalRounds; ++i) state.round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

template std::uint64_t sip_hash<1, 3>(const Secret&, std::string_view) noexcept;
template std::uint64_t sip_hash<2, 4>(const Secret&, std::string_view) noexcept;

std::optional<Secret> secret_from_seed(std::string_view setting) noexcept {
  std::uint64_t seed = 0;
  const auto [end, error] = std::from_chars(setting.data(), setting.data() + setting.size(), seed);
  if (error != std::errc() || end != setting.data() + setting.size() || setting.empty()) return std::nullopt;
  return Secret{spread(seed), spread(seed ^ 0x5851f42d4c957f2dULL)};
}

const Secret& process_secret() noexcept {
  static const Secret secret = choose_secret();
  return secret;
}

std::uint64_t hash_text(std::string_view bytes) noexcept { return sip_hash<1, 3>(process_secret(), bytes); }

std::uint64_t hash_words(std::uint64_t first, std::uint64_t second) noexcept {
  char bytes[16];
  std::memcpy(bytes, &first, 8);
  std::memcpy(bytes + 8, &second, 8);
  return hash_text({bytes, sizeof bytes});
}

}  // namespace keyed_hash
