#pragma once
#include "bindings/type_cell.h"

namespace bindings {

// The type cells of the twenty classes of the module, one accessor each. The cell lives with
// the code that owns the class.
TypeCell& parse_diagnostic_cell();
TypeCell& token_cell();
TypeCell& comment_cell();
TypeCell& html_attr_kind_cell();
TypeCell& fill_data_field_cell();
TypeCell& fill_data_pattern_cell();
TypeCell& html_attr_cell();
TypeCell& html_start_tag_cell();
TypeCell& html_end_tag_cell();
TypeCell& expr_cell();
TypeCell& text_cell();
TypeCell& node_cell();
TypeCell& template_element_cell();
TypeCell& static_named_slot_cell();
TypeCell& template_cell();
TypeCell& tag_rules_cell();
TypeCell& text_catalog_cell();
TypeCell& catalog_compiler_cell();
TypeCell& compiled_catalog_cell();
TypeCell& embedded_format_plan_cell();

// The variant classes, reached as class attributes of their enumeration class (Node.WithBody,
// TemplateElement.Expr, ...) rather than as module attributes.
TypeCell& node_with_body_cell();
TypeCell& node_self_closing_cell();
TypeCell& template_element_node_cell();
TypeCell& template_element_expr_cell();
TypeCell& template_element_text_cell();

}  // namespace bindings
