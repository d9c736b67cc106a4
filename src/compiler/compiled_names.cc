// Variable names as the generated code lists them.
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "compiler/compiler_steps.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"

namespace nelvo_template_parser::compiler {

Compiled<CompiledValue> plain_name(std::string name) {
  // Between double quotes without escaping, these would end the literal or break the line.
  auto breaks_literal = [](char byte) {
    return byte == '"' || byte == '\\' || byte == '\r' || byte == '\n' || byte == '\0';
  };
  if (std::ranges::any_of(name, breaks_literal)) {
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
    if (!value) return std::unexpected(std::move(value.error()));
    items.push_back(std::move(*value));
  }
  return tuple_value(std::move(items));
}

Compiled<CompiledValue> plain_tuple_normalized(const std::vector<Token>& names) {
  CompiledValues items;
  items.reserve(names.size());
  for (const Token& name : names) {
    auto value = plain_name(unicode::nfkc(name.content));
    if (!value) return std::unexpected(std::move(value.error()));
    items.push_back(std::move(*value));
  }
  return tuple_value(std::move(items));
}

namespace {

// Appends `name` unless it is already among `texts`. Lists of names are short; a scan of the
// texts taken so far is cheaper than any set until they are many, when an ordered set takes
// over (ordered: no hash to flood).
class UniqueTexts {
 public:
  void add(std::string name) {
    constexpr std::size_t kMostScanned = 16;
    if (seen_.empty() && texts_.size() < kMostScanned) {
      if (std::ranges::find(texts_, name) == texts_.end()) texts_.push_back(std::move(name));
      return;
    }
    if (seen_.empty()) seen_.insert(texts_.begin(), texts_.end());
    if (seen_.insert(name).second) texts_.push_back(std::move(name));
  }
  std::vector<std::string> take() { return std::move(texts_); }

 private:
  std::vector<std::string> texts_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<std::string> unique_normalized_names(std::span<const Token* const> names) {
  UniqueTexts texts;
  for (const Token* name : names) texts.add(unicode::nfkc(name->content));
  return texts.take();
}

std::vector<std::string> unique_normalized_names(const std::vector<Token>& names) {
  UniqueTexts texts;
  for (const Token& name : names) texts.add(unicode::nfkc(name.content));
  return texts.take();
}

}  // namespace nelvo_template_parser::compiler
