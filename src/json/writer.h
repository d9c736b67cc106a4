#pragma once
// The canonical JSON writer: compact text appended to a growing buffer, so that equal values
// always give equal bytes (revisions are digests of these texts).
//
//   std::string out;
//   json::ObjectWriter object(out);
//   json::write_string(object.member("kind"), "and");
//   json::write_integer(object.member("start"), 7);
//   object.close();  // {"kind":"and","start":7}
#include <array>
#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace json {

// A JSON string: only the quotation mark, the backslash and the characters below U+0020 are
// escaped (U+0008, U+0009, U+000A, U+000C, U+000D as \b \t \n \f \r, the others as \u00xx in
// lower case); everything else, "/" and U+007F included, is copied as its UTF-8 bytes.
void write_string(std::string& out, std::string_view text);
// The escape of `text` without the quotation marks: a long string may be written as `"`, the
// escape of each of its parts in turn, and `"`, which gives the bytes write_string gives.
void write_string_part(std::string& out, std::string_view text);
// Plain decimal integers: a minus sign when negative, no plus sign, no leading zeros.
template <std::integral Integer>
  requires(!std::same_as<Integer, bool>)
void write_integer(std::string& out, Integer value) {
  std::array<char, 24> buffer;
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  out.append(buffer.data(), written.ptr);
}
void write_bool(std::string& out, bool value);
void write_null(std::string& out);

// An object being written: "{" when made, "}" by close(); member() writes the separating comma
// unless the member is the first, the key and the colon, and returns the buffer for the value.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_.push_back('{'); }
  std::string& member(std::string_view key);
  void close() { out_.push_back('}'); }

 private:
  std::string& out_;
  bool first_ = true;
};

// An array being written: "[" when made, "]" by close(); element() writes the separating comma
// unless the element is the first, and returns the buffer for the value.
class ArrayWriter {
 public:
  explicit ArrayWriter(std::string& out) : out_(out) { out_.push_back('['); }
  std::string& element();
  void close() { out_.push_back(']'); }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace json
