#include "keyed_hash/keyed_hash.h"
#include "keyed_hash/sip_hash.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace keyed_hash {
namespace {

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
  const auto placed = reinterpret_cast<std::uintptr_t>(&secret) ^ reinterpret_cast<std::uintptr_t>(&spread);
  return {spread(now), spread(now ^ placed)};
}

// Chosen while the module loads, under the import lock: no thread races to choose it first and no
// fork can find its one-time initialisation half done.
[[maybe_unused]] const Secret& chosen_at_load = process_secret();

}  // namespace

template <int CompressionRounds, int FinalRounds>
std::uint64_t sip_hash(const Secret& secret, std::string_view bytes) noexcept {
  return inline_sip_hash<CompressionRounds, FinalRounds>(secret, bytes);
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
