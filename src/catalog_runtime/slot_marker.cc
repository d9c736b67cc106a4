/*
 * Makes placeholder strings that can be found again in formatted text without being confused with
 * real content. make_slot_marker joins random bytes from the given source with a hash of the Slot
 * name, then rejects a candidate found in the linked text or the argument values and draws again.
 * system_random_bytes is a source that fills its buffer from the kernel.
 */
#include <sys/random.h>

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "catalog_runtime/message_resolution.h"
#include "i18n_common/sha256.h"

namespace catalog_runtime {
namespace {

constexpr std::string_view kMarkerPrefix = "__NELVO_SLOT_";
// Two hex digits a byte, so 16 bytes give the marker's 32 random digits.
constexpr std::size_t kRandomBytes = 16;

std::string hex(std::span<const unsigned char> bytes) {
  constexpr std::string_view digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // High half first, so the byte 0x2f becomes "2f".
    out += digits[byte >> 4];
    out += digits[byte & 0xf];
  }
  return out;
}

// Markers can only occur in a linked text where the loader found their prefix.
bool occurs_in_linked_text(std::string_view marker, const CatalogRuntime& runtime) {
  // Each view is tested only at its start, which spares a search through the whole linked text for
  // every candidate.
  for (const std::string_view prefixed : runtime.slot_prefixes) {
    if (prefixed.starts_with(marker)) return true;
  }
  return false;
}

// Only values are searched; argument names are not.
bool occurs_in_arguments(std::string_view marker, const TaggedArgs& args) {
  for (const auto& [name, argument] : args) {
    if (argument.value.find(marker) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::expected<void, std::string> system_random_bytes(std::span<unsigned char> bytes) {
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    // An interrupted call leaves `filled` unchanged, so the same remaining range is asked for
    // again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    // Without this, a source returning zero would keep the loop running forever.
    if (got == 0) return std::unexpected(std::string("the random source returned no bytes"));
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

std::expected<std::string, I18nDiagnostic> make_slot_marker(std::string_view slot_name, const TaggedArgs& args,
                                                           const CatalogRuntime& runtime, const RandomBytes& random) {
  // The name's hash is the same for every attempt, so it is computed once; only the random part
  // changes.
  const std::string digest = i18n_common::sha256_hex(slot_name);
  for (std::size_t attempt = 0; attempt < kSlotMarkerAttempts; ++attempt) {
    std::array<unsigned char, kRandomBytes> bytes{};
    // A failing source ends the call at once; only collisions lead to another attempt.
    if (auto filled = random(bytes); !filled) {
      return std::unexpected(
          i18n_common::make_diagnostic("I18N_RANDOM", fmt::format("could not create a Slot marker: {}", filled.error())));
    }
    std::string marker = fmt::format("{}{}_{}__", kMarkerPrefix, hex(bytes), digest);
    if (!occurs_in_linked_text(marker, runtime) && !occurs_in_arguments(marker, args)) return marker;
  }
  return std::unexpected(
      i18n_common::make_diagnostic("I18N_SLOT_MARKER_COLLISION", "could not create a collision-free Slot marker"));
}

}  // namespace catalog_runtime
