#pragma once
// The layout contract of a template: everything formatting must keep (texts, names, attribute
// values and quotes, end tags, comments and their places, the syntax of every Python
// expression with the places of its comments), and nothing it may change (whitespace inside
// start tags, the layout of Python, whitespace between block items of a block body or of the
// top level). The driver projects its input and its output and refuses when they differ.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "template_formatter/edit_plan.h"
#include "template_formatter/format_error.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

// An owned value compared by what it holds, for records that nest.
template <class T>
class Boxed {
 public:
  explicit Boxed(T value) : value_(std::make_unique<T>(std::move(value))) {}
  const T& operator*() const { return *value_; }
  const T* operator->() const { return value_.get(); }
  friend bool operator==(const Boxed& a, const Boxed& b) { return *a.value_ == *b.value_; }

 private:
  std::unique_ptr<T> value_;
};

struct DocumentProjection;
struct NodeProjection;

// A gap the formatter may rewrite freely (no text), or one it must keep byte for byte.
struct GapProjection {
  std::optional<std::string> exact;
  friend bool operator==(const GapProjection&, const GapProjection&) = default;
};

struct ExprItem {
  std::string text;  // the single-line form of the expression's Python projection
  friend bool operator==(const ExprItem&, const ExprItem&) = default;
};
struct TextItem {
  std::string text;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};
struct TemplateCommentItem {
  std::string text;
  friend bool operator==(const TemplateCommentItem&, const TemplateCommentItem&) = default;
};
using BodyItemProjection = std::variant<Boxed<NodeProjection>, ExprItem, TextItem, TemplateCommentItem>;

struct BodyProjection {
  std::vector<BodyItemProjection> items;
  std::vector<GapProjection> gaps;  // one more than items
  friend bool operator==(const BodyProjection&, const BodyProjection&) = default;
};

struct EndTagProjection {
  std::string name;
  std::string source;
  std::vector<std::string> comments;
  friend bool operator==(const EndTagProjection&, const EndTagProjection&) = default;
};

// An attribute by its key, or a comment of the tag outside every attribute.
struct StartTagItemProjection {
  bool is_comment = false;
  std::string text;
  friend bool operator==(const StartTagItemProjection&, const StartTagItemProjection&) = default;
};

struct PythonProjection {
  std::string syntax;                 // the comparable form of the expression
  std::vector<std::string> comments;  // each comment with its neighbours, in source order
  friend bool operator==(const PythonProjection&, const PythonProjection&) = default;
};

struct ExactValue {
  std::string text;
  friend bool operator==(const ExactValue&, const ExactValue&) = default;
};

struct TemplateValue {
  std::string prefix;
  Boxed<DocumentProjection> document;
  std::string suffix;
  friend bool operator==(const TemplateValue&, const TemplateValue&) = default;
};

struct FillDataValue {
  std::optional<std::string> whole;
  std::vector<std::pair<std::string, std::string>> fields;
  std::optional<std::string> rest;
  friend bool operator==(const FillDataValue&, const FillDataValue&) = default;
};

// No value, the exact text, a nested template, a Python expression, or a fill binding.
using AttrValueProjection = std::variant<std::monostate, ExactValue, TemplateValue, PythonProjection, FillDataValue>;

struct AttrProjection {
  std::string key;
  template_tree::HtmlAttrKind kind = template_tree::HtmlAttrKind::Static;
  std::optional<char32_t> quote_char;
  AttrValueProjection value;
  friend bool operator==(const AttrProjection&, const AttrProjection&) = default;
};

struct StartTagProjection {
  std::string name;
  std::vector<AttrProjection> attrs;
  std::vector<StartTagItemProjection> item_order;
  bool is_self_closing = false;
  friend bool operator==(const StartTagProjection&, const StartTagProjection&) = default;
};

struct NodeProjection {
  StartTagProjection start_tag;
  std::optional<EndTagProjection> end_tag;
  std::optional<BodyProjection> body;
  friend bool operator==(const NodeProjection&, const NodeProjection&) = default;
};

struct CommentProjection {
  CommentProjectionKind kind = CommentProjectionKind::Template;
  std::string content;
  friend bool operator==(const CommentProjection&, const CommentProjection&) = default;
};

struct DocumentProjection {
  BodyProjection body;
  std::vector<CommentProjection> comments;  // de-duplicated, by kind and then content
  friend bool operator==(const DocumentProjection&, const DocumentProjection&) = default;
};

// Why a text could not be projected: the display text.
struct ProjectionError {
  std::string message;
  // Set when the tree nests deeper than the calling thread's stack can project: the formatter's
  // own refusal, not a broken contract.
  std::optional<FormatError> nesting;
};

template <class T>
using ProjectionResult = std::expected<T, ProjectionError>;

ProjectionResult<DocumentProjection> build_contract_projection(std::string_view text);
// The same, from `tree`, the parse of exactly `text`.
ProjectionResult<DocumentProjection> build_contract_projection(std::string_view text, const template_tree::Template& tree);

// The Python projection of one expression, parsed whole in bracketed mode; `label` names the
// use in a refusal.
ProjectionResult<PythonProjection> project_python(std::string_view text, std::string_view label);

// The two text forms of a projection: one line, or one field or element per line.
std::string single_line_text(const DocumentProjection& projection);
std::string single_line_text(const PythonProjection& projection);
std::string pretty_text(const DocumentProjection& projection);

// A compact form of the projection: two projections are equal exactly when their forms are.
std::string encoded_projection(const DocumentProjection& projection);

// The compact form of the projection of `tree`, the parse of exactly `text`, or the same
// refusal: the bytes of encoded_projection(build_contract_projection(text, tree)), written as
// the tree is walked, without the records of the whole page.
ProjectionResult<std::string> encoded_contract_projection(std::string_view text, const template_tree::Template& tree);

// "Changed": the display text of two projections that differ.
std::string projection_changed_message(const DocumentProjection& before, const DocumentProjection& after);

}  // namespace template_formatter
