#pragma once
#include <string_view>

namespace javascript_syntax {

// The names `\p{...}` takes in a regular expression with the unicode flags, exactly as written
// (no loose matching).

// `\p{Name=Value}`: General_Category (gc), Script (sc) or Script_Extensions (scx) with one of
// their values.
bool is_valid_property_value(std::string_view name, std::string_view value);

// `\p{Name}`: a General_Category value or a binary property.
bool is_lone_property(std::string_view name);

// `\p{Name}` of a property of strings (emoji sequences), which only `v` takes.
bool is_property_of_strings(std::string_view name);

}  // namespace javascript_syntax
