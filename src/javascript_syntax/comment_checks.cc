#include "javascript_syntax/comment_checks.h"

#include <array>

namespace javascript_syntax {
namespace {

bool within(const Span& span, std::uint32_t offset) { return span.start <= offset && offset < span.end; }

// Where the grammar's white space may hold anything: inside a literal or a comment.
bool inside_literal(const SyntaxTree& tree, const std::vector<Span>& comments, std::uint32_t offset) {
  for (const Span& comment : comments) {
    if (within(comment, offset)) return true;
  }
  for (const Node& node : tree.nodes) {
    if ((node.kind == Kind::string || node.kind == Kind::template_string || node.kind == Kind::regex) &&
        within({node.start, node.end}, offset)) {
      return true;
    }
  }
  return false;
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
  for (std::string_view character : kNotWhiteSpace) {
    for (std::size_t at = text.find(character); at != std::string_view::npos; at = text.find(character, at + 1)) {
      auto offset = static_cast<std::uint32_t>(at);
      if (!inside_literal(tree, comments, offset)) {
        errors.push_back({"Invalid or unexpected token", {offset, static_cast<std::uint32_t>(at + character.size())}});
        return;
      }
    }
  }
}

}  // namespace javascript_syntax
