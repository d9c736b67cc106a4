#include "javascript_syntax/comment_checks.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace javascript_syntax {
namespace {

// Where the grammar's white space may hold anything: inside a literal or a comment. Sorted by
// start, each span's end raised to the furthest end so far, so that the last span starting at
// or before an offset tells whether any span holds it (templates nest literals).
std::vector<Span> literal_spans(const SyntaxTree& tree, const std::vector<Span>& comments) {
  std::vector<Span> spans = comments;
  for (const Node& node : tree.nodes) {
    if (node.kind == Kind::string || node.kind == Kind::template_string || node.kind == Kind::regex) {
      spans.push_back({node.start, node.end});
    }
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start < b.start; });
  for (std::size_t i = 1; i < spans.size(); ++i) spans[i].end = std::max(spans[i].end, spans[i - 1].end);
  return spans;
}

bool inside_any(const std::vector<Span>& spans, std::uint32_t offset) {
  auto after = std::upper_bound(spans.begin(), spans.end(), offset,
                                [](std::uint32_t at, const Span& span) { return at < span.start; });
  return after != spans.begin() && offset < std::prev(after)->end;
}

}  // namespace

void check_between_tokens(const SyntaxTree& tree, const std::vector<Span>& comments, std::string_view text,
                          std::vector<Diagnostic>& errors) {
  for (const Span& comment : comments) {
    std::string_view written = text.substr(comment.start, comment.end - comment.start);
    if (written.starts_with("/*") && (written.size() < 4 || !written.ends_with("*/"))) {
      errors.push_back({"Unterminated comment", comment});
    }
  }
  constexpr std::array<std::string_view, 3> kNotWhiteSpace = {"\u200B", "\u2060", "\u0085"};
  std::vector<Span> literals;
  for (std::string_view character : kNotWhiteSpace) {
    for (std::size_t at = text.find(character); at != std::string_view::npos; at = text.find(character, at + 1)) {
      auto offset = static_cast<std::uint32_t>(at);
      if (literals.empty()) literals = literal_spans(tree, comments);
      if (!inside_any(literals, offset)) {
        errors.push_back({"Invalid or unexpected token", {offset, static_cast<std::uint32_t>(at + character.size())}});
        return;
      }
    }
  }
}

}  // namespace javascript_syntax
