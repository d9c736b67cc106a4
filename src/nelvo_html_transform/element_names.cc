/*
 * Tells whether an element name belongs to the void or the raw-text elements, by a linear search
 * of a small table.
 */
#include "nelvo_html_transform/element_names.h"

#include <algorithm>
#include <array>

#include "nelvo_html_transform/ascii.h"
#include "parser/tag_tables.h"

namespace nelvo_html_transform {
namespace {

constexpr std::array<std::string_view, 4> kRawTextElements = {"script", "style", "textarea", "title"};

// No name of either table is longer; longer names skip the comparisons.
constexpr std::size_t kLongestKnownName = 15;

template <std::size_t N>
bool is_listed(const std::array<std::string_view, N>& table, std::string_view name) {
  // A name of exactly 15 bytes is still compared. Raising the limit is needed if a longer name
  // joins either table, or that name would not be found.
  if (name.size() > kLongestKnownName) return false;
  return std::ranges::any_of(table, [&](std::string_view known) { return equals_ascii_case_insensitive(known, name); });
}

}  // namespace

bool is_void_element(std::string_view name) { return is_listed(nelvo_template_parser::kHtmlVoidElements, name); }

bool is_raw_text_element(std::string_view name) { return is_listed(kRawTextElements, name); }

}  // namespace nelvo_html_transform
