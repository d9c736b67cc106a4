#include <limits>

#include "javascript_syntax/comment_checks.h"
#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/runtime_limits.h"
#include "javascript_syntax/shape_checks.h"
#include "javascript_syntax/syntax_tree.h"

namespace javascript_syntax {

ParsedModule::ParsedModule(ParsedModule&&) noexcept = default;
ParsedModule& ParsedModule::operator=(ParsedModule&&) noexcept = default;
ParsedModule::~ParsedModule() = default;

ParsedModule parse_module(std::string_view text, Goal goal) {
  ParsedModule module;
  module.text_ = text;
  module.goal_ = goal;
  module.tree_ = std::make_unique<SyntaxTree>();
  // Spans are 32-bit; a text beyond them is refused rather than misread.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    module.tree_->nodes.push_back({});
    module.syntax_errors_.push_back({"Source text is too long", {}});
    return module;
  }
  if (!within_runtime_limits(text)) {
    module.tree_->nodes.push_back({});
    module.syntax_errors_.push_back({"Source nests too deeply or holds too long a run of comments", {}});
    return module;
  }
  ParsedTree parsed = parse_tree(text);
  *module.tree_ = std::move(parsed.tree);
  if (parsed.has_grammar_error) {
    module.syntax_errors_.push_back({"Unexpected token", parsed.grammar_error});
    return module;  // the checks below read well-formed trees only
  }
  check_between_tokens(*module.tree_, parsed.comments, text, module.syntax_errors_);
  for (const Span& comment : parsed.html_comments) {
    module.syntax_errors_.push_back({"HTML-like comments are not allowed in modules", comment});
  }
  check_shapes(*module.tree_, text, goal, module.syntax_errors_);
  return module;
}

}  // namespace javascript_syntax
