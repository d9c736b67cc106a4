/*
 * Runs one grammar rule over a text, returning the recognised tree or the failure, and turns such
 * a failure into a message with readable rule names.
 */
#include "nelvo_template_parser/grammar.h"

#include "nelvo_template_parser/template_recognizer.h"

namespace nelvo_template_parser {

std::expected<GrammarTree, GrammarFailure> grammar_parse(Rule rule, std::string_view text,
                                                         GrammarStatistics* statistics) {
  TemplateRecognizer recognizer(text);
  const bool matched = recognizer.run(rule);
  // The step count is stored before the outcome is looked at, so failed runs report it too.
  if (statistics != nullptr) statistics->steps = recognizer.steps();
  if (matched) return recognizer.state().take_recognition();
  return std::unexpected(recognizer.state().take_failure());
}

std::string grammar_failure_message(const GrammarFailure& failure) {
  return peg::failure_message(failure, rule_debug_name);
}

}  // namespace nelvo_template_parser
