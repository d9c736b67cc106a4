#include <array>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "catalog_records/fluent_tree_json.h"
#include "catalog_records/json_lists.h"
#include "catalog_records/source_text_checks.h"
#include "fluent/parser.h"
#include "json/records.h"

namespace catalog_records {
namespace {

using json::Field;
using json::Presence;
using json::Reader;
using json::RecordShape;
using json::Result;
using json::UnknownFields;

constexpr std::string_view kRangeError = "invalid compiled Fluent source range";
constexpr std::string_view kTextError = "invalid compiled Fluent source text";
constexpr std::string_view kSliceExpectation = "a tuple of size 3";

// How many placeables, select expressions and call arguments enclose the reader's position. A
// tree read back nests no deeper than the Fluent parser lets a tree nest, so every later walk
// over it stays as bounded as over a parsed one.
struct Nesting {
  std::size_t depth = 0;
};

// One level of nesting while it lives.
class NestingLevel {
 public:
  explicit NestingLevel(Nesting& nesting) : nesting_(nesting) { ++nesting_.depth; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;
  ~NestingLevel() { --nesting_.depth; }

  bool too_deep() const { return nesting_.depth > fluent::kMaxNesting; }

 private:
  Nesting& nesting_;
};

constexpr Field kIdentifierFields[] = {{"name"}};
constexpr RecordShape kIdentifierShape{"Identifier", kIdentifierFields, UnknownFields::skip};
constexpr Field kMessageFields[] = {
    {"id"}, {"value", Presence::optional_in_object}, {"attributes"}, {"comment", Presence::optional}};
constexpr RecordShape kMessageShape{"Message", kMessageFields, UnknownFields::skip};
constexpr Field kTermFields[] = {{"id"}, {"value"}, {"attributes"}, {"comment", Presence::optional}};
constexpr RecordShape kTermShape{"Term", kTermFields, UnknownFields::skip};
constexpr Field kAttributeFields[] = {{"id"}, {"value"}};
constexpr RecordShape kAttributeShape{"Attribute", kAttributeFields, UnknownFields::skip};
constexpr Field kCommentFields[] = {{"content"}};
constexpr RecordShape kCommentShape{"Comment", kCommentFields, UnknownFields::skip};
constexpr Field kPatternFields[] = {{"elements"}};
constexpr RecordShape kPatternShape{"Pattern", kPatternFields, UnknownFields::skip};
constexpr Field kSelectFields[] = {{"selector"}, {"variants"}};
constexpr RecordShape kSelectShape{"SelectExpression", kSelectFields, UnknownFields::skip};
constexpr Field kVariantFields[] = {{"key"}, {"value"}, {"default"}};
constexpr RecordShape kVariantShape{"Variant", kVariantFields, UnknownFields::skip};
constexpr Field kCallArgumentsFields[] = {{"positional"}, {"named"}};
constexpr RecordShape kCallArgumentsShape{"CallArguments", kCallArgumentsFields, UnknownFields::skip};
constexpr Field kNamedArgumentFields[] = {{"name"}, {"value"}};
constexpr RecordShape kNamedArgumentShape{"NamedArgument", kNamedArgumentFields, UnknownFields::skip};

// The variants of the tagged node kinds. The shape of a variant's object lists `type` as an
// optional field of its own, so that a second `type` is refused as a duplicate.
constexpr std::array<std::string_view, 2> kPatternElementTypes = {"TextElement", "Placeable"};
constexpr std::array<std::string_view, 2> kVariantKeyTypes = {"Identifier", "NumberLiteral"};
constexpr std::array<std::string_view, 7> kInlineTypes = {"StringLiteral",    "NumberLiteral",    "FunctionReference",
                                                          "MessageReference", "TermReference",    "VariableReference",
                                                          "Placeable"};
constexpr Field kTaggedValueFields[] = {{"type", Presence::optional}, {"value"}};
constexpr Field kTaggedNameFields[] = {{"type", Presence::optional}, {"name"}};
// Inline expressions also note the keys of the select form: an expression object that has both
// is a select expression, whatever its `type` (see read_expression).
constexpr Field kLiteralFields[] = {
    {"type", Presence::optional}, {"value"}, {"selector", Presence::optional}, {"variants", Presence::optional}};
constexpr Field kPlaceableFields[] = {
    {"type", Presence::optional}, {"expression"}, {"selector", Presence::optional}, {"variants", Presence::optional}};
constexpr Field kVariableFields[] = {
    {"type", Presence::optional}, {"id"}, {"selector", Presence::optional}, {"variants", Presence::optional}};
constexpr Field kFunctionFields[] = {{"type", Presence::optional},
                                     {"id"},
                                     {"arguments"},
                                     {"selector", Presence::optional},
                                     {"variants", Presence::optional}};
constexpr Field kMessageReferenceFields[] = {{"type", Presence::optional},
                                             {"id"},
                                             {"attribute", Presence::optional},
                                             {"selector", Presence::optional},
                                             {"variants", Presence::optional}};
constexpr Field kTermReferenceFields[] = {{"type", Presence::optional},     {"id"},
                                          {"attribute", Presence::optional}, {"arguments", Presence::optional},
                                          {"selector", Presence::optional},  {"variants", Presence::optional}};
constexpr std::array<std::string_view, 2> kSelectKeys = {"selector", "variants"};
constexpr std::uint64_t kBothSelectKeys = 0b11;

constexpr RecordShape tagged_shape(std::string_view name, std::span<const Field> fields) {
  return RecordShape{name, fields, UnknownFields::skip};
}

// Reads a slice and checks its text with `is_valid`, refusing it with kTextError.
template <class Check>
Result<fluent::SourceSlice> read_checked_slice(Reader& reader, Check is_valid) {
  if (auto kind = reader.peek_kind(); !kind) return std::unexpected(std::move(kind.error()));
  const std::size_t at = reader.offset();
  auto slice = read_source_slice(reader);
  if (!slice) return slice;
  if (!is_valid(slice->text())) return std::unexpected(reader.error_at(at, std::string(kTextError)));
  return slice;
}

Result<fluent::Identifier> read_identifier(Reader& reader) {
  fluent::Identifier id;
  auto read = json::read_record(reader, kIdentifierShape, [&](std::size_t) {
    return json::store(read_checked_slice(reader, is_fluent_identifier), id.name);
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return id;
}

// Whether the value at the reader's position is null, which is then taken.
Result<bool> take_null(Reader& reader) {
  auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind != json::Kind::null) return false;
  if (auto null = json::read_json_null(reader); !null) return std::unexpected(std::move(null.error()));
  return true;
}

// A value that may be null or left out, meaning absent.
template <class T, class Read>
Result<void> read_nullable(Reader& reader, std::optional<T>& out, Read read) {
  auto null = take_null(reader);
  if (!null) return std::unexpected(std::move(null.error()));
  if (*null) {
    out.reset();
    return {};
  }
  auto value = read(reader);
  if (!value) return std::unexpected(std::move(value.error()));
  out.emplace(std::move(*value));
  return {};
}

// Which variant of `types` the object at the reader's position names with its `type` member,
// which may stand anywhere; the writer puts it first, so that case looks no further. Out of line:
// its frame is gone before the node it names is read.
[[gnu::noinline]] Result<std::size_t> read_tag(Reader& reader, std::string_view expected,
                                               std::span<const std::string_view> types) {
  const auto find = [&](std::string_view name, std::size_t offset) -> Result<std::size_t> {
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (types[i] == name) return i;
    }
    return std::unexpected(json::unknown_variant_error(reader, offset, name, types));
  };
  const Reader::Checkpoint back = reader.save();
  if (auto kind = reader.peek_kind(); kind && *kind == json::Kind::object && reader.begin_object()) {
    auto key = reader.next_key();
    if (key && *key && **key == "type") {
      auto value = reader.peek_kind();
      const std::size_t offset = reader.offset();
      if (value && *value == json::Kind::string) {
        auto name = reader.read_string_view();
        if (name) {
          auto index = find(*name, offset);
          reader.restore(back);
          return index;
        }
      }
    }
  }
  reader.restore(back);
  auto tag = json::peek_member_string(reader, "type", expected);
  if (!tag) return std::unexpected(std::move(tag.error()));
  if (!tag->value) return std::unexpected(json::missing_field_error(reader, tag->close_offset, "type"));
  return find(*tag->value, tag->value_offset);
}

// Reads the object of a tagged variant: `type` is skipped (it was read by read_tag), so are the
// keys of the select form, which are noted in `select_keys` (bit i for kSelectKeys[i]); every
// other field goes to `read_field` with its index among `fields`.
Result<void> read_tagged_fields(Reader& reader, std::string_view name, std::span<const Field> fields,
                                json::FunctionRef<Result<void>(std::size_t)> read_field,
                                std::uint64_t* select_keys = nullptr) {
  return json::read_record(reader, tagged_shape(name, fields), [&](std::size_t field) -> Result<void> {
    if (field == 0) return reader.skip_value();
    for (std::size_t key = 0; key < kSelectKeys.size(); ++key) {
      if (fields[field].name != kSelectKeys[key]) continue;
      if (select_keys) *select_keys |= std::uint64_t{1} << key;
      return reader.skip_value();
    }
    return read_field(field);
  });
}

// The recursive readers below read into a node the caller holds, so that no frame on the way
// down keeps a node of its own: a tree may nest a few hundred objects deep, on a small stack.
Result<void> read_pattern(Reader& reader, Nesting& nesting, fluent::Pattern& pattern);
Result<void> read_expression(Reader& reader, Nesting& nesting, fluent::Expression& expression);
Result<void> read_inline(Reader& reader, Nesting& nesting, fluent::InlineExpression& expression,
                         std::uint64_t* select_keys = nullptr);

// Stores what `read(reader)` gives in `target`, in a frame that is gone before the caller goes on.
template <class Read, class Target>
[[gnu::noinline]] Result<void> read_into(Reader& reader, Read read, Target& target) {
  return json::store(read(reader), target);
}

// Makes `holder` hold a new node of the kind `Node`, out of line: the temporaries that make it take
// no room in the frames of the readers that go on down into it.
template <class Node, class Holder>
[[gnu::noinline]] Node& emplace_node(Holder& holder) {
  if constexpr (std::is_same_v<Node, fluent::Placeable>) {
    return holder.template emplace<Node>(fluent::Expression{});
  } else if constexpr (std::is_same_v<Node, fluent::FunctionReference>) {
    return holder.template emplace<Node>(fluent::Identifier{}, fluent::CallArguments{});
  } else {
    static_assert(std::is_same_v<Node, fluent::CallArguments>);
    return *holder.emplace(fluent::CallArguments{});
  }
}

// Reads a JSON array into `out`, each element by `read_one(reader, element)` into a new element.
template <class T, class ReadOne>
Result<void> read_node_list(Reader& reader, std::vector<T>& out, ReadOne read_one) {
  return json::read_sequence(reader, [&]() { return read_one(reader, out.emplace_back()); });
}

[[gnu::cold, gnu::noinline]] Result<void> nesting_refusal(Reader& reader) {
  return std::unexpected(reader.error_here("placeables, select expressions and call arguments are nested more than " +
                                           std::to_string(fluent::kMaxNesting) + " deep"));
}

// An object whose one field besides `type` is a slice checked by `is_valid`.
template <class Check>
Result<fluent::SourceSlice> read_tagged_slice(Reader& reader, std::string_view name, std::span<const Field> fields,
                                              Check is_valid, std::uint64_t* select_keys = nullptr) {
  fluent::SourceSlice slice;
  auto read = read_tagged_fields(
      reader, name, fields, [&](std::size_t) { return json::store(read_checked_slice(reader, is_valid), slice); },
      select_keys);
  if (!read) return std::unexpected(std::move(read.error()));
  return slice;
}

Result<void> read_tagged_placeable(Reader& reader, Nesting& nesting, fluent::Placeable& placeable,
                                   std::uint64_t* select_keys = nullptr) {
  const NestingLevel level(nesting);
  if (level.too_deep()) return nesting_refusal(reader);
  return read_tagged_fields(
      reader, "Placeable", kPlaceableFields,
      [&](std::size_t) { return read_expression(reader, nesting, *placeable.expression); }, select_keys);
}

Result<void> read_named_argument(Reader& reader, Nesting& nesting, fluent::NamedArgument& named) {
  return json::read_record(reader, kNamedArgumentShape, [&](std::size_t part) -> Result<void> {
    if (part == 0) return read_into(reader, read_identifier, named.name);
    return read_inline(reader, nesting, named.value);
  });
}

Result<void> read_call_arguments(Reader& reader, Nesting& nesting, fluent::CallArguments& arguments) {
  const NestingLevel level(nesting);
  if (level.too_deep()) return nesting_refusal(reader);
  return json::read_record(reader, kCallArgumentsShape, [&](std::size_t field) -> Result<void> {
    if (field == 0) {
      return read_node_list(reader, arguments.positional,
                            [&](Reader& r, fluent::InlineExpression& value) { return read_inline(r, nesting, value); });
    }
    return read_node_list(reader, arguments.named, [&](Reader& r, fluent::NamedArgument& named) {
      return read_named_argument(r, nesting, named);
    });
  });
}

// The kinds of inline expression that nest, each in a frame of its own that only lives while its
// object is read.
[[gnu::noinline]] Result<void> read_function_reference(Reader& reader, Nesting& nesting,
                                                       fluent::InlineExpression& expression,
                                                       std::uint64_t* select_keys) {
  auto& function = emplace_node<fluent::FunctionReference>(expression);
  return read_tagged_fields(reader, kInlineTypes[2], kFunctionFields, [&](std::size_t field) -> Result<void> {
    if (field == 1) return read_into(reader, read_identifier, function.id);
    return read_call_arguments(reader, nesting, *function.arguments);
  }, select_keys);
}

[[gnu::noinline]] Result<void> read_term_reference(Reader& reader, Nesting& nesting,
                                                   fluent::InlineExpression& expression, std::uint64_t* select_keys) {
  auto& reference = expression.emplace<fluent::TermReference>();
  return read_tagged_fields(reader, kInlineTypes[4], kTermReferenceFields, [&](std::size_t field) -> Result<void> {
    if (field == 1) return read_into(reader, read_identifier, reference.id);
    if (field == 2) return read_nullable(reader, reference.attribute, read_identifier);
    auto null = take_null(reader);
    if (!null) return std::unexpected(std::move(null.error()));
    if (*null) {
      reference.arguments.reset();
      return {};
    }
    return read_call_arguments(reader, nesting, emplace_node<fluent::CallArguments>(reference.arguments));
  }, select_keys);
}

[[gnu::noinline]] Result<void> read_leaf_inline(Reader& reader, std::size_t tag, fluent::InlineExpression& expression,
                                                std::uint64_t* select_keys) {
  const std::string_view name = kInlineTypes[tag];
  switch (tag) {
    case 0:
      return json::store(read_tagged_slice(reader, name, kLiteralFields, is_fluent_string_literal_text, select_keys),
                         expression.emplace<fluent::StringLiteral>().value);
    case 1:
      return json::store(read_tagged_slice(reader, name, kLiteralFields, is_fluent_number, select_keys),
                         expression.emplace<fluent::NumberLiteral>().value);
    case 3: {
      auto& reference = expression.emplace<fluent::MessageReference>();
      return read_tagged_fields(reader, name, kMessageReferenceFields, [&](std::size_t field) -> Result<void> {
        if (field == 1) return read_into(reader, read_identifier, reference.id);
        return read_nullable(reader, reference.attribute, read_identifier);
      }, select_keys);
    }
    default: {
      auto& reference = expression.emplace<fluent::VariableReference>();
      return read_tagged_fields(
          reader, name, kVariableFields,
          [&](std::size_t) { return read_into(reader, read_identifier, reference.id); }, select_keys);
    }
  }
}

Result<void> read_inline(Reader& reader, Nesting& nesting, fluent::InlineExpression& expression,
                         std::uint64_t* select_keys) {
  auto tag = read_tag(reader, "internally tagged enum InlineExpression", kInlineTypes);
  if (!tag) return std::unexpected(std::move(tag.error()));
  switch (*tag) {
    case 2: return read_function_reference(reader, nesting, expression, select_keys);
    case 4: return read_term_reference(reader, nesting, expression, select_keys);
    case 6:
      return read_tagged_placeable(reader, nesting, emplace_node<fluent::Placeable>(expression), select_keys);
    default: return read_leaf_inline(reader, *tag, expression, select_keys);
  }
}

[[gnu::noinline]] Result<fluent::VariantKey> read_variant_key(Reader& reader) {
  auto tag = read_tag(reader, "internally tagged enum VariantKey", kVariantKeyTypes);
  if (!tag) return std::unexpected(std::move(tag.error()));
  if (*tag == 0) {
    auto name = read_tagged_slice(reader, kVariantKeyTypes[0], kTaggedNameFields, is_fluent_identifier);
    if (!name) return std::unexpected(std::move(name.error()));
    return fluent::Identifier{std::move(*name)};
  }
  auto value = read_tagged_slice(reader, kVariantKeyTypes[1], kTaggedValueFields, is_fluent_number);
  if (!value) return std::unexpected(std::move(value.error()));
  return fluent::NumberLiteral{std::move(*value)};
}

Result<void> read_variant(Reader& reader, Nesting& nesting, fluent::Variant& variant) {
  return json::read_record(reader, kVariantShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return read_into(reader, read_variant_key, variant.key);
      case 1: return read_pattern(reader, nesting, variant.value);
      default: return json::store(json::read_json_bool(reader), variant.is_default);
    }
  });
}

// Whether the next member of the object at the reader's position is `key`; the reader stays.
bool first_key_is(Reader& reader, std::string_view key) {
  const Reader::Checkpoint back = reader.save();
  bool found = false;
  if (auto kind = reader.peek_kind(); kind && *kind == json::Kind::object && reader.begin_object()) {
    auto first = reader.next_key();
    found = first && *first && **first == key;
  }
  reader.restore(back);
  return found;
}

// A select expression when the object has both `selector` and `variants`, else an inline one.
// The writer puts an inline expression's `type` first: such an object is read as inline at once,
// noting the select keys on the way, and read again only when it turns out to have both.
Result<void> read_expression(Reader& reader, Nesting& nesting, fluent::Expression& expression) {
  const Reader::Checkpoint back = reader.save();
  if (first_key_is(reader, "type")) {
    std::uint64_t select_keys = 0;
    auto read = read_inline(reader, nesting, expression.emplace<fluent::InlineExpression>(), &select_keys);
    if (read && select_keys != kBothSelectKeys) return read;
    reader.restore(back);
    if (!read) {
      auto keys = json::peek_member_keys(reader, kSelectKeys, "an expression");
      if (!keys) return std::unexpected(std::move(keys.error()));
      if (*keys != kBothSelectKeys) return read;
    }
  } else {
    auto keys = json::peek_member_keys(reader, kSelectKeys, "an expression");
    if (!keys) return std::unexpected(std::move(keys.error()));
    if (*keys != kBothSelectKeys) return read_inline(reader, nesting, expression.emplace<fluent::InlineExpression>());
  }
  // The selector stands at the level of the placeable that holds the select, as the parser reads
  // it before it knows a select follows; only the variants are a level deeper.
  auto& select = expression.emplace<fluent::SelectExpression>();
  return json::read_record(reader, kSelectShape, [&](std::size_t field) -> Result<void> {
    if (field == 0) return read_inline(reader, nesting, select.selector);
    const NestingLevel level(nesting);
    if (level.too_deep()) return nesting_refusal(reader);
    return read_node_list(reader, select.variants,
                          [&](Reader& r, fluent::Variant& variant) { return read_variant(r, nesting, variant); });
  });
}

// A text element, checked against the line it goes on.
[[gnu::noinline]] Result<void> read_text_element(Reader& reader, bool& at_line_start, fluent::PatternElement& element) {
  const auto on_its_line = [&](std::string_view value) { return is_fluent_text_element(value, at_line_start); };
  return json::store(read_tagged_slice(reader, kPatternElementTypes[0], kTaggedValueFields, on_its_line),
                     element.emplace<fluent::TextElement>().value);
}

Result<void> read_pattern_element(Reader& reader, Nesting& nesting, bool& at_line_start,
                                  fluent::PatternElement& element) {
  auto tag = read_tag(reader, "internally tagged enum PatternElement", kPatternElementTypes);
  if (!tag) return std::unexpected(std::move(tag.error()));
  if (*tag == 0) return read_text_element(reader, at_line_start, element);
  at_line_start = false;
  return read_tagged_placeable(reader, nesting, emplace_node<fluent::Placeable>(element));
}

Result<void> read_pattern(Reader& reader, Nesting& nesting, fluent::Pattern& pattern) {
  bool at_line_start = false;
  return json::read_record(reader, kPatternShape, [&](std::size_t) {
    return read_node_list(reader, pattern.elements, [&](Reader& r, fluent::PatternElement& element) {
      return read_pattern_element(r, nesting, at_line_start, element);
    });
  });
}

Result<fluent::Attribute> read_attribute(Reader& reader, Nesting& nesting) {
  fluent::Attribute attribute;
  auto read = json::read_record(reader, kAttributeShape, [&](std::size_t field) -> Result<void> {
    if (field == 0) return read_into(reader, read_identifier, attribute.id);
    return read_pattern(reader, nesting, attribute.value);
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return attribute;
}

// `content` is a list of slices, or a single slice for a one-line comment: a slice array begins
// with its text, a list with a slice (or is empty).
Result<fluent::Comment> read_comment(Reader& reader) {
  fluent::Comment comment;
  auto read = json::read_record(reader, kCommentShape, [&](std::size_t) -> Result<void> {
    const Reader::Checkpoint back = reader.save();
    auto kind = reader.peek_kind();
    if (!kind) return std::unexpected(std::move(kind.error()));
    bool single = false;
    if (*kind == json::Kind::array) {
      if (auto open = reader.begin_array(); !open) return open;
      auto more = reader.next_element();
      if (!more) return std::unexpected(std::move(more.error()));
      if (*more) {
        auto first = reader.peek_kind();
        if (!first) return std::unexpected(std::move(first.error()));
        single = *first == json::Kind::string;
      }
      reader.restore(back);
    }
    if (!single) return read_json_list(reader, comment.content, read_source_slice);
    auto line = read_source_slice(reader);
    if (!line) return std::unexpected(std::move(line.error()));
    comment.content.push_back(std::move(*line));
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return comment;
}

// The fields Message and Term share: id, attributes and comment; `read_value` reads the value,
// its patterns counting their nesting in `nesting`.
template <class Node, class ReadValue>
Result<Node> read_entry(Reader& reader, const RecordShape& shape, Nesting& nesting, ReadValue read_value) {
  Node node{};
  auto read = json::read_record(reader, shape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return read_into(reader, read_identifier, node.id);
      case 1: return read_value(node);
      case 2: return read_json_list(reader, node.attributes, [&](Reader& r) { return read_attribute(r, nesting); });
      default: return read_nullable(reader, node.comment, read_comment);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return node;
}

}  // namespace

Result<fluent::SourceSlice> read_source_slice(Reader& reader) {
  auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  const std::size_t at = reader.offset();
  if (*kind != json::Kind::array) return std::unexpected(reader.invalid_type(kSliceExpectation));
  if (auto open = reader.begin_array(); !open) return std::unexpected(std::move(open.error()));
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;
  for (std::size_t element = 0; element < 3; ++element) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) {
      return std::unexpected(json::invalid_length_error(reader, reader.offset() - 1, element, kSliceExpectation));
    }
    auto value = element == 0 ? json::store(json::read_json_string(reader), text)
                 : element == 1 ? json::store(json::read_json_usize(reader), start)
                                : json::store(json::read_json_usize(reader), end);
    if (!value) return std::unexpected(std::move(value.error()));
  }
  auto more = reader.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  if (*more) return std::unexpected(reader.error_here("trailing characters"));
  auto slice = fluent::SourceSlice::from_text(std::move(text), start, end);
  if (!slice) return std::unexpected(reader.error_at(at, std::string(kRangeError)));
  return std::move(*slice);
}

Result<fluent::Message> read_message_json(Reader& reader) {
  Nesting nesting;
  return read_entry<fluent::Message>(reader, kMessageShape, nesting, [&](fluent::Message& message) -> Result<void> {
    auto null = take_null(reader);
    if (!null) return std::unexpected(std::move(null.error()));
    if (*null) {
      message.value.reset();
      return {};
    }
    return read_pattern(reader, nesting, message.value.emplace());
  });
}

Result<fluent::Term> read_term_json(Reader& reader) {
  Nesting nesting;
  return read_entry<fluent::Term>(reader, kTermShape, nesting, [&](fluent::Term& term) {
    return read_pattern(reader, nesting, term.value);
  });
}

}  // namespace catalog_records
