#include <array>
#include <optional>
#include <span>
#include <utility>

#include "catalog_records/fluent_tree_json.h"
#include "catalog_records/json_lists.h"
#include "catalog_records/source_text_checks.h"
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

// A value that may be null or left out, meaning absent.
template <class T, class Read>
Result<void> read_nullable(Reader& reader, std::optional<T>& out, Read read) {
  auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(std::move(kind.error()));
  if (*kind == json::Kind::null) {
    out.reset();
    return json::read_json_null(reader);
  }
  auto value = read(reader);
  if (!value) return std::unexpected(std::move(value.error()));
  out.emplace(std::move(*value));
  return {};
}

// Which variant of `types` the object at the reader's position names with its `type` member,
// which may stand anywhere; the writer puts it first, so that case looks no further.
Result<std::size_t> read_tag(Reader& reader, std::string_view expected, std::span<const std::string_view> types) {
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

Result<fluent::Pattern> read_pattern(Reader& reader);
Result<fluent::Expression> read_expression(Reader& reader);
Result<fluent::InlineExpression> read_inline(Reader& reader, std::uint64_t* select_keys = nullptr);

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

Result<fluent::Placeable> read_tagged_placeable(Reader& reader, std::uint64_t* select_keys = nullptr) {
  std::optional<fluent::Expression> expression;
  auto read = read_tagged_fields(
      reader, "Placeable", kPlaceableFields,
      [&](std::size_t) { return json::store(read_expression(reader), expression); }, select_keys);
  if (!read) return std::unexpected(std::move(read.error()));
  return fluent::Placeable{std::move(*expression)};
}

Result<fluent::CallArguments> read_call_arguments(Reader& reader) {
  fluent::CallArguments arguments;
  auto read = json::read_record(reader, kCallArgumentsShape, [&](std::size_t field) -> Result<void> {
    if (field == 0) return read_json_list(reader, arguments.positional, [](Reader& r) { return read_inline(r); });
    return read_json_list(reader, arguments.named, [](Reader& r) -> Result<fluent::NamedArgument> {
      fluent::NamedArgument named{{}, fluent::StringLiteral{}};
      auto item = json::read_record(r, kNamedArgumentShape, [&](std::size_t part) -> Result<void> {
        if (part == 0) return json::store(read_identifier(r), named.name);
        return json::store(read_inline(r), named.value);
      });
      if (!item) return std::unexpected(std::move(item.error()));
      return named;
    });
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return arguments;
}

Result<fluent::InlineExpression> read_inline(Reader& reader, std::uint64_t* select_keys) {
  auto tag = read_tag(reader, "internally tagged enum InlineExpression", kInlineTypes);
  if (!tag) return std::unexpected(std::move(tag.error()));
  const std::string_view name = kInlineTypes[*tag];
  switch (*tag) {
    case 0: {
      auto value = read_tagged_slice(reader, name, kLiteralFields, is_fluent_string_literal_text, select_keys);
      if (!value) return std::unexpected(std::move(value.error()));
      return fluent::StringLiteral{std::move(*value)};
    }
    case 1: {
      auto value = read_tagged_slice(reader, name, kLiteralFields, is_fluent_number, select_keys);
      if (!value) return std::unexpected(std::move(value.error()));
      return fluent::NumberLiteral{std::move(*value)};
    }
    case 2: {
      fluent::Identifier id;
      std::optional<fluent::CallArguments> arguments;
      auto read = read_tagged_fields(reader, name, kFunctionFields, [&](std::size_t field) -> Result<void> {
        if (field == 1) return json::store(read_identifier(reader), id);
        return json::store(read_call_arguments(reader), arguments);
      }, select_keys);
      if (!read) return std::unexpected(std::move(read.error()));
      return fluent::FunctionReference{std::move(id), std::move(*arguments)};
    }
    case 3: {
      fluent::MessageReference reference;
      auto read = read_tagged_fields(reader, name, kMessageReferenceFields, [&](std::size_t field) -> Result<void> {
        if (field == 1) return json::store(read_identifier(reader), reference.id);
        return read_nullable(reader, reference.attribute, read_identifier);
      }, select_keys);
      if (!read) return std::unexpected(std::move(read.error()));
      return reference;
    }
    case 4: {
      fluent::TermReference reference;
      auto read = read_tagged_fields(reader, name, kTermReferenceFields, [&](std::size_t field) -> Result<void> {
        if (field == 1) return json::store(read_identifier(reader), reference.id);
        if (field == 2) return read_nullable(reader, reference.attribute, read_identifier);
        std::optional<fluent::CallArguments> arguments;
        if (auto r = read_nullable(reader, arguments, read_call_arguments); !r) return r;
        if (arguments) reference.arguments.emplace(std::move(*arguments));
        return {};
      }, select_keys);
      if (!read) return std::unexpected(std::move(read.error()));
      return reference;
    }
    case 5: {
      fluent::VariableReference reference;
      auto read = read_tagged_fields(
          reader, name, kVariableFields,
          [&](std::size_t) { return json::store(read_identifier(reader), reference.id); }, select_keys);
      if (!read) return std::unexpected(std::move(read.error()));
      return reference;
    }
    default: {
      auto placeable = read_tagged_placeable(reader, select_keys);
      if (!placeable) return std::unexpected(std::move(placeable.error()));
      return std::move(*placeable);
    }
  }
}

Result<fluent::VariantKey> read_variant_key(Reader& reader) {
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

Result<fluent::Variant> read_variant(Reader& reader) {
  std::optional<fluent::VariantKey> key;
  fluent::Pattern value;
  bool is_default = false;
  auto read = json::read_record(reader, kVariantShape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(read_variant_key(reader), key);
      case 1: return json::store(read_pattern(reader), value);
      default: return json::store(json::read_json_bool(reader), is_default);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return fluent::Variant{std::move(*key), std::move(value), is_default};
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
Result<fluent::Expression> read_expression(Reader& reader) {
  const Reader::Checkpoint back = reader.save();
  if (first_key_is(reader, "type")) {
    std::uint64_t select_keys = 0;
    auto expression = read_inline(reader, &select_keys);
    if (expression && select_keys != kBothSelectKeys) return fluent::Expression(std::move(*expression));
    reader.restore(back);
    if (!expression) {
      auto keys = json::peek_member_keys(reader, kSelectKeys, "an expression");
      if (!keys) return std::unexpected(std::move(keys.error()));
      if (*keys != kBothSelectKeys) return std::unexpected(std::move(expression.error()));
    }
  } else {
    auto keys = json::peek_member_keys(reader, kSelectKeys, "an expression");
    if (!keys) return std::unexpected(std::move(keys.error()));
    if (*keys != kBothSelectKeys) {
      auto expression = read_inline(reader);
      if (!expression) return std::unexpected(std::move(expression.error()));
      return fluent::Expression(std::move(*expression));
    }
  }
  std::optional<fluent::InlineExpression> selector;
  std::vector<fluent::Variant> variants;
  auto read = json::read_record(reader, kSelectShape, [&](std::size_t field) -> Result<void> {
    if (field == 0) return json::store(read_inline(reader), selector);
    return read_json_list(reader, variants, read_variant);
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return fluent::Expression(fluent::SelectExpression{std::move(*selector), std::move(variants)});
}

Result<fluent::Pattern> read_pattern(Reader& reader) {
  fluent::Pattern pattern;
  bool at_line_start = false;
  const auto read_element = [&](Reader& r) -> Result<fluent::PatternElement> {
    auto tag = read_tag(r, "internally tagged enum PatternElement", kPatternElementTypes);
    if (!tag) return std::unexpected(std::move(tag.error()));
    if (*tag == 1) {
      at_line_start = false;
      auto placeable = read_tagged_placeable(r);
      if (!placeable) return std::unexpected(std::move(placeable.error()));
      return std::move(*placeable);
    }
    auto text = read_tagged_slice(r, kPatternElementTypes[0], kTaggedValueFields, [&](std::string_view value) {
      return is_fluent_text_element(value, at_line_start);
    });
    if (!text) return std::unexpected(std::move(text.error()));
    return fluent::TextElement{std::move(*text)};
  };
  auto read = json::read_record(reader, kPatternShape,
                                [&](std::size_t) { return read_json_list(reader, pattern.elements, read_element); });
  if (!read) return std::unexpected(std::move(read.error()));
  return pattern;
}

Result<fluent::Attribute> read_attribute(Reader& reader) {
  fluent::Attribute attribute;
  auto read = json::read_record(reader, kAttributeShape, [&](std::size_t field) -> Result<void> {
    if (field == 0) return json::store(read_identifier(reader), attribute.id);
    return json::store(read_pattern(reader), attribute.value);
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

// The fields Message and Term share: id, attributes and comment; `read_value` reads the value.
template <class Node, class ReadValue>
Result<Node> read_entry(Reader& reader, const RecordShape& shape, ReadValue read_value) {
  Node node{};
  auto read = json::read_record(reader, shape, [&](std::size_t field) -> Result<void> {
    switch (field) {
      case 0: return json::store(read_identifier(reader), node.id);
      case 1: return read_value(node);
      case 2: return read_json_list(reader, node.attributes, read_attribute);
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
  return read_entry<fluent::Message>(reader, kMessageShape, [&](fluent::Message& message) {
    return read_nullable(reader, message.value, read_pattern);
  });
}

Result<fluent::Term> read_term_json(Reader& reader) {
  return read_entry<fluent::Term>(reader, kTermShape,
                                  [&](fluent::Term& term) { return json::store(read_pattern(reader), term.value); });
}

}  // namespace catalog_records
