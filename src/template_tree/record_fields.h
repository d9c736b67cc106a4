#pragma once
// The fields of the leaf records of the syntax tree, in declared order, for printers that show
// every field: `visit(name, value)` for each field. The debug form and the Python reprs both
// read these lists, so a field added to a record is added here once.
#include "template_tree/syntax_tree.h"

namespace template_tree {

template <class Visit>
void visit_fields(const Comment& comment, Visit&& visit) {
  visit("token", comment.token);
  visit("value", comment.value);
}

template <class Visit>
void visit_fields(const Text& text, Visit&& visit) {
  visit("token", text.token);
}

template <class Visit>
void visit_fields(const Expr& expr, Visit&& visit) {
  visit("token", expr.token);
  visit("value", expr.value);
  visit("used_variables", expr.used_variables);
  visit("comments", expr.comments);
}

template <class Visit>
void visit_fields(const FillDataField& field, Visit&& visit) {
  visit("source", field.source);
  visit("target", field.target);
}

template <class Visit>
void visit_fields(const FillDataPattern& pattern, Visit&& visit) {
  visit("token", pattern.token);
  visit("whole", pattern.whole);
  visit("fields", pattern.fields);
  visit("rest", pattern.rest);
}

template <class Visit>
void visit_fields(const HtmlAttr& attr, Visit&& visit) {
  visit("token", attr.token);
  visit("key", attr.key);
  visit("value", attr.value);
  visit("inner_value", attr.inner_value);
  visit("quote_char", attr.quote_char);
  visit("kind", attr.kind);
  visit("comments", attr.comments);
  visit("used_variables", attr.used_variables);
  visit("fill_data_pattern", attr.fill_data_pattern);
}

template <class Visit>
void visit_fields(const HtmlStartTag& tag, Visit&& visit) {
  visit("token", tag.token);
  visit("name", tag.name);
  visit("attrs", tag.attrs);
  visit("is_self_closing", tag.is_self_closing);
  visit("comments", tag.comments);
}

template <class Visit>
void visit_fields(const HtmlEndTag& tag, Visit&& visit) {
  visit("token", tag.token);
  visit("name", tag.name);
  visit("comments", tag.comments);
}

template <class Visit>
void visit_fields(const StaticNamedSlot& slot, Visit&& visit) {
  visit("token", slot.token);
  visit("required", slot.required);
}

}  // namespace template_tree
