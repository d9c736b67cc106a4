#pragma once
// What each of ICU's date-format fields is to input: one of the seven editable fields, the era
// (kept inside a separator), literal text, or a field input cannot take.
#include <cstdint>
#include <string_view>

#include "temporal_input/temporal_input.h"

namespace temporal_input {

enum class PartRole : std::uint8_t { field, era, literal, unsupported };

struct PartKind {
  std::string_view value;  // the part's name in messages ("weekday")
  PartRole role = PartRole::unsupported;
  TemporalField field = TemporalField::year;  // for PartRole::field
};

PartKind part_kind(std::int32_t icu_field);

}  // namespace temporal_input
