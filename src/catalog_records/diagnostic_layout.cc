#include "catalog_records/link_unit.h"

namespace catalog_records {
namespace {

// The stand-in of each UTF-8 length, indexed by length.
constexpr std::string_view kStandIns[] = {"", " ", "\u00E9", "\u20AC", "\U00010000"};

std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC0) return 0;  // a continuation byte cannot begin a character
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

std::string diagnostic_layout(std::string_view source) {
  std::string layout;
  layout.reserve(source.size());
  for (std::size_t at = 0; at < source.size();) {
    const auto lead = static_cast<unsigned char>(source[at]);
    std::size_t length = sequence_length(lead);
    // Text that is not UTF-8 (never a catalog source) still keeps its length, byte by byte.
    if (length == 0 || length > source.size() - at) length = 1;
    if (lead == '\n' || lead == '\r') {
      layout.push_back(static_cast<char>(lead));
    } else {
      layout += kStandIns[length];
    }
    at += length;
  }
  return layout;
}

}  // namespace catalog_records
