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

#include "nelvo_template_parser/parse_result.h"
#include "nelvo_template_parser/parser_context.h"

namespace nelvo_template_parser {

// Every variable defined anywhere inside `elements`, in document order.
std::vector<Token> collect_nested_definitions(std::span<const TemplateElement> elements,
                                              const ParserContext& context);

void register_definitions(DefinitionRegistry& registry, std::uint64_t start, std::uint64_t end,
                          std::vector<Token> variables);

// `taken`: NFKC forms of the names the template reads from its caller.
ParseResult<void> check_variable_definitions(const Template& tree, const std::unordered_set<std::string>& taken,
                                             const ParserContext& context);

// The check over a finished template whose used variables are settled.
ParseResult<void> check_top_level_variables(const Template& tree, const ParserContext& context);

}  // namespace nelvo_template_parser
