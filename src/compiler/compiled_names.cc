// Variable names as the generated code lists them.
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "compiler/compiler_steps.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"

namespace nelvo_template_parser::compiler {

Compiled<void> check_plain_name(std::string_view name) {
  // Between double quotes without escaping, these would end the literal or break the line.
  auto breaks_literal = [](char byte) {
    return byte == '"' || byte == '\\' || byte == '\r' || byte == '\n' || byte == '\0';
  };
  if (std::ranges::any_of(name, breaks_literal)) {
    return value_error(fmt::format("Internal error: the name {} cannot be written into the generated code",
                                   unicode::debug_quoted(name)));
  }
  return {};
}

Compiled<std::vector<std::string>> checked_plain_names(std::vector<std::string> names) {
  for (const std::string& name : names) {
    if (auto checked = check_plain_name(name); !checked) return std::unexpected(std::move(checked.error()));
  }
  return names;
}

void write_plain_tuple(ValueSink& out, const std::vector<std::string>& names) {
  out.open(ContainerKind::tuple);
  for (const std::string& name : names) out.plain(name);
  out.close();
}

Compiled<void> write_plain_tuple_normalized(ValueSink& out, const std::vector<Token>& names) {
  out.open(ContainerKind::tuple);
  for (const Token& name : names) {
    const std::string normal = unicode::nfkc(name.content);
    if (auto checked = check_plain_name(normal); !checked) return checked;
    out.plain(normal);
  }
  out.close();
  return {};
}

namespace {

// Appends `name` unless it is already among `texts`. Lists of names are short; a scan of the
// texts taken so far is cheaper than any set until they are many, when an ordered set takes
// over (ordered: no hash to flood).
class UniqueTexts {
 public:
  // Room for the names up front: most lists are a few distinct names, grown one at a time.
  explicit UniqueTexts(std::size_t names) { texts_.reserve(std::min(names, kMostScanned)); }

  void add(std::string name) {
    if (seen_.empty() && texts_.size() < kMostScanned) {
      if (std::ranges::find(texts_, name) == texts_.end()) texts_.push_back(std::move(name));
      return;
    }
    if (seen_.empty()) seen_.insert(texts_.begin(), texts_.end());
    if (seen_.insert(name).second) texts_.push_back(std::move(name));
  }
  std::vector<std::string> take() { return std::move(texts_); }

 private:
  static constexpr std::size_t kMostScanned = 16;
  std::vector<std::string> texts_;
  std::set<std::string> seen_;
};

}  // namespace

std::vector<std::string> unique_normalized_names(std::span<const Token* const> names) {
  UniqueTexts texts(names.size());
  for (const Token* name : names) texts.add(unicode::nfkc(name->content));
  return texts.take();
}

std::vector<std::string> unique_normalized_names(const std::vector<Token>& names) {
  UniqueTexts texts(names.size());
  for (const Token& name : names) texts.add(unicode::nfkc(name.content));
  return texts.take();
}

}  // namespace nelvo_template_parser::compiler
