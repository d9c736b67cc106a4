/*
 * Reads JSON text in pulls: the caller asks for the value it expects, and one byte offset moves
 * forward through the text. A container is opened with begin_object or begin_array, then next_key
 * or next_element is called before each item until it reports the end, with one value read or
 * skipped in between. These calls share the offset, the depth and a flag telling whether a bracket
 * has just been opened. Failures come back as errors with a line and column, and finish checks
 * that nothing but white space is left.
 */
#include "json/reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "stack_guard/stack_guard.h"
#include "unicode/debug_escape.h"
#include "unicode/line_column.h"
#include "unicode/utf8.h"

namespace json {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Bytes that end the plain run of a string: the closing quote, an escape, a control character
// (refused) and the lead of a multi-byte character (validated).
constexpr std::array<bool, 256> kStringStops = [] {
  // Indexed by the byte as unsigned, since a plain char may be negative for bytes from 0x80 up.
  std::array<bool, 256> stops{};
  for (int byte = 0; byte < 256; ++byte) stops[byte] = byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\';
  return stops;
}();

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything but a hex digit, which read_escape turns into an error.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The shortest text that reads back as `value`, laid out as type errors show floating-point
// numbers: plain up to 16 integer digits with ".0" for whole values ("1950.0"), "0.000123"
// down to five leading zeros, scientific beyond ("1e21", "1.5e-7").
std::string format_floating(double value) {
  // Zero is handled apart to keep its sign, which a comparison with 0 does not see.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  std::array<char, 64> buffer;
  // Without a precision, to_chars writes the fewest digits that read back as the same value: 1950
  // becomes "1.95e+03". The rest of the function only moves the point in those digits. The value
  // must be finite, as an infinity's text has no exponent to find.
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  const std::string_view scientific(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
  const std::size_t e = scientific.find('e');
  std::string_view mantissa = scientific.substr(0, e);
  std::string out;
  if (mantissa.front() == '-') {
    out.push_back('-');
    mantissa.remove_prefix(1);
  }
  std::string digits;
  for (char c : mantissa) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  // from_chars does not accept a plus sign, so it is stepped over; a minus is left in place for it
  // to read.
  std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(), exponent);
  const int length = static_cast<int>(digits.size());
  const int point = exponent + 1;  // digits before the decimal point
  // A whole number, padded with the zeros that the digits lack: 1950 has digits "195" and point 4,
  // so one zero and ".0" follow.
  if (point >= length && point <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(point - length), '0');
    out += ".0";
  } else if (point > 0 && point <= 16) {
    // The point falls among the digits: 12.5 has digits "125" and point 2.
    out += digits.substr(0, static_cast<std::size_t>(point));
    out.push_back('.');
    out += digits.substr(static_cast<std::size_t>(point));
  } else if (point > -5 && point <= 0) {
    // Below one, the zeros after the point come first: 0.000123 has exponent -4 and point -3, so
    // three zeros precede "123".
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    // Outside those ranges one digit stands before the point: 1e16 has point 17 and stays "1e16",
    // and 1.5e-7 has point -6.
    out.push_back(digits[0]);
    if (length > 1) {
      out.push_back('.');
      out += digits.substr(1);
    }
    out.push_back('e');
    out += std::to_string(exponent);
  }
  return out;
}

}  // namespace

std::string Error::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

std::string Number::describe() const {
  switch (form) {
    case Form::non_negative:
      return "integer `" + std::to_string(magnitude) + "`";
    case Form::negative:
      // The magnitude holds no sign, so the minus is written here.
      return "integer `-" + std::to_string(magnitude) + "`";
    case Form::floating:
      break;
  }
  return "floating point `" + format_floating(value) + "`";
}

Error Reader::error_at(std::size_t offset, std::string message) const {
  // The reader tracks only a byte offset; the line and column are worked out when an error is
  // built, so that successful reads do not pay for them.
  const unicode::LineColumn where = unicode::line_column_at(text_, offset);
  return Error{std::move(message), where.line, where.column};
}

Error Reader::error_here(std::string message) {
  // Moves the reader itself, so that the error points at the next value or sign and not at the
  // space before it.
  skip_white_space();
  return error_at(offset_, std::move(message));
}

Error Reader::end_of_input_error() const { return error_at(text_.size(), "EOF while parsing a value"); }

void Reader::skip_white_space() {
  while (offset_ < text_.size()) {
    const char c = text_[offset_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
    ++offset_;
  }
}

void Reader::restore(const Checkpoint& checkpoint) {
  // Only the position, the depth and the bracket flag go back. The scratch buffer does not, so a
  // string view taken from it earlier may since have been overwritten.
  offset_ = checkpoint.offset;
  depth_ = checkpoint.depth;
  after_open_ = checkpoint.after_open;
}

Result<Kind> Reader::peek_kind() {
  // White space is consumed, so on success the offset stands on the value's first byte, and
  // callers rely on that.
  skip_white_space();
  if (offset_ == text_.size()) return std::unexpected(end_of_input_error());
  // The kind is judged by the first byte alone: "nope" counts as null here and fails later in
  // expect_literal.
  switch (text_[offset_]) {
    case 'n':
      return Kind::null;
    case 't':
    case 'f':
      return Kind::boolean;
    case '"':
      return Kind::string;
    case '[':
      return Kind::array;
    case '{':
      return Kind::object;
    case '-':
      return Kind::number;
    default:
      if (is_digit(text_[offset_])) return Kind::number;
      return std::unexpected(error_at(offset_, "expected value"));
  }
}

Result<void> Reader::open() {
  // Typed readers recurse once per level the reader opens.
  if (depth_ == max_depth_) return std::unexpected(error_at(offset_, "recursion limit exceeded"));
  // Checked apart from the depth limit, because the stack may run short before that limit is
  // reached. The error is marked with `for_stack` so that a caller can tell the two refusals
  // apart.
  if (stack_guard::exhausted()) {
    Error refusal = error_at(offset_, "nested " + std::string(stack_guard::kTooDeepForStack));
    refusal.for_stack = true;
    return std::unexpected(std::move(refusal));
  }
  // State changes only after both checks have passed, so a refused open leaves the reader at the
  // bracket.
  ++depth_;
  ++offset_;
  after_open_ = true;
  return {};
}

Result<void> Reader::begin_object() {
  skip_white_space();
  // The end of the text goes to invalid_type as well, which reports it as an end of input and not
  // as a wrong type.
  if (offset_ == text_.size() || text_[offset_] != '{') return std::unexpected(invalid_type("a map"));
  return open();
}

Result<void> Reader::begin_array() {
  skip_white_space();
  if (offset_ == text_.size() || text_[offset_] != '[') return std::unexpected(invalid_type("a sequence"));
  return open();
}

// Before the next item of the open array or object: takes its closing bracket (false), or the
// comma that must stand before every item but the first (true).
Result<bool> Reader::before_item(char close, std::string_view end_of_input, std::string_view expected) {
  // An end inside a container is reported at the end of the text, in words that name the
  // container.
  const auto ended = [&] { return std::unexpected(error_at(text_.size(), std::string(end_of_input))); };
  skip_white_space();
  if (offset_ == text_.size()) return ended();
  if (text_[offset_] == close) {
    ++offset_;
    --depth_;
    // Closing a container completes an item of the one around it, whose next item therefore needs
    // a comma. This is why one flag serves all depths.
    after_open_ = false;
    return false;
  }
  // Right after the opening bracket no comma is asked for, so in `[,1]` the comma is left for the
  // value reader to refuse.
  if (!after_open_) {
    if (text_[offset_] != ',') return std::unexpected(error_at(offset_, std::string(expected)));
    ++offset_;
    skip_white_space();
    if (offset_ == text_.size()) return ended();
    // A comma promises another item, so `[1,]` is refused here, at the bracket.
    if (text_[offset_] == close) return std::unexpected(error_at(offset_, "trailing comma"));
  }
  after_open_ = false;
  return true;
}

Result<std::optional<std::string_view>> Reader::next_key() {
  constexpr std::string_view kEndOfObject = "EOF while parsing an object";
  auto more = before_item('}', kEndOfObject, "expected `,` or `}`");
  if (!more) return std::unexpected(std::move(more.error()));
  if (!*more) return std::nullopt;
  // before_item returned true only with a byte left to read, so this index is in range.
  if (text_[offset_] != '"') return std::unexpected(error_at(offset_, "key must be a string"));
  // Kept because scan_string moves the offset past the key.
  key_offset_ = offset_;
  auto key = scan_string();
  if (!key) return std::unexpected(std::move(key.error()));
  skip_white_space();
  if (offset_ == text_.size()) return std::unexpected(error_at(offset_, std::string(kEndOfObject)));
  if (text_[offset_] != ':') return std::unexpected(error_at(offset_, "expected `:`"));
  ++offset_;
  // The key may be a view of the scratch buffer. Reading a value that holds an escaped string
  // overwrites it, so the key must be used or copied before that.
  return *key;
}

Result<bool> Reader::next_element() { return before_item(']', "EOF while parsing a list", "expected `,` or `]`"); }

// At the opening quote. Returns the decoded text: a view of the source when the string holds no
// escape, else of the scratch buffer.
Result<std::string_view> Reader::scan_string() {
  // The start lies after the opening quote, and the offset moves there with it.
  const std::size_t start = ++offset_;
  bool escaped = false;
  std::size_t run = start;  // plain bytes not yet copied into the scratch buffer
  while (true) {
    while (offset_ < text_.size() && !kStringStops[static_cast<unsigned char>(text_[offset_])]) ++offset_;
    if (offset_ == text_.size()) return std::unexpected(error_at(offset_, "EOF while parsing a string"));
    const auto byte = static_cast<unsigned char>(text_[offset_]);
    if (byte == '"') break;
    if (byte == '\\') {
      // The buffer is cleared at the first escape and not on entry, so a string without escapes
      // leaves an earlier view of it intact.
      if (!escaped) scratch_.clear();
      escaped = true;
      // Plain bytes are copied a run at a time: for `a\nb`, "a" is appended here, read_escape adds
      // the line feed, and "b" follows at the closing quote.
      scratch_.append(text_.substr(run, offset_ - run));
      auto decoded = read_escape(scratch_);
      if (!decoded) return std::unexpected(std::move(decoded.error()));
      run = offset_;
      continue;
    }
    if (byte < 0x20) {
      return std::unexpected(error_at(offset_, "control character (\\u0000-\\u001F) found while parsing a string"));
    }
    const unicode::DecodedChar decoded = unicode::decode_at(text_, offset_);
    // A U+FFFD that is really in the text takes three bytes in UTF-8, so a length of 1 marks a
    // byte that could not be decoded.
    if (decoded.code_point == kReplacement && decoded.length == 1) {
      return std::unexpected(error_at(offset_, "invalid unicode code point"));
    }
    offset_ += decoded.length;
  }
  // Leaves the offset after the closing quote, while `end` excludes the quote from the result.
  const std::size_t end = offset_++;
  if (!escaped) return text_.substr(start, end - start);
  scratch_.append(text_.substr(run, end - run));
  return std::string_view(scratch_);
}

// At a backslash; appends the character it stands for.
Result<void> Reader::read_escape(std::string& out) {
  const std::size_t backslash = offset_;
  if (backslash + 1 == text_.size()) return std::unexpected(error_at(text_.size(), "EOF while parsing a string"));
  offset_ = backslash + 2;
  switch (text_[backslash + 1]) {
    case '"': out.push_back('"'); break;
    case '\\': out.push_back('\\'); break;
    case '/': out.push_back('/'); break;
    case 'b': out.push_back('\b'); break;
    case 'f': out.push_back('\f'); break;
    case 'n': out.push_back('\n'); break;
    case 'r': out.push_back('\r'); break;
    case 't': out.push_back('\t'); break;
    case 'u': {
      const auto read_hex4 = [this]() -> Result<char32_t> {
        // The offset is at most the text's size here, so the subtraction cannot wrap.
        if (text_.size() - offset_ < 4) return std::unexpected(error_at(text_.size(), "EOF while parsing a string"));
        char32_t value = 0;
        for (int i = 0; i < 4; ++i) {
          const int digit = hex_value(text_[offset_]);
          if (digit < 0) return std::unexpected(error_at(offset_, "invalid escape"));
          value = value * 16 + static_cast<char32_t>(digit);
          ++offset_;
        }
        return value;
      };
      auto unit = read_hex4();
      if (!unit) return std::unexpected(std::move(unit.error()));
      char32_t code_point = *unit;
      // A trailing surrogate is only valid as the second half of a pair, which the branch below
      // reads itself; met first, it has no partner.
      if (code_point >= 0xDC00 && code_point <= 0xDFFF) {
        return std::unexpected(error_at(backslash, "lone trailing surrogate in hex escape"));
      }
      if (code_point >= 0xD800 && code_point <= 0xDBFF) {
        if (text_.substr(offset_, 2) != "\\u") {
          return std::unexpected(error_at(backslash, "lone leading surrogate in hex escape"));
        }
        const std::size_t second = offset_;
        offset_ += 2;
        auto low = read_hex4();
        if (!low) return std::unexpected(std::move(low.error()));
        if (*low < 0xDC00 || *low > 0xDFFF) return std::unexpected(error_at(second, "invalid unicode code point"));
        code_point = 0x10000 + ((code_point - 0xD800) << 10) + (*low - 0xDC00);
      }
      unicode::append_utf8(out, code_point);
      break;
    }
    default:
      return std::unexpected(error_at(backslash + 1, "invalid escape"));
  }
  return {};
}

// At "-" or a digit.
Result<Number> Reader::scan_number() {
  const std::size_t start = offset_;
  const auto invalid = [this] {
    // A number cut off by the end of the text, such as "1." or "-", counts as an early end and not
    // as a bad number.
    if (offset_ == text_.size()) return std::unexpected(end_of_input_error());
    return std::unexpected(error_at(offset_, "invalid number"));
  };
  const bool negative = text_[offset_] == '-';
  if (negative) ++offset_;
  if (offset_ == text_.size() || !is_digit(text_[offset_])) return invalid();
  std::uint64_t magnitude = 0;
  bool overflow = false;
  if (text_[offset_] == '0') {
    ++offset_;
    // JSON allows no leading zeros, so "01" is refused at its second digit.
    if (offset_ < text_.size() && is_digit(text_[offset_])) return invalid();
  } else {
    while (offset_ < text_.size() && is_digit(text_[offset_])) {
      const auto digit = static_cast<std::uint64_t>(text_[offset_] - '0');
      // Tests before multiplying whether the result would pass UINT64_MAX: 18446744073709551615
      // still fits, and a last digit of 6 does not. Once set, the flag stays, so the wrapped
      // magnitude is never used.
      overflow = overflow || magnitude > (UINT64_MAX - digit) / 10;
      magnitude = magnitude * 10 + digit;
      ++offset_;
    }
  }
  const std::size_t integer_end = offset_;
  bool integral = true;
  bool negative_exponent = false;
  if (offset_ < text_.size() && text_[offset_] == '.') {
    // A fraction or an exponent makes the number floating even when its value is whole, so "1.0"
    // and "1e2" are not integers.
    integral = false;
    ++offset_;
    if (offset_ == text_.size() || !is_digit(text_[offset_])) return invalid();
    while (offset_ < text_.size() && is_digit(text_[offset_])) ++offset_;
  }
  if (offset_ < text_.size() && (text_[offset_] == 'e' || text_[offset_] == 'E')) {
    integral = false;
    ++offset_;
    if (offset_ < text_.size() && (text_[offset_] == '+' || text_[offset_] == '-')) {
      negative_exponent = text_[offset_] == '-';
      ++offset_;
    }
    if (offset_ == text_.size() || !is_digit(text_[offset_])) return invalid();
    while (offset_ < text_.size() && is_digit(text_[offset_])) ++offset_;
  }
  if (integral && !overflow) {
    if (!negative || magnitude == 0) return Number{Number::Form::non_negative, magnitude};  // "-0" is 0
    // The bound is the magnitude of the lowest signed 64-bit integer: -9223372036854775808 stays
    // an integer, and -9223372036854775809 is read as floating point.
    if (magnitude <= (std::uint64_t{1} << 63)) return Number{Number::Form::negative, magnitude};
  }
  Number number{Number::Form::floating};
  // Reads the whole token again from its sign. The scan above has already held it to JSON's
  // grammar, which is stricter than what from_chars takes.
  const auto parsed = std::from_chars(text_.data() + start, text_.data() + offset_, number.value);
  if (parsed.ec == std::errc::result_out_of_range) {
    // Too small to represent reads as zero; too large is refused.
    const bool tiny = negative_exponent || text_.substr(start + negative, integer_end - start - negative) == "0";
    if (!tiny) return std::unexpected(error_at(start, "number out of range"));
    number.value = negative ? -0.0 : 0.0;
  }
  return number;
}

Result<void> Reader::expect_literal(std::string_view literal) {
  if (text_.substr(offset_, literal.size()) != literal) {
    // Finds the first byte that differs, to point the error there: "nulx" fails at the "x", while
    // "nul" at the end of the text is reported as an early end.
    std::size_t at = offset_;
    while (at < text_.size() && at - offset_ < literal.size() && text_[at] == literal[at - offset_]) ++at;
    if (at == text_.size()) return std::unexpected(end_of_input_error());
    return std::unexpected(error_at(at, "expected value"));
  }
  // What follows the literal is not looked at: in "nullx" the "x" is left for the next call to
  // refuse.
  offset_ += literal.size();
  return {};
}

Result<std::string_view> Reader::read_string_view(std::string_view expected) {
  skip_white_space();
  if (offset_ == text_.size() || text_[offset_] != '"') return std::unexpected(invalid_type(expected));
  // The view may lie in the scratch buffer, so it holds only until the next string with an escape
  // is read; read_string returns a copy that has no such limit.
  return scan_string();
}

Result<std::string> Reader::read_string(std::string_view expected) {
  auto view = read_string_view(expected);
  if (!view) return std::unexpected(std::move(view.error()));
  return std::string(*view);
}

Result<Number> Reader::read_number(std::string_view expected) {
  skip_white_space();
  if (offset_ == text_.size() || (text_[offset_] != '-' && !is_digit(text_[offset_]))) {
    return std::unexpected(invalid_type(expected));
  }
  return scan_number();
}

Result<bool> Reader::read_bool(std::string_view expected) {
  skip_white_space();
  if (offset_ < text_.size() && (text_[offset_] == 't' || text_[offset_] == 'f')) {
    // The first letter decides which word must follow, so "tru" is a broken literal and not a
    // wrong type.
    const bool value = text_[offset_] == 't';
    auto literal = expect_literal(value ? "true" : "false");
    if (!literal) return std::unexpected(std::move(literal.error()));
    return value;
  }
  return std::unexpected(invalid_type(expected));
}

Result<void> Reader::read_null(std::string_view expected) {
  skip_white_space();
  if (offset_ < text_.size() && text_[offset_] == 'n') return expect_literal("null");
  return std::unexpected(invalid_type(expected));
}

Error Reader::invalid_type(std::string_view expected) {
  const auto kind = peek_kind();
  // At the end of the text, or at a byte that starts no value, that error is more telling than a
  // type mismatch and is returned in its place.
  if (!kind) return kind.error();
  const std::size_t start = offset_;
  std::string found;
  switch (*kind) {
    case Kind::null:
    case Kind::boolean: {
      const std::string_view literal = text_[offset_] == 'n' ? "null" : text_[offset_] == 't' ? "true" : "false";
      // Scalars are read in full to describe them, so a malformed one reports its own error. This
      // moves the offset past the value, whereas an array or object is left unopened.
      auto read = expect_literal(literal);
      if (!read) return read.error();
      found = literal == "null" ? std::string("null") : "boolean `" + std::string(literal) + "`";
      break;
    }
    case Kind::number: {
      auto number = scan_number();
      if (!number) return number.error();
      found = number->describe();
      break;
    }
    case Kind::string: {
      auto text = scan_string();
      if (!text) return text.error();
      found = "string " + unicode::debug_quoted(*text);
      break;
    }
    case Kind::array:
      found = "sequence";
      break;
    case Kind::object:
      found = "map";
      break;
  }
  // Uses the saved start, since the offset may now lie behind the value. A 5 where an object was
  // due gives "invalid type: integer `5`, expected a map".
  return error_at(start, "invalid type: " + found + ", expected " + std::string(expected));
}

Result<void> Reader::skip_value() {
  // Whether each container opened here and not yet closed is an object, innermost last.
  std::vector<bool> in_object;
  // Nesting is kept in the vector and not in recursion, though open() still applies its limits.
  // For `[1,{"a":2}]` the array is pushed, 1 is read, the object is pushed, its key and 2 are
  // read, and then both are popped in the inner loop.
  while (true) {
    const auto kind = peek_kind();
    if (!kind) return std::unexpected(kind.error());
    Result<void> step;
    switch (*kind) {
      case Kind::array:
      case Kind::object:
        step = open();
        // Pushed only when open() succeeded, so the vector matches the containers really open.
        if (step) in_object.push_back(*kind == Kind::object);
        break;
      case Kind::string:
        step = discard(scan_string());
        break;
      case Kind::number:
        step = discard(scan_number());
        break;
      case Kind::null:
        step = expect_literal("null");
        break;
      case Kind::boolean:
        step = expect_literal(text_[offset_] == 't' ? "true" : "false");
        break;
    }
    if (!step) return step;
    // Close what has ended until a further item of an open container comes.
    while (true) {
      // Also ends the call for a lone scalar, which opens nothing. Containers that the caller had
      // opened are not listed here, so their closing brackets are left alone.
      if (in_object.empty()) return {};
      bool more;
      if (in_object.back()) {
        auto key = next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        more = key->has_value();
      } else {
        auto element = next_element();
        if (!element) return std::unexpected(std::move(element.error()));
        more = *element;
      }
      // After a key or a comma a value must come, so control goes back to the outer loop to read
      // it.
      if (more) break;
      in_object.pop_back();
    }
  }
}

Result<void> Reader::finish() {
  skip_white_space();
  // A second value after the first, as in "1 2", is refused here, since the value readers stop at
  // the end of their own value.
  if (offset_ != text_.size()) return std::unexpected(error_at(offset_, "trailing characters"));
  return {};
}

}  // namespace json
