#include <algorithm>
#include <limits>

#include "javascript_syntax/module_analysis.h"
#include "javascript_syntax/parser/parser.h"

namespace javascript_syntax {

ParsedModule parse_module(std::string_view text, Goal goal) {
  ParsedModule module;
  module.text_ = text;
  module.goal_ = goal;
  // Offsets are 32-bit; a text beyond them is refused rather than misread.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) {
    module.errors_.push_back({message_text(Message::text_too_long), {}});
    return module;
  }
  FirstError error;
  // About one node for four bytes of real code; the reservation is only address space until used.
  module.tree_->nodes.reserve(text.size() / 2 + 16);
  module.tree_->names.reserve(std::min<std::size_t>(text.size() / 16 + 16, 4096));
  Parser parser(text, *module.tree_, error, goal == Goal::module);
  switch (goal) {
    case Goal::module: parser.parse_program(); break;
    case Goal::async_function_body: parser.parse_async_function_body(); break;
    case Goal::returned_expression: parser.parse_returned_expression(); break;
  }
  if (error.failed) {
    const DiagnosticKind kind =
        error.message == Message::too_deep_for_stack ? DiagnosticKind::too_deep_for_stack : DiagnosticKind::syntax;
    module.errors_.push_back({message_text(error.message, error.name), {error.start, error.end}, kind});
  }
  return module;
}

}  // namespace javascript_syntax
