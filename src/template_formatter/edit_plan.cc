#include "template_formatter/edit_plan.h"

#include <algorithm>

namespace template_formatter {

std::size_t CommentKeyHash::operator()(const CommentKey& key) const noexcept {
  const std::hash<std::uint64_t> hash;
  std::size_t seed = hash(key.start);
  seed ^= hash(key.end) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed ^ static_cast<std::size_t>(key.kind);
}

CommentProjectionKind classify_comment(std::string_view text) {
  if (text.starts_with("{#")) return CommentProjectionKind::Template;
  if (text.starts_with("<!--")) return CommentProjectionKind::Html;
  return CommentProjectionKind::Python;
}

std::vector<MarkupComment> markup_comment_inventory(const EditPlan& plan) {
  std::vector<MarkupComment> inventory;
  for (const auto& [key, entry] : plan.comments) {
    if (entry.kind != CommentProjectionKind::Python) inventory.emplace_back(entry.kind, entry.content);
  }
  std::ranges::sort(inventory);
  return inventory;
}

}  // namespace template_formatter
