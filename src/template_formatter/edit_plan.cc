/*
 * Tells comment kinds apart by opening delimiter, hashes comment keys, and flattens a plan's
 * comment map into an ordered list.
 */
#include "template_formatter/edit_plan.h"

#include <algorithm>

#include "keyed_hash/keyed_hash.h"

namespace template_formatter {

std::size_t CommentKeyHash::operator()(const CommentKey& key) const noexcept {
  return keyed_hash::hash_words(key.start, key.end) ^ static_cast<std::size_t>(key.kind);
}

CommentProjectionKind classify_comment(std::string_view text) {
  if (text.starts_with("{#")) return CommentProjectionKind::Template;
  if (text.starts_with("<!--")) return CommentProjectionKind::Html;
  return CommentProjectionKind::Python;
}

// The returned views point into the plan's entries, so the plan must outlive the list.
std::vector<MarkupComment> markup_comment_inventory(const EditPlan& plan) {
  std::vector<MarkupComment> inventory;
  for (const auto& [key, entry] : plan.comments) {
    if (entry.kind != CommentProjectionKind::Python) inventory.emplace_back(entry.kind, entry.content);
  }
  // Map order is unspecified; sorting makes equal contents give equal lists, duplicates included.
  std::ranges::sort(inventory);
  return inventory;
}

}  // namespace template_formatter
