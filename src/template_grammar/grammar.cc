#include "template_grammar/grammar.h"

#include <algorithm>

#include "template_grammar/template_recognizer.h"

namespace template_grammar {

std::expected<GrammarTree, GrammarFailure> grammar_parse(Rule rule, std::string_view text,
                                                         GrammarStatistics* statistics) {
  // Most texts are accepted, and only a refusal needs the failure records: they are kept in a
  // second run over a refused text.
  TemplateRecognizer recognizer(text, peg::State<Rule>::Records::skipped);
  const bool matched = recognizer.run(rule);
  if (statistics != nullptr) statistics->steps = recognizer.steps();
  if (!recognizer.state().fits()) {
    return std::unexpected(GrammarFailure{std::min<std::size_t>(text.size(), peg::MatchEntry::kMostOffset), {}, {}});
  }
  if (matched) return recognizer.state().take_recognition();
  TemplateRecognizer reporter(text);
  reporter.run(rule);
  return std::unexpected(reporter.state().take_failure());
}

std::string grammar_failure_message(const GrammarFailure& failure) {
  return peg::failure_message(failure, rule_debug_name);
}

}  // namespace template_grammar
