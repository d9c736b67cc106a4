#pragma once
// What ICU's objects hold outside themselves, as the caches of this library charge it.
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstddef>

namespace temporal_format {

// The bytes a block of `bytes` takes from the allocator: its header, rounded up to 16.
std::size_t allocated(std::size_t bytes);

// A text's own buffer, where it does not fit inside the object (a text that aliases ICU's data
// is counted as if it owned its buffer: no public call tells the two apart).
std::size_t memory_outside(const icu::UnicodeString& text);

// A locale's base name, kept apart where it has keywords, and a name too long for the object.
std::size_t memory_outside(const icu::Locale& locale);

}  // namespace temporal_format
