#pragma once
// A strict JSON pull reader over text held in memory. It reads one token at a time; the record
// helpers of json/records.h build typed readers on it.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace json {

// A failure to read or write JSON: the description, and where reading stopped.
struct Error {
  std::string message;
  std::uint64_t line = 0;    // 1-based; 0 when the error has no position (the writer's)
  std::uint64_t column = 0;  // 1-based, in characters from the start of the line
  // No verdict on the text: the reader found too little of the calling thread's stack left to
  // open one more array or object (kTooDeepForStack), and the same text may read on a larger
  // stack. The depth limit's refusal is a verdict, the same on every thread.
  bool for_stack = false;
  // The description, then " at line L column C" when the error has a line.
  std::string text() const;
  friend bool operator==(const Error&, const Error&) = default;
};

template <class T>
using Result = std::expected<T, Error>;

// Stores a value that was read into `target`, or passes the error on, so that a field reader is
// one line: `return json::store(json::read_json_i32(reader), profile.two_digit_year_start);`
template <class Value, class Target>
Result<void> store(Result<Value> read, Target& target) {
  if (!read) return std::unexpected(std::move(read.error()));
  target = std::move(*read);
  return {};
}

// Keeps only whether reading succeeded.
template <class Value>
Result<void> discard(Result<Value> read) {
  if (!read) return std::unexpected(std::move(read.error()));
  return {};
}

enum class Kind : std::uint8_t { null, boolean, number, string, array, object };

// A number token. Integers without fraction or exponent that fit 64 bits keep their exact value;
// every other number is read as a double, as the type errors describe it.
struct Number {
  enum class Form : std::uint8_t { non_negative, negative, floating } form;
  std::uint64_t magnitude = 0;  // non_negative: the value; negative: its absolute value
  double value = 0;             // floating
  // How a type error names it: "integer `-3`" or "floating point `1950.0`".
  std::string describe() const;
};

class Reader {
 public:
  // Arrays and objects nest at most this deep unless a reader is given its own limit, the
  // top-level value counting as the first.
  static constexpr int default_max_depth = 127;

  // Borrows `text` (UTF-8), which must outlive the reader.
  explicit Reader(std::string_view text, int max_depth = default_max_depth) : text_(text), max_depth_(max_depth) {}

  // Skips white space and tells what the next value is; at the end of the text, or at a byte that
  // begins no value, the syntax error.
  Result<Kind> peek_kind();

  // Objects. begin_object() takes the "{" (the caller has peeked an object); next_key() gives
  // the key of the next member with its ":" taken, or nothing once the closing "}" is taken. The
  // key view lasts until the next read.
  Result<void> begin_object();
  Result<std::optional<std::string_view>> next_key();

  // Arrays: begin_array() takes the "["; next_element() tells whether an element follows, and
  // takes the closing "]" when none does.
  Result<void> begin_array();
  Result<bool> next_element();

  // Scalars; each expects the kind it names (peeked by the caller, or reported as a type error
  // naming `expected`, as in invalid_type).
  Result<std::string> read_string(std::string_view expected = "a string");
  Result<std::string_view> read_string_view(std::string_view expected = "a string");  // lasts until the next read
  Result<Number> read_number(std::string_view expected);
  Result<bool> read_bool(std::string_view expected = "a boolean");
  Result<void> read_null(std::string_view expected = "null");

  // Skips one whole value, nested or not, checking its syntax and nesting depth.
  Result<void> skip_value();

  // After the top-level value: only white space may follow.
  Result<void> finish();

  // The type error for the value at the reader's position, "invalid type: {found}, expected
  // {expected}", where found describes the value ("string \"x\"", "integer `1`", "map", ...);
  // the value's own syntax error when it is malformed. Consumes the value.
  Error invalid_type(std::string_view expected);

  // An error positioned at a byte offset of the text, or at the next token.
  Error error_at(std::size_t offset, std::string message) const;
  Error error_here(std::string message);

  // Where the key that next_key() gave last starts (its opening quote).
  std::size_t key_offset() const { return key_offset_; }

  // Byte offset of the next unread byte (after peek_kind(): the start of the next value).
  std::size_t offset() const { return offset_; }
  std::string_view text() const { return text_; }

  // A saved reading position, for looking ahead into a value and coming back.
  struct Checkpoint {
    std::size_t offset;
    int depth;
    bool after_open;
  };
  Checkpoint save() const { return {offset_, depth_, after_open_}; }
  void restore(const Checkpoint& checkpoint);

 private:
  Result<void> open();
  Result<bool> before_item(char close, std::string_view end_of_input, std::string_view expected);
  Result<std::string_view> scan_string();
  Result<void> read_escape(std::string& out);
  Result<Number> scan_number();
  Result<void> expect_literal(std::string_view literal);
  void skip_white_space();
  Error end_of_input_error() const;

  std::string_view text_;
  int max_depth_;
  std::size_t offset_ = 0;
  int depth_ = 0;
  // The last token taken opened an array or object, so no comma comes before the next item.
  bool after_open_ = false;
  std::size_t key_offset_ = 0;
  std::string scratch_;  // decoded strings that held escapes
};

}  // namespace json
