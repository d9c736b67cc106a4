#include "html_transform/element_names.h"

namespace html_transform {
namespace element_names_detail {
namespace {

// Every known name in one perfect hash, found when compiling: a packed name's slot is its top bits
// after one multiplication, and a name is known when its slot holds it.
constexpr int kSlotBits = 6;

struct Slot {
  std::uint64_t name = 0;  // only the empty name packs to 0, and an empty slot finds it ordinary
  ElementClass element_class = ElementClass::ordinary;
};

struct NameHash {
  std::uint64_t multiplier = 0;
  std::array<Slot, std::size_t{1} << kSlotBits> slots{};

  constexpr std::size_t slot_of(std::uint64_t name) const { return (name * multiplier) >> (64 - kSlotBits); }

  constexpr bool add(std::string_view text, ElementClass element_class) {
    const std::uint64_t name = *packed_name(text);
    Slot& slot = slots[slot_of(name)];
    if (slot.name != 0) return false;
    slot = {name, element_class};
    return true;
  }
};

constexpr NameHash kNameHash = [] {
  // Candidates far apart: neighbouring multipliers move the top bits of short names alike.
  for (std::uint64_t multiplier = 0x9E3779B97F4A7C15u;; multiplier = (multiplier * 6364136223846793005u) | 1) {
    NameHash hash{multiplier, {}};
    bool placed = true;
    for (std::string_view name : tag_vocabulary::kHtmlVoidElements) {
      placed = placed && hash.add(name, ElementClass::void_element);
    }
    for (std::string_view name : kRawTextElements) placed = placed && hash.add(name, ElementClass::raw_text);
    placed = placed && hash.add("script", ElementClass::script) && hash.add("plaintext", ElementClass::plaintext);
    if (placed) return hash;
  }
}();

}  // namespace

ElementClass classify_packed(std::uint64_t name) {
  const Slot& slot = kNameHash.slots[kNameHash.slot_of(name)];
  return slot.name == name ? slot.element_class : ElementClass::ordinary;
}

}  // namespace element_names_detail
}  // namespace html_transform
