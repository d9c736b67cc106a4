/*
 * Turns the tokens of a Reader into records, maps, sequences, enum indexes and scalars. Control
 * alternates: a container function has the Reader take the brackets and keys, then calls the
 * caller's callback, which must consume exactly one value before it returns. The Reader's position
 * is the state they all share; a failure is handed straight up and the position is not put back,
 * so an error ends the read. The two lookahead functions walk a whole object and, on success,
 * restore the position so that a typed read of the same object can follow.
 */
#include "json/records.h"

#include <cassert>
#include <limits>

namespace json {
namespace {

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
template <class Names, class Name>
std::string one_of(const Names& names, Name name_of) {
  // An empty list gives an empty string; both callers word that case themselves before they get
  // here.
  std::string out;
  if (names.size() > 2) out = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += names.size() == 2 ? " or " : ", ";
    out += '`';
    out += name_of(names[i]);
    out += '`';
  }
  return out;
}

// An integer of the range [minimum, maximum], named `type` in errors.
Result<std::uint64_t> read_integer_magnitude(Reader& reader, std::string_view type, bool& negative,
                                             std::uint64_t negative_limit, std::uint64_t maximum) {
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  // Taken after the peek, which has skipped white space, and before the number is consumed, so a
  // refusal points at the number's first character and not past its end.
  const std::size_t start = reader.offset();
  auto number = reader.read_number(type);
  if (!number) return std::unexpected(std::move(number.error()));
  const auto refuse = [&](std::string_view what) {
    return std::unexpected(
        reader.error_at(start, std::string(what) + number->describe() + ", expected " + std::string(type)));
  };
  // Form decides between a wrong type and a wrong value. `3.0` is floating although it is whole,
  // so it is refused as an invalid type; 300 digits' worth of integer ends up there too, as it
  // does not fit 64 bits.
  switch (number->form) {
    case Number::Form::floating:
      return refuse("invalid type: ");
    case Number::Form::negative:
      // The limit is compared with the absolute value, so the lowest value accepted is minus
      // `negative_limit`.
      if (number->magnitude > negative_limit) return refuse("invalid value: ");
      negative = true;
      return number->magnitude;
    case Number::Form::non_negative:
      if (number->magnitude > maximum) return refuse("invalid value: ");
      negative = false;
      return number->magnitude;
  }
  // Reached only if `form` holds none of the three enumerators, since each case above returns.
  return refuse("invalid type: ");
}

// With a negative limit of 0, a number below zero is refused as an invalid value, so the sign flag
// can be dropped. The cast loses nothing because the magnitude is already within the type: for
// u32, 4294967295 passes and 4294967296 is refused.
template <class Unsigned>
Result<Unsigned> read_unsigned(Reader& reader, std::string_view type) {
  bool negative = false;
  auto magnitude = read_integer_magnitude(reader, type, negative, 0, std::numeric_limits<Unsigned>::max());
  if (!magnitude) return std::unexpected(std::move(magnitude.error()));
  return static_cast<Unsigned>(*magnitude);
}

// The array form is stricter than the object form: elements are matched by position, and only an
// optional field may be missing from the end. A presence that is neither optional nor required
// must have an element here, yet may be left out of an object.
bool requires_array_element(Presence presence) { return presence != Presence::optional; }

bool may_leave_out_of_object(Presence presence) { return presence != Presence::required; }

// Records nest as deep as the documents that typed readers read, a record reader's frame at every
// level; what a record reader does between two fields is done out of line, in a frame that is
// gone before the next field's value is read.

// After the "{" or the previous field's value: the index of the next field, its key taken (unknown
// keys skipped or refused, a repeated field refused), or the number of fields once the object has
// closed with every required field given.
[[gnu::noinline]] Result<std::size_t> next_object_field(Reader& reader, const RecordShape& shape,
                                                        std::uint64_t& seen) {
  // Loops only over unknown keys that the shape lets pass; a known key, the closing brace or an
  // error leaves the loop.
  while (true) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!key->has_value()) break;
    const std::string_view name = **key;
    std::size_t field = 0;
    while (field < shape.fields.size() && shape.fields[field].name != name) ++field;
    if (field == shape.fields.size()) {
      if (shape.unknown_fields == UnknownFields::refuse) {
        return std::unexpected(unknown_field_error(reader, reader.key_offset(), name, shape.fields));
      }
      // The skipped value is still checked for syntax and depth. Unknown keys set no bit in
      // `seen`, so a repeated one is not refused. `name` must not be used after this read, which
      // ends the life of the key view.
      if (auto skipped = reader.skip_value(); !skipped) return std::unexpected(std::move(skipped.error()));
      continue;
    }
    // Bit i of `seen` stands for field i. With fields `a` and `b`, the first `b` turns the mask
    // from 0 into 2; a second `b` finds that bit set and is refused at its key.
    if (seen & (std::uint64_t{1} << field)) {
      return std::unexpected(duplicate_field_error(reader, reader.key_offset(), name));
    }
    seen |= std::uint64_t{1} << field;
    return field;
  }
  // The "}" has just been taken, so one byte back is the brace itself, where a missing field is
  // reported.
  const std::size_t close = reader.offset() - 1;
  // Goes in the order of the shape, so of several missing fields the first declared is the one
  // named.
  for (std::size_t field = 0; field < shape.fields.size(); ++field) {
    if (!(seen & (std::uint64_t{1} << field)) && !may_leave_out_of_object(shape.fields[field].presence)) {
      return std::unexpected(missing_field_error(reader, close, shape.fields[field].name));
    }
  }
  return shape.fields.size();
}

// After the "[" or the value of the field before `field`: `field` when its value follows, or the
// number of fields once the array has closed where it may.
[[gnu::noinline]] Result<std::size_t> next_array_field(Reader& reader, const RecordShape& shape, std::size_t field) {
  // Asked even when every field has been read, because this call is what takes the closing "]".
  auto more = reader.next_element();
  if (!more) return std::unexpected(std::move(more.error()));
  if (field == shape.fields.size()) {
    if (*more) return std::unexpected(reader.error_here("trailing characters"));
    return field;
  }
  if (*more) return field;
  // The array ended early, which is allowed only if all remaining fields are optional. With three
  // fields and `[1]`, `field` is 1 and fields 1 and 2 are checked; the error gives 1 as the
  // length, the number of elements read, whichever field failed the check.
  for (std::size_t rest = field; rest < shape.fields.size(); ++rest) {
    if (requires_array_element(shape.fields[rest].presence)) {
      return std::unexpected(invalid_length_error(reader, reader.offset() - 1, field, length_expectation(shape)));
    }
  }
  return shape.fields.size();
}

// Consumes the value to describe it in the error; a malformed value gives its own syntax error
// instead.
[[gnu::cold, gnu::noinline]] Result<void> not_a_record(Reader& reader, const RecordShape& shape) {
  return std::unexpected(reader.invalid_type(record_expectation(shape)));
}

// Owns the `seen` mask for one object, so a nested record read inside `read_field` starts with a
// mask of its own. The mask has to survive from one next_object_field() call to the next for
// repeats and missing fields to be noticed.
Result<void> read_record_object(Reader& reader, const RecordShape& shape,
                                FunctionRef<Result<void>(std::size_t)> read_field) {
  std::uint64_t seen = 0;
  if (auto open = reader.begin_object(); !open) return open;
  while (true) {
    auto field = next_object_field(reader, shape, seen);
    if (!field) return std::unexpected(std::move(field.error()));
    if (*field == shape.fields.size()) return {};
    if (auto value = read_field(*field); !value) return value;
  }
}

// The array form, which the writers never use, out of line.
[[gnu::noinline]] Result<void> read_record_array(Reader& reader, const RecordShape& shape,
                                                FunctionRef<Result<void>(std::size_t)> read_field) {
  if (auto open = reader.begin_array(); !open) return open;
  for (std::size_t next = 0;; ++next) {
    auto field = next_array_field(reader, shape, next);
    if (!field) return std::unexpected(std::move(field.error()));
    // Two ways to have closed: early, where the field count comes back instead of `next`, or on
    // time, where both equal the count and only the second test catches it.
    if (*field != next || next == shape.fields.size()) return {};
    if (auto value = read_field(next); !value) return value;
  }
}

}  // namespace

// Accepts a record as an object keyed by field name or as an array in field order. `read_field`
// gets the index of the field in the shape and must read that field's value.
Result<void> read_record(Reader& reader, const RecordShape& shape, FunctionRef<Result<void>(std::size_t)> read_field) {
  // One bit of a 64-bit mask stands for each field, and shifting by 64 or more would be undefined.
  assert(shape.fields.size() <= 64);
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  if (*kind == Kind::object) return read_record_object(reader, shape, read_field);
  if (*kind == Kind::array) return read_record_array(reader, shape, read_field);
  return not_a_record(reader, shape);
}

// The caller must have peeked an object. Entries arrive in text order and repeated keys are passed
// on as they come, so refusing or merging them is up to `read_entry`.
Result<void> read_map(Reader& reader, FunctionRef<Result<void>(std::string key)> read_entry) {
  if (auto open = reader.begin_object(); !open) return open;
  while (true) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!key->has_value()) return {};
    // The key is copied because its view lasts only until the next read, and `read_entry` goes on
    // to read the value.
    if (auto value = read_entry(std::string(**key)); !value) return value;
  }
}

// An empty array succeeds without a single call of `read_element`.
Result<void> read_sequence(Reader& reader, FunctionRef<Result<void>()> read_element) {
  if (auto open = reader.begin_array(); !open) return open;
  while (true) {
    auto more = reader.next_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return {};
    if (auto element = read_element(); !element) return element;
  }
}

// Gives the index in `values` of the variant, written either as a string or as an object with that
// one key and a null value. With the values `x` and `y`, both `"y"` and `{"y": null}` give 1.
Result<std::size_t> read_enum(Reader& reader, std::span<const std::string_view> values) {
  const auto find = [&](std::string_view name, std::size_t offset) -> Result<std::size_t> {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (values[i] == name) return i;
    }
    return std::unexpected(unknown_variant_error(reader, offset, name, values));
  };
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  const std::size_t start = reader.offset();
  if (*kind == Kind::string) {
    auto name = reader.read_string_view();
    if (!name) return std::unexpected(std::move(name.error()));
    return find(*name, start);
  }
  if (*kind != Kind::object) return std::unexpected(reader.error_at(start, "expected a string naming a variant"));
  if (auto open = reader.begin_object(); !open) return std::unexpected(std::move(open.error()));
  auto key = reader.next_key();
  if (!key) return std::unexpected(std::move(key.error()));
  // An empty object names no variant; its "}" has been taken, so the error steps back onto it.
  if (!key->has_value()) return std::unexpected(reader.error_at(reader.offset() - 1, "expected a string naming a variant"));
  // Looked up before the null is read, because that read ends the life of the key view.
  auto index = find(**key, reader.key_offset());
  if (!index) return index;
  if (auto value = read_json_null(reader); !value) return std::unexpected(std::move(value.error()));
  // This call also takes the closing "}", without which the reader would be left inside the
  // object. A second member is refused at its key.
  auto end = reader.next_key();
  if (!end) return std::unexpected(std::move(end.error()));
  if (end->has_value()) return std::unexpected(reader.error_at(reader.key_offset(), "expected `}`"));
  return index;
}

Result<void> read_json_null(Reader& reader) { return reader.read_null("null"); }

// The negative side reaches one further than the positive: -2147483648 has magnitude 2^31 and is
// accepted, while 2147483648 is refused.
Result<std::int32_t> read_json_i32(Reader& reader) {
  bool negative = false;
  auto magnitude =
      read_integer_magnitude(reader, "i32", negative, std::uint64_t{1} << 31, std::numeric_limits<std::int32_t>::max());
  if (!magnitude) return std::unexpected(std::move(magnitude.error()));
  // Negated in 64 bits, since 2^31 itself does not fit an int32_t, while its negation does.
  const auto value = static_cast<std::int64_t>(*magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

Result<std::uint32_t> read_json_u32(Reader& reader) { return read_unsigned<std::uint32_t>(reader, "u32"); }

Result<std::uint64_t> read_json_u64(Reader& reader) { return read_unsigned<std::uint64_t>(reader, "u64"); }

Result<std::size_t> read_json_usize(Reader& reader) { return read_unsigned<std::size_t>(reader, "usize"); }

Result<bool> read_json_bool(Reader& reader) { return reader.read_bool("a boolean"); }

Result<std::string> read_json_string(Reader& reader) { return reader.read_string("a string"); }

Result<std::string> read_json_non_empty_string(Reader& reader, std::string_view field) {
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  const std::size_t start = reader.offset();
  auto text = reader.read_string("a string");
  // Only a successful read of an empty string is refused here; a failed read falls through and is
  // returned with its own error.
  if (text && text->empty()) {
    return std::unexpected(
        reader.error_at(start, "invalid value: string \"\", expected a non-empty `" + std::string(field) + '`'));
  }
  return text;
}

// All or nothing: if one element fails, the strings gathered so far are dropped and only the error
// is returned.
Result<std::vector<std::string>> read_json_string_list(Reader& reader) {
  std::vector<std::string> strings;
  auto read = read_sequence(reader, [&]() -> Result<void> {
    auto text = reader.read_string("a string");
    if (!text) return std::unexpected(std::move(text.error()));
    strings.push_back(std::move(*text));
    return {};
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return strings;
}

// Finds the string member `key` of the object ahead without consuming the object. If the key is
// absent, `value` stays unset and the call still succeeds, with the closing offset for the caller
// to report at. On failure the reader is not put back.
Result<MemberLookahead> peek_member_string(Reader& reader, std::string_view key, std::string_view expected) {
  const Reader::Checkpoint back = reader.save();
  MemberLookahead found;
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::object) return std::unexpected(reader.invalid_type(expected));
  auto walk = read_map(reader, [&](std::string name) -> Result<void> {
    // The first match wins; a later member with the same key is skipped like any other, whatever
    // its type.
    if (name != key || found.value) return reader.skip_value();
    if (auto value = reader.peek_kind(); !value) return std::unexpected(std::move(value.error()));
    // The peek has moved past white space, so this is where the value itself starts.
    found.value_offset = reader.offset();
    return store(reader.read_string("a string"), found.value);
  });
  if (!walk) return std::unexpected(std::move(walk.error()));
  found.close_offset = reader.offset() - 1;
  // Done only after the walk has reached the closing brace, so the whole object has been checked
  // for syntax by now.
  reader.restore(back);
  return found;
}

// Tells which of `keys` the object ahead has, leaving the reader where it was on success. Bit i
// stands for `keys[i]`: for the keys `a`, `b`, `c` and the object `{"c": 1, "a": 2}` the result is
// 4 + 1 = 5. Repeated members set the same bit again and change nothing.
Result<std::uint64_t> peek_member_keys(Reader& reader, std::span<const std::string_view> keys,
                                       std::string_view expected) {
  assert(keys.size() <= 64);
  const Reader::Checkpoint back = reader.save();
  std::uint64_t present = 0;
  const auto kind = reader.peek_kind();
  if (!kind) return std::unexpected(kind.error());
  if (*kind != Kind::object) return std::unexpected(reader.invalid_type(expected));
  auto walk = read_map(reader, [&](std::string name) -> Result<void> {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == name) present |= std::uint64_t{1} << i;
    }
    return reader.skip_value();
  });
  if (!walk) return std::unexpected(std::move(walk.error()));
  reader.restore(back);
  return present;
}

Error missing_field_error(const Reader& reader, std::size_t offset, std::string_view field) {
  return reader.error_at(offset, "missing field `" + std::string(field) + "`");
}

Error duplicate_field_error(const Reader& reader, std::size_t offset, std::string_view field) {
  return reader.error_at(offset, "duplicate field `" + std::string(field) + "`");
}

// Lists the accepted names after the refused one, as in "unknown field `c`, expected `a` or `b`".
// `key` may be a view into the reader, as nothing is read while the message is built.
Error unknown_field_error(const Reader& reader, std::size_t offset, std::string_view key, std::span<const Field> fields) {
  std::string message = "unknown field `" + std::string(key) + "`, ";
  if (fields.empty()) {
    message += "there are no fields";
  } else {
    message += "expected " + one_of(fields, [](const Field& field) { return field.name; });
  }
  return reader.error_at(offset, std::move(message));
}

Error unknown_variant_error(const Reader& reader, std::size_t offset, std::string_view name,
                            std::span<const std::string_view> values) {
  std::string message = "unknown variant `" + std::string(name) + "`, ";
  if (values.empty()) {
    message += "there are no variants";
  } else {
    message += "expected " + one_of(values, [](std::string_view value) { return value; });
  }
  return reader.error_at(offset, std::move(message));
}

Error invalid_length_error(const Reader& reader, std::size_t offset, std::size_t found, std::string_view expected) {
  return reader.error_at(offset, "invalid length " + std::to_string(found) + ", expected " + std::string(expected));
}

std::string record_expectation(const RecordShape& shape) { return "struct " + std::string(shape.name); }

// Counts all fields, optional ones included, so the length named is the full one and not the
// shortest accepted.
std::string length_expectation(const RecordShape& shape) {
  const std::size_t count = shape.fields.size();
  return record_expectation(shape) + " with " + std::to_string(count) + (count == 1 ? " element" : " elements");
}

}  // namespace json
