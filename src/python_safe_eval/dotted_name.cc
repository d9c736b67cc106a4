#include "python_safe_eval/dotted_name.h"

#include <string>

#include "python_syntax/syntax_error.h"
#include "python_syntax/token.h"

namespace python_safe_eval {
namespace {

// Well below the parser's nesting limit, which a longer chain of attributes could meet.
constexpr std::size_t kMostDots = 32;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool starts_identifier(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool continues_identifier(char c) { return starts_identifier(c) || (c >= '0' && c <= '9'); }

}  // namespace

std::string_view ascii_name_at(std::string_view text, std::size_t at) {
  if (at >= text.size() || !starts_identifier(text[at])) return {};
  std::size_t end = at + 1;
  while (end < text.size() && continues_identifier(text[end])) ++end;
  const std::string_view word = text.substr(at, end - at);
  return python_syntax::keyword_kind(word) ? std::string_view() : word;
}

// A dotted name reads its first name and nothing else; with no lambda or comprehension around
// it, no helper call can be refused; it holds no comment. An ASCII identifier is its own NFKC
// form, and on one line of ASCII text the column is the offset plus one.
std::optional<ExpressionNames> analyze_dotted_name(std::string_view source) {
  if (source.size() >= python_syntax::kMaxTextSize / 2) return std::nullopt;
  std::size_t at = 0;
  while (at < source.size() && is_blank(source[at])) ++at;
  const std::string_view first = ascii_name_at(source, at);
  if (first.empty()) return std::nullopt;
  const std::size_t first_start = at;
  at += first.size();
  for (std::size_t dots = 0;; ++dots) {
    while (at < source.size() && is_blank(source[at])) ++at;
    if (at == source.size()) break;
    if (source[at] != '.' || dots == kMostDots) return std::nullopt;
    ++at;
    while (at < source.size() && is_blank(source[at])) ++at;
    const std::string_view name = ascii_name_at(source, at);
    if (name.empty()) return std::nullopt;
    at += name.size();
  }
  NameOccurrence read{std::string(first), first_start, first_start + first.size(), 1, first_start + 1};
  ExpressionNames names;
  names.referenced.push_back(std::move(read));
  return names;
}

}  // namespace python_safe_eval
