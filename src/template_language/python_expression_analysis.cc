// The analysis half of the Python backend: expressions through the safe expression rewriter,
// and `n-for` clauses read as the clauses of a generator expression.
#include <fmt/format.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "template_language/python_backend.h"
#include "keyed_hash/keyed_hash.h"
#include "python_safe_eval/dotted_name.h"
#include "python_safe_eval/transformer.h"
#include "python_syntax/tree.h"
#include "unicode/line_column.h"
#include "unicode/properties.h"

namespace template_language {
namespace {

// A clause is parsed as the generator expression "(None for {clause}\n)".
constexpr std::string_view kClauseOpen = "(None for ";
constexpr std::string_view kClauseClose = "\n)";
constexpr std::uint32_t kClauseOffset = kClauseOpen.size();

using NameSet = std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>>;

BackendRefusal refusal_of(python_safe_eval::Refusal&& refusal) {
  return BackendRefusal{std::move(refusal.message), refusal.for_stack};
}

NameOccurrence occurrence_of(python_safe_eval::NameOccurrence&& name) {
  return {std::move(name.name), name.start, name.end, name.line, name.column};
}

std::vector<NameOccurrence> occurrences_of(std::vector<python_safe_eval::NameOccurrence>&& names) {
  std::vector<NameOccurrence> converted;
  converted.reserve(names.size());
  for (python_safe_eval::NameOccurrence& name : names) converted.push_back(occurrence_of(std::move(name)));
  return converted;
}

// Places names by their start offsets in a text the template's way: only LF ends a line.
// Names placed in ascending order cost only the text between them.
class LineFeedPlacer {
 public:
  explicit LineFeedPlacer(std::string_view text) : lines_(text), cursor_(lines_) {}
  LineFeedPlacer(const LineFeedPlacer&) = delete;  // the cursor refers to the index
  LineFeedPlacer& operator=(const LineFeedPlacer&) = delete;

  void place(NameOccurrence& name) {
    const unicode::LineColumn at = cursor_.at(name.start);
    name.line = at.line;
    name.column = at.column;
  }

 private:
  unicode::LineIndex lines_;
  unicode::LineCursor cursor_;
};

std::uint64_t clause_offset(std::uint32_t wrapped_offset) {
  return wrapped_offset > kClauseOffset ? wrapped_offset - kClauseOffset : 0;
}

class ClauseReader {
 public:
  ClauseReader(std::string_view clause, std::string_view wrapped, const python_syntax::Expression& tree,
               const python_syntax::HostPython& host)
      : clause_(clause), wrapped_(wrapped), tree_(tree), host_(host), placer_(clause) {}

  // The names a for-clause's target binds: names, through starred expressions and tuples.
  std::expected<std::vector<NameOccurrence>, BackendRefusal> loop_targets(python_syntax::NodeId target);
  // The free names of an iterable or a condition, leaving out those in `bound`.
  std::expected<void, BackendRefusal> free_names(python_syntax::NodeId id, const NameSet& bound,
                                              std::vector<NameOccurrence>& out);

 private:
  std::string_view clause_;
  std::string_view wrapped_;
  const python_syntax::Expression& tree_;
  const python_syntax::HostPython& host_;
  LineFeedPlacer placer_;
};

std::expected<std::vector<NameOccurrence>, BackendRefusal> ClauseReader::loop_targets(python_syntax::NodeId target) {
  std::vector<NameOccurrence> names;
  std::vector<python_syntax::NodeId> pending{target};  // the tuple elements still to read, last on top
  while (!pending.empty()) {
    python_syntax::NodeId id = pending.back();
    pending.pop_back();
    while (const auto* starred = std::get_if<python_syntax::Starred>(&tree_[id].data)) id = starred->value;
    const python_syntax::Node& node = tree_[id];
    if (std::holds_alternative<python_syntax::Name>(node.data)) {
      NameOccurrence name;
      name.start = clause_offset(node.range.start);
      name.end = clause_offset(node.range.end);
      name.name = name.end <= clause_.size() ? std::string(clause_.substr(name.start, name.end - name.start))
                                              : std::get<python_syntax::Name>(node.data).id;
      placer_.place(name);
      names.push_back(std::move(name));
    } else if (const auto* tuple = std::get_if<python_syntax::TupleDisplay>(&node.data)) {
      pending.insert(pending.end(), tuple->elements.rbegin(), tuple->elements.rend());
    } else {
      return std::unexpected(BackendRefusal{
          fmt::format("Invalid expression type in loop variable: expected variable name, tuple, or starred "
                      "expression, but found: Discriminant({})",
                      node.data.index())});
    }
  }
  return names;
}

std::expected<void, BackendRefusal> ClauseReader::free_names(python_syntax::NodeId id,
                                                          const NameSet& bound,
                                                          std::vector<NameOccurrence>& out) {
  const python_syntax::ByteRange range = tree_[id].range;
  if (range.start < kClauseOffset || range.end > wrapped_.size() || range.start > range.end) {
    return std::unexpected(BackendRefusal{"Internal error while mapping for-loop variable ranges."});
  }
  auto analysis = python_parse_expression(wrapped_.substr(range.start, range.end - range.start), host_);
  if (!analysis) return std::unexpected(std::move(analysis.error()));
  const std::uint64_t shift = range.start - kClauseOffset;
  for (NameOccurrence& name : analysis->referenced) {
    if (bound.contains(unicode::nfkc(name.name))) continue;
    name.start += shift;
    name.end += shift;
    placer_.place(name);
    out.push_back(std::move(name));
  }
  return {};
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The commonest clause, `target in dotted.name`, read without the parser: its one target, and
// the first name of the iterable, which no target of the clause hides from it yet. Only one
// line of ASCII with spaces or tabs between the parts qualifies (see analyze_dotted_name).
std::optional<LoopVariableAnalysis> simple_loop_clause(std::string_view clause) {
  std::size_t at = 0;
  while (at < clause.size() && is_blank(clause[at])) ++at;
  const std::string_view target = python_safe_eval::ascii_name_at(clause, at);
  if (target.empty()) return std::nullopt;
  const std::size_t target_start = at;
  at += target.size();
  if (at == clause.size() || !is_blank(clause[at])) return std::nullopt;
  while (at < clause.size() && is_blank(clause[at])) ++at;
  if (at + 3 > clause.size() || clause.substr(at, 2) != "in" || !is_blank(clause[at + 2])) return std::nullopt;
  at += 2;
  std::optional<python_safe_eval::ExpressionNames> iterable = python_safe_eval::analyze_dotted_name(clause.substr(at));
  if (!iterable) return std::nullopt;
  python_safe_eval::NameOccurrence& read = iterable->referenced.front();
  LoopVariableAnalysis result;
  result.loop_variables.push_back(
      {std::string(target), target_start, target_start + target.size(), 1, target_start + 1});
  result.used_names.push_back({std::move(read.name), at + read.start, at + read.end, 1, at + read.start + 1});
  return result;
}

}  // namespace

std::expected<ExpressionAnalysis, BackendRefusal> python_parse_expression(std::string_view text,
                                                                       const python_syntax::HostPython& host) {
  auto result = python_safe_eval::analyze_expression_source(text, host);
  if (!result) return std::unexpected(refusal_of(std::move(result.error())));
  ExpressionAnalysis analysis{occurrences_of(std::move(result->referenced)), occurrences_of(std::move(result->assigned)),
                              {}};
  analysis.comments.reserve(result->comments.size());
  for (python_safe_eval::ExpressionComment& comment : result->comments) {
    analysis.comments.push_back({occurrence_of(std::move(comment.whole)), occurrence_of(std::move(comment.content))});
  }
  // Python ends a line at a lone CR too; without one, its lines are the template's.
  if (text.find('\r') != std::string_view::npos) {
    LineFeedPlacer placer(text);
    for (NameOccurrence& name : analysis.referenced) placer.place(name);
    for (NameOccurrence& name : analysis.assigned) placer.place(name);
    for (ExpressionComment& comment : analysis.comments) {
      placer.place(comment.whole);
      placer.place(comment.content);
    }
  }
  return analysis;
}

std::expected<LoopVariableAnalysis, BackendRefusal> python_extract_loop_variables(std::string_view clause,
                                                                               const python_syntax::HostPython& host) {
  if (std::optional<LoopVariableAnalysis> simple = simple_loop_clause(clause)) return std::move(*simple);
  std::string wrapped;
  wrapped.reserve(kClauseOpen.size() + clause.size() + kClauseClose.size());
  wrapped.append(kClauseOpen).append(clause).append(kClauseClose);
  // The clause's targets are a comprehension's: what the host compiles, names and all.
  auto tree = python_safe_eval::parse_wrapped_expression(wrapped, clause, kClauseOffset, host);
  if (!tree) return std::unexpected(refusal_of(std::move(tree.error())));
  const auto* generator = std::get_if<python_syntax::GeneratorExpression>(&(*tree)[tree->root].data);
  if (generator == nullptr) {
    return std::unexpected(BackendRefusal{
        "Tag '<n-for>' 'each' attribute must be a comprehension expression (e.g., 'target in iterable' or 'x in "
        "range(3) for y in range(2) if x > y')."});
  }
  ClauseReader reader(clause, wrapped, *tree, host);
  LoopVariableAnalysis result;
  std::vector<std::vector<NameOccurrence>> targets_by_clause;
  for (const python_syntax::Comprehension& comprehension : generator->generators) {
    auto targets = reader.loop_targets(comprehension.target);
    if (!targets) return std::unexpected(std::move(targets.error()));
    if (targets->empty()) {
      return std::unexpected(BackendRefusal{
          "Tag '<n-for>' 'each' attribute: each 'for ... in ...' clause must have at least one loop variable."});
    }
    result.loop_variables.insert(result.loop_variables.end(), targets->begin(), targets->end());
    targets_by_clause.push_back(std::move(*targets));
  }
  // An iterable sees the targets of the clauses before it; a condition also its own clause's.
  NameSet bound;
  for (std::size_t i = 0; i < generator->generators.size(); ++i) {
    const python_syntax::Comprehension& comprehension = generator->generators[i];
    if (auto r = reader.free_names(comprehension.iterable, bound, result.used_names); !r) {
      return std::unexpected(std::move(r.error()));
    }
    for (const NameOccurrence& target : targets_by_clause[i]) bound.insert(unicode::nfkc(target.name));
    for (python_syntax::NodeId condition : comprehension.conditions) {
      if (auto r = reader.free_names(condition, bound, result.used_names); !r) return std::unexpected(std::move(r.error()));
    }
  }
  return result;
}

}  // namespace template_language
