#pragma once
// What one structural pass asks of one text: the start tags whose attribute gaps it lays out,
// the line breaks and edits it wants, the bytes it must leave alone, the script and style
// bodies outside formatters may take, the verbatim bodies, and every comment with its owner.
// Offsets are bytes into the text the plan was built from.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "template_formatter/byte_range.h"
#include "template_formatter/embedded_element.h"
#include "template_formatter/source_edits.h"

namespace template_formatter {

// The gap start..end, white space only, becomes the pass's newline and `indent` spaces.
struct LineBreak {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint64_t indent = 0;
  friend bool operator==(const LineBreak&, const LineBreak&) = default;
};

// One attribute of a start tag, or one comment inside it.
struct AttributeLayout {
  enum class Kind : std::uint8_t {
    Plain = 0,     // an attribute without a value
    Assigned = 1,  // an attribute with a value
    Other = 2,     // a comment inside the start tag
  };
  Kind kind = Kind::Plain;
  ByteRange span;   // the whole attribute, or the comment
  ByteRange name;   // Plain and Assigned
  ByteRange value;  // Assigned: the value with its quotes
  friend bool operator==(const AttributeLayout&, const AttributeLayout&) = default;
};

struct StartTagLayout {
  // The end tag, when it directly follows the start tag (an empty body): its text counts
  // toward the one-line width.
  std::optional<ByteRange> trailing_range;
  std::vector<AttributeLayout> attributes;  // in source order
  std::uint64_t tag_start = 0;
  std::uint64_t tag_end = 0;
  std::uint64_t name_start = 0;
  std::uint64_t name_end = 0;
  std::uint64_t close_start = 0;  // the ">" or "/>"
  std::uint64_t close_end = 0;
  std::uint64_t indent = 0;  // the element's column
  // For a tag that does not begin its line: the indentation of that line, where its attributes
  // (two columns deeper) and its closing delimiter go when it breaks. Breaking at the tag's own
  // column would push whatever follows it on the line further right, and the next tag there
  // would break further right again.
  std::optional<std::uint64_t> line_indent;
  // Whether it goes on several lines, when the source model has measured it already (it does for
  // a tag that does not begin its line, to count what follows it): the same measure of the same
  // text, taken once.
  std::optional<bool> multi_line;
  friend bool operator==(const StartTagLayout&, const StartTagLayout&) = default;
};

// The body of a script or style element: everything between its start and end tags.
struct EmbeddedRegion {
  std::uint64_t body_start = 0;
  std::uint64_t body_end = 0;
  std::uint64_t column = 0;
  EmbeddedLanguage language = EmbeddedLanguage::JavaScript;
  EmbeddedRegionKind kind = EmbeddedRegionKind::ScriptBody;
  bool has_expression = false;  // some item of the body is a `{{ }}` expression
  std::uint64_t tag_start = 0;   // where the element's start tag starts
  friend bool operator==(const EmbeddedRegion&, const EmbeddedRegion&) = default;
};

enum class CommentProjectionKind : std::uint8_t {
  Template = 0,  // "{# ... #}"
  Html = 1,      // "<!-- ... -->"
  Python = 2,    // anything else: a "#" comment inside an expression
};

// How a template comment is attached; below 3 an entry is not attached (0: pending, 1 and 2:
// markup and expression comments, which never are).
enum class CommentRelation : std::uint8_t {
  Pending = 0,
  LeadingItem = 3,          // owner: the body; neighbour: the next item
  TrailingItem = 4,         // owner: the body; neighbour: the previous item
  StandaloneItem = 5,       // owner: the body
  LeadingAttribute = 6,     // owner: the start tag; neighbour: the next attribute
  TrailingAttribute = 7,    // owner: the start tag; neighbour: the previous attribute
  StandaloneAttribute = 8,  // owner: the start tag
  EndTag = 9,               // owner: the end tag; neighbour: its name
  InsideAttribute = 10,     // owner and neighbour: the attribute
};

struct CommentKey {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  CommentProjectionKind kind = CommentProjectionKind::Template;
  friend bool operator==(const CommentKey&, const CommentKey&) = default;
};

struct CommentKeyHash {
  std::size_t operator()(const CommentKey& key) const noexcept;
};

struct CommentEntry {
  std::optional<ByteRange> neighbour;
  ByteRange owner;
  std::string content;  // the whole comment, delimiters included
  CommentProjectionKind kind = CommentProjectionKind::Template;
  std::uint8_t relation = 0;  // starts as the kind's number; a `CommentRelation` once attached
};

// Only looked up by key and counted: its iteration order never shows in a result.
using CommentInventory = std::unordered_map<CommentKey, CommentEntry, CommentKeyHash>;

struct EditPlan {
  std::vector<StartTagLayout> start_tags;
  std::vector<LineBreak> line_breaks;
  std::vector<SourceEdit> edits;
  std::vector<ProtectedRange> protected_ranges;
  std::vector<EmbeddedRegion> embedded_regions;
  std::vector<std::string> verbatim_bodies;  // in the order the source model meets them
  CommentInventory comments;
};

// Classified from the whole comment text, delimiters included.
CommentProjectionKind classify_comment(std::string_view text);

// (kind, text) of the plan's template and markup comments, sorted by kind and then text (byte
// order): what formatting must keep, whatever the positions.
using MarkupComment = std::pair<CommentProjectionKind, std::string_view>;
std::vector<MarkupComment> markup_comment_inventory(const EditPlan& plan);

}  // namespace template_formatter
