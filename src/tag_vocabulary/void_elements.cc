/*
 * Scans the lower-case table for a tag name, folding only the queried name, so "BR" matches "br"
 * while "b" fails on length.
 */
#include "tag_vocabulary/void_elements.h"

#include <algorithm>

#include "tag_vocabulary/tag_tables.h"

namespace tag_vocabulary {
namespace {

// Uses no locale, and bytes of multi-byte characters pass through unchanged.
char fold(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

}  // namespace

bool is_void_element(std::string_view tag_name) {
  return std::ranges::any_of(kHtmlVoidElements, [&](std::string_view name) {
    return name.size() == tag_name.size() &&
           std::ranges::equal(name, tag_name, [](char a, char b) { return a == fold(b); });
  });
}

}  // namespace tag_vocabulary
