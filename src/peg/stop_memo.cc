#include "peg/stop_memo.h"

#include <algorithm>

namespace peg {

std::optional<std::size_t> StopMemo::find(std::size_t from) const {
  // Scans mostly start past every stop known so far; that needs no search of the tree.
  if (first_start_by_stop_.empty() || from > first_start_by_stop_.rbegin()->first) return std::nullopt;
  const auto it = first_start_by_stop_.lower_bound(from);
  if (it == first_start_by_stop_.end() || it->second > from) return std::nullopt;
  return it->first;
}

void StopMemo::remember(std::size_t from, std::size_t stop) {
  const auto [it, inserted] = first_start_by_stop_.emplace(stop, from);
  if (!inserted) it->second = std::min(it->second, from);
}

}  // namespace peg
