#pragma once
// Variables a template defines (loop targets, fill bindings, definitions inside the templates
// nested in attribute values) and the scope check over a converted template: no name defined
// twice by one node, none taking a name the template reads from its caller, none shadowing a
// variable of an enclosing node.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "template_parser/parse_result.h"
#include "template_parser/parser_context.h"

namespace template_parser {

using template_tree::HtmlStartTag;
using template_tree::SharedList;
using template_tree::TemplateElement;

// Every variable defined anywhere inside `elements`, in document order.
std::vector<Token> collect_nested_definitions(std::span<const TemplateElement> elements,
                                              const ParserContext& context);

void register_definitions(DefinitionRegistry& registry, std::uint64_t start, std::uint64_t end,
                          std::vector<Token> variables);

// The nodes of one template that define variables, recorded during the walk that builds it,
// so that checking them needs no second walk over the finished tree. A node is entered at its
// start tag, which is document order, and left once it is complete; a node that defines
// nothing (no variables of its own, no nested template that defines any) is not recorded,
// since it could neither fail the check nor hide a name from another node.
class DefinitionLog {
 public:
  // Records the node of `start_tag`, which introduces `introduced`, when it defines something.
  // Gives whether it did; then `leave` must follow once the node is complete.
  bool enter(const HtmlStartTag& start_tag, const std::vector<Token>& introduced, const ParserContext& context);
  void leave() { events_.push_back(Event{true, {}, {}, {}}); }

  // The check over the finished template whose own used variables are `used`: no node
  // defines a name twice, nor one the template reads from its caller (`used`, compared in
  // NFKC form), nor one a node around it defines. The first failure in document order.
  ParseResult<void> check(const SharedList<Token>& used, const ParserContext& context) const;

 private:
  // The definitions of a template nested in one of the node's attribute values; those of an
  // attribute beside an `n-for` on an element must not take the loop's names either.
  struct NestedDefinitions {
    const std::vector<Token>* variables;  // in the registry, whose entries stay in place
    bool sees_own_loop;
  };
  // A node entered, or the innermost recorded node left.
  struct Event {
    bool leaves;
    TokenText tag;
    std::vector<Token> introduced;
    std::vector<NestedDefinitions> nested;
  };
  std::vector<Event> events_;
};

}  // namespace template_parser
