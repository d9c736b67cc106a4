/*
 * Turns parse results into short strings that a test can compare in one expectation, and generates
 * random templates to feed the recogniser. A successful parse is written as its tree, a failed one
 * as its position and message. The generator takes the caller's random engine and advances it, so
 * the caller's seed decides the sequence of texts.
 */
#pragma once
#include <random>
#include <string>
#include <string_view>

#include "template_grammar/grammar.h"

namespace grammar_testing {

// rule[start,end](children ...), siblings separated by spaces.
inline std::string dump(const template_grammar::GrammarNodes& nodes) {
  std::string out;
  for (const template_grammar::GrammarNode node : nodes) {
    // Each level of children builds its own string, so no separator precedes a first sibling. A
    // parent with two children reads a[0,3](b[1,2] c[2,3]).
    if (!out.empty()) out += ' ';
    out += std::string(template_grammar::rule_debug_name(node.rule())) + "[" + std::to_string(node.start()) +
           "," + std::to_string(node.end()) + "]";
    if (node.has_children()) out += "(" + dump(node.children()) + ")";
  }
  return out;
}

// The tree, or "failure at P: message".
inline std::string describe(template_grammar::Rule rule, std::string_view text) {
  const auto result = template_grammar::grammar_parse(rule, text);
  if (!result) {
    return "failure at " + std::to_string(result.error().position) + ": " +
           template_grammar::grammar_failure_message(result.error());
  }
  return dump(result->top_level());
}

// Templates glued together from pieces that matter to the grammar, so that unclosed and
// mismatched constructs are frequent.
inline std::string random_template(std::mt19937& random, std::size_t max_pieces) {
  static constexpr std::string_view pieces[] = {
      "<", ">", "</", "/", "/>", "<!--", "-->", "<!", "<?", "{{", "}}", "{#", "#}", "{", "}", "'", "\"", "'''",
      "\"\"\"", "\\", "#", " ", "\t", "\n", "\r", "=", "a", "div", "p", "script", "SCRIPT", "style", "textarea",
      "title", "n-raw", "#n-", "x", "\xC3\xA9", "1", ",", "**", "as", "_", "<script>", "</script>", "<style>",
      "</style >", "<n-raw>", "</n-raw>", "</n-raw ", "{# c #}", "{{ x }}", "<div a='1'>", "</div>", "<br/>",
      "\f", "\xE2\x80\x80"};
  std::uniform_int_distribution<std::size_t> count(0, max_pieces);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
  std::string out;
  // Pieces are added whole, so multi-byte characters stay intact. Changing the list changes which
  // texts a given seed produces.
  for (std::size_t n = count(random); n > 0; --n) out += pieces[pick(random)];
  return out;
}

}  // namespace grammar_testing
