// Variable names as the generated code lists them.
#include <fmt/format.h>

#include <set>

#include "nelvo_template_parser/compiler_steps.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"

namespace nelvo_template_parser::compiler {

// The set of refused characters is given with its length, 5, because a view built from the bare
// literal would stop before the NUL and let that character through. An empty name is accepted.
Compiled<CompiledValue> plain_name(std::string name) {
  // Between double quotes without escaping, these would end the literal or break the line.
  if (name.find_first_of(std::string_view("\"\\\r\n\0", 5)) != std::string::npos) {
    return value_error(fmt::format("Internal error: the name {} cannot be written into the generated code",
                                   unicode::debug_quoted(name)));
  }
  return plain_value(std::move(name));
}

Compiled<CompiledValue> plain_tuple(std::vector<std::string> names) {
  CompiledValues items;
  items.reserve(names.size());
  for (std::string& name : names) {
    auto value = plain_name(std::move(name));
    // The first refused name fails the whole tuple, and the values built so far are dropped.
    if (!value) return std::unexpected(std::move(value.error()));
    items.push_back(std::move(*value));
  }
  return tuple_value(std::move(items));
}

std::vector<std::string> names_as_written(const std::vector<Token>& names) {
  std::vector<std::string> texts;
  texts.reserve(names.size());
  for (const Token& name : names) texts.push_back(name.content);
  return texts;
}

std::vector<std::string> unique_names_as_written(std::span<const Token* const> names) {
  std::vector<std::string> texts;
  // The views point into the tokens' own text, not into `texts`, whose strings may move when the
  // vector grows.
  std::set<std::string_view> seen;  // ordered: no hash to flood
  for (const Token* name : names) {
    if (seen.insert(name->content).second) texts.push_back(name->content);
  }
  return texts;
}

std::vector<std::string> unique_normalized_names(const std::vector<Token>& names) {
  std::vector<std::string> texts;
  std::set<std::string> seen;
  for (const Token& name : names) {
    // Normalising comes before the comparison, so the ligature `ﬁ` and the two letters `fi` count
    // as one name, kept as `fi`.
    std::string normalized = unicode::nfkc(name.content);
    // insert copies the string into `seen`, which leaves `normalized` free to be moved into the
    // result.
    if (seen.insert(normalized).second) texts.push_back(std::move(normalized));
  }
  return texts;
}

}  // namespace nelvo_template_parser::compiler
