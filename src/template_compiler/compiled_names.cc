// Variable names as the generated code lists them.
#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "template_compiler/compiler_steps.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"

namespace template_compiler {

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

constexpr std::size_t kMostScanned = 16;

// Keeps `text` unless it is already among `texts`. Lists of names are short; a scan of the
// texts taken so far is cheaper than any set until they are many, when an ordered set takes
// over (ordered: no hash to flood). Returns whether `text` was new.
template <class Text>
bool add_unique(std::vector<Text>& texts, std::set<Text, std::less<>>& seen, Text text) {
  if (seen.empty() && texts.size() < kMostScanned) {
    if (std::ranges::find(texts, text) != texts.end()) return false;
    texts.push_back(std::move(text));
    return true;
  }
  if (seen.empty()) seen.insert(texts.begin(), texts.end());
  if (!seen.insert(text).second) return false;
  texts.push_back(std::move(text));
  return true;
}

// The normalised names in order of first occurrence. A deep node reads the same few names many
// times over: a text already met is passed over before it is normalised.
class UniqueNames {
 public:
  // Room for the names up front: most lists are a few distinct names, grown one at a time.
  explicit UniqueNames(std::size_t names) {
    raw_.reserve(std::min(names, kMostScanned));
    names_.reserve(std::min(names, kMostScanned));
  }

  void add(const Token& name) {
    if (add_unique(raw_, raw_seen_, name.content.view())) add_unique(names_, names_seen_, unicode::nfkc(name.content));
  }
  std::vector<std::string> take() { return std::move(names_); }

 private:
  std::vector<std::string_view> raw_;  // the tokens' own texts, alive as long as the tree read
  std::set<std::string_view, std::less<>> raw_seen_;
  std::vector<std::string> names_;
  std::set<std::string, std::less<>> names_seen_;
};

}  // namespace

std::vector<std::string> unique_normalized_names(std::span<const Token* const> names) {
  UniqueNames unique(names.size());
  for (const Token* name : names) unique.add(*name);
  return unique.take();
}

std::vector<std::string> unique_normalized_names(const std::vector<Token>& names) {
  UniqueNames unique(names.size());
  for (const Token& name : names) unique.add(name);
  return unique.take();
}

std::vector<std::string> unique_texts(std::span<const std::vector<std::string>* const> lists) {
  std::size_t count = 0;
  for (const std::vector<std::string>* texts : lists) count += texts->size();
  std::vector<std::string> unique;
  unique.reserve(std::min(count, kMostScanned));
  std::set<std::string, std::less<>> seen;
  for (const std::vector<std::string>* texts : lists) {
    for (const std::string& text : *texts) add_unique(unique, seen, text);
  }
  return unique;
}

}  // namespace template_compiler::compiler
