#pragma once
// The rule book of one structural pass: for a text and its syntax tree, body by body, which
// gaps become line breaks, which start tags are laid out, which expressions and attribute
// values are rewritten, what suppression protects, where every template comment belongs, and
// which script, style and verbatim bodies there are. It first checks that the tree matches
// the text exactly. Nested template attribute values are walked as templates of their own,
// their offsets shifted into the document.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "template_formatter/edit_plan.h"
#include "template_formatter/format_error.h"
#include "template_formatter/python_expressions.h"
#include "template_formatter/suppression.h"
#include "template_formatter/text_layout.h"
#include "template_tree/syntax_tree.h"

namespace template_formatter {

inline constexpr std::uint64_t kIndentStep = 2;

// A place in the document as it will stand after this pass: its column, and the indentation of
// the line it will be on.
struct LinePlace {
  std::uint64_t offset = 0;
  std::uint64_t column = 0;
  std::uint64_t line_indent = 0;
};

struct SourceModelContext {
  // For a body without enclosing element: the indent of its items instead of the first
  // item's column, and the indent of its last gap.
  std::optional<std::uint64_t> base_indent;
  std::optional<std::uint64_t> closing_indent;
  std::string_view document;    // the whole text of the pass: every offset written is into it
  std::string_view source;      // the text the walked tree was parsed from
  std::string_view line_ending; // the document's
  const TextIndex* index = nullptr;                // of the document
  ExpressionLayouts* layouts = nullptr;            // of the formatting call
  const TemplateCommentIndex* comments = nullptr;  // of that parse
  std::uint64_t base_offset = 0;                   // where `source` starts in `document`
  // Where the first line break this pass writes after the body starts, if any: the end of the
  // line an item of the body will stand on, unless the text breaks it earlier.
  std::uint64_t next_break = UINT64_MAX;
  // Of the pass, moved as the walk goes: the end of the last start tag, not first on its line,
  // that this pass breaks over several lines or joins onto one, or the end tag of the last body
  // in `framed_bodies`. What follows it on its line is counted from there, so that a row of such
  // tags on one line settles in one pass, not one tag a pass.
  std::optional<LinePlace>* relaid_tag = nullptr;
  // Set by the embedded-format protocol alone: by region index (the order of `embedded_regions`),
  // the script and style bodies it frames on lines of their own. Such a body's end tag begins a
  // line at its element's indentation wherever the body stands now, so a chain of elements, each
  // after the end tag of the body before, is laid out in one pass as the framed bodies leave it.
  const std::vector<bool>* framed_bodies = nullptr;
  bool layout_enabled = true;
  bool expressions_enabled = true;
};

// Where an element's parts go after this pass. For an element that begins its line both are its
// column. For one that does not, its body is indented from its line's indentation, not from its
// column: indenting from far-right columns would push what follows further right, line after
// line. An expression opening its body counts from its column, unless its start tag breaks over
// several lines, which start at that indentation too. (Its attribute values count from the line's
// indentation whether it breaks or not, where they stand once it does: counting them from the
// column while the tag is on one line would narrow a value until it broke the tag, which would
// widen it again, and so on.)
struct ElementIndent {
  std::uint64_t indent = 0;  // what its body's lines are indented from
  std::uint64_t column = 0;  // what an expression opening its body counts from
};

struct ParentLayout {
  std::optional<std::string_view> name;  // the enclosing element's tag
  ElementIndent indent;
  LinePlace start;  // where it starts in the document
};

// Appends what the body `items` (spanning body_start..body_end of `context.source`) asks of
// the document to `plan`; `enabled` is the suppression state at its start. Gives the state
// reached at its end.
FormatResult<bool> build_source_model(const SourceModelContext& context,
                                      std::span<const template_tree::TemplateElement> items,
                                      std::uint64_t body_start, std::uint64_t body_end, const ParentLayout& parent,
                                      bool enabled, EditPlan& plan);

// The start tag of `node` at `place`: its checks, its layout, its rewritten values and its
// template-kind values walked as nested templates. Gives where the element's parts go.
FormatResult<ElementIndent> process_start_tag(const SourceModelContext& context, const template_tree::Node& node,
                                              const LinePlace& place, bool enabled, EditPlan& plan);

// The token's span must hold its content in the parsed source and, shifted, in the document;
// otherwise a `Source` error "{label} span does not match its source content".
FormatResult<void> check_source_span(const SourceModelContext& context, std::string_view label,
                                     const template_tree::Token& token);

}  // namespace template_formatter
