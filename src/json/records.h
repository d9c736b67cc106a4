#pragma once
// Typed reading on top of the pull reader: records in object or array form, maps, sequences,
// enums, integers of a given width, and the error texts every reader of records shares.
//
//   constexpr json::Field kListFields[] = {{"kind"}, {"length"}};
//   constexpr json::RecordShape kListShape{"ListProfile", kListFields};
//   ListProfile profile;
//   auto read = json::read_record(reader, kListShape, [&](std::size_t field) -> json::Result<void> {
//     auto value = json::read_enum(reader, field == 0 ? kListKinds : kListLengths);
//     ...
//   });
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/reader.h"

namespace json {

// A borrowed callable, for callbacks that only live during the call that takes them.
template <class Signature>
class FunctionRef;

template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& function)  // NOLINT: converts implicitly, like a function pointer
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(function)))),
        call_([](void* object, Args... args) -> R {
          return std::invoke(*static_cast<std::remove_reference_t<F>*>(object), std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

enum class Presence : std::uint8_t {
  required,
  optional,            // may be left out of the object form and off the end of the array form
  optional_in_object,  // may be left out of the object form; the array form must hold it
};

struct Field {
  std::string_view name;
  Presence presence = Presence::required;
};

enum class UnknownFields : bool { refuse, skip };

// A record as its readers see it: the name errors give it ("struct {name}"), its fields in
// declaration order (at most 64; the order of the array form and of error texts), and what an
// object member that is no field does.
struct RecordShape {
  std::string_view name;
  std::span<const Field> fields;
  UnknownFields unknown_fields = UnknownFields::refuse;
};

// Reads one record, from an object (members in any order; an unknown key refused with the field
// list, or skipped; a repeated field refused before its value is read; the first missing required
// field reported at the closing brace) or from an array of the field values in declaration order
// (too short for a required field: an invalid length; an element past the last field: trailing
// characters). `read_field(i)` reads the value of field i at the reader's position; fields not
// given keep what the caller put in them. Any other value is the type error "struct {name}".
Result<void> read_record(Reader& reader, const RecordShape& shape, FunctionRef<Result<void>(std::size_t)> read_field);

// Reads an object as a map: `read_entry(key)` reads the value of each member, in document order.
// A repeated key is handed over again; maps keep the later value. Anything else: "a map".
Result<void> read_map(Reader& reader, FunctionRef<Result<void>(std::string key)> read_entry);

// Reads an array: `read_element()` reads each element in order. Anything else: "a sequence".
Result<void> read_sequence(Reader& reader, FunctionRef<Result<void>()> read_element);

// Reads an enum value, given as a string naming one of `values`, or as an object whose one member
// is named so and holds null; returns the index of the value. An unknown name is refused with
// the list of values, any other JSON value as a syntax error.
Result<std::size_t> read_enum(Reader& reader, std::span<const std::string_view> values);

// The literal null, and nothing else.
Result<void> read_json_null(Reader& reader);
// Integers written without fraction or exponent, in the range of the type; a fraction or an
// exponent is a type error ("floating point `1950.0`"), an integer out of range an invalid value.
Result<std::int32_t> read_json_i32(Reader& reader);
Result<std::uint32_t> read_json_u32(Reader& reader);
Result<std::uint64_t> read_json_u64(Reader& reader);
Result<std::size_t> read_json_usize(Reader& reader);  // named "usize" in errors: a machine-word offset
Result<bool> read_json_bool(Reader& reader);
Result<std::string> read_json_string(Reader& reader);
// A string that names something and so cannot be empty: "" is the invalid value
// "invalid value: string \"\", expected a non-empty `{field}`", placed where the string starts.
Result<std::string> read_json_non_empty_string(Reader& reader, std::string_view field);
// An array of strings, in order, empty and repeated ones kept.
Result<std::vector<std::string>> read_json_string_list(Reader& reader);

// Reads a whole document with `read`; only white space may follow the value.
template <class Read>
auto read_document(std::string_view text, Read&& read, int max_depth = Reader::default_max_depth)
    -> std::invoke_result_t<Read&, Reader&> {
  Reader reader(text, max_depth);
  auto value = read(reader);
  if (!value) return value;
  if (auto end = reader.finish(); !end) return std::unexpected(std::move(end.error()));
  return value;
}

// Looking ahead into the object at the reader's position without consuming it, for node kinds
// whose tag may stand anywhere among their members, or that are told apart by their keys.
struct MemberLookahead {
  std::optional<std::string> value;  // the string value of the member, when there is one
  std::size_t value_offset = 0;      // where that value starts
  std::size_t close_offset = 0;      // where the object's closing brace stands
};
// The first member named `key`, whose value must be a string. The value at the reader's position
// must be an object (else the type error naming `expected`).
Result<MemberLookahead> peek_member_string(Reader& reader, std::string_view key, std::string_view expected);
// Which of `keys` (at most 64) occur as members: bit i for keys[i].
Result<std::uint64_t> peek_member_keys(Reader& reader, std::span<const std::string_view> keys,
                                       std::string_view expected);

// The texts every record reader uses, positioned at a byte offset of the reader's text.
Error missing_field_error(const Reader& reader, std::size_t offset, std::string_view field);
Error duplicate_field_error(const Reader& reader, std::size_t offset, std::string_view field);
Error unknown_field_error(const Reader& reader, std::size_t offset, std::string_view key, std::span<const Field> fields);
Error unknown_variant_error(const Reader& reader, std::size_t offset, std::string_view name,
                            std::span<const std::string_view> values);
// "invalid length {found}, expected {expected}".
Error invalid_length_error(const Reader& reader, std::size_t offset, std::size_t found, std::string_view expected);
// "struct {name}" and "struct {name} with {n} elements".
std::string record_expectation(const RecordShape& shape);
std::string length_expectation(const RecordShape& shape);

}  // namespace json
