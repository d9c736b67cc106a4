// What the shared lists of reads hold, found once per part.
#include <algorithm>
#include <limits>

#include "template_compiler/compiler_steps.h"
#include "unicode/properties.h"

namespace template_compiler {

const std::vector<std::string>& ReadSummaries::unique_names(const SharedList<Token>& reads) {
  return summary(reads).names;
}

bool ReadSummaries::may_hold_start_in(const SharedList<Token>& reads, std::uint64_t first, std::uint64_t last) {
  const Summary& found = summary(reads);
  return found.first_start <= last && first <= found.last_start;
}

const ReadSummaries::Summary& ReadSummaries::summary(const SharedList<Token>& reads) {
  if (auto found = summaries_.find(reads.identity()); found != summaries_.end()) return found->second;
  reads.visit_parts_first([&](const SharedList<Token>& list) { return summaries_.contains(list.identity()); },
                          [&](const SharedList<Token>& list) { summaries_.emplace(list.identity(), summarize(list)); });
  return summaries_.at(reads.identity());
}

ReadSummaries::Summary ReadSummaries::summarize(const SharedList<Token>& list) const {
  Summary made{list, {}, std::numeric_limits<std::uint64_t>::max(), 0};
  if (list.parts().empty()) {
    std::vector<const Token*> items;
    items.reserve(list.own_items().size());
    for (const Token& item : list.own_items()) {
      items.push_back(&item);
      made.first_start = std::min(made.first_start, item.start_index());
      made.last_start = std::max(made.last_start, item.start_index());
    }
    made.names = unique_normalized_names(items);
    return made;
  }
  // The first occurrence of a name in the join is its first occurrence in the first part that
  // holds it, so the parts' own lists, joined in order, keep the order.
  std::vector<const std::vector<std::string>*> lists;
  for (const SharedList<Token>& part : list.parts()) {
    const Summary& below = summaries_.at(part.identity());
    lists.push_back(&below.names);
    made.first_start = std::min(made.first_start, below.first_start);
    made.last_start = std::max(made.last_start, below.last_start);
  }
  made.names = unique_texts(lists);
  return made;
}

}  // namespace template_compiler::compiler
