/*
 * Reads the tagged arguments of one call by up to three roads, the cheapest first.
 * ArgumentViews::read tries a hand scan of the text, then json::Reader with a fixed buffer for
 * decoded strings, and last read_tagged_args, whose refusal is the one the caller gets. A false
 * from either of the first two says only that this road stopped, so the next one starts again at
 * the first byte. Both hand what they find to add, which keeps in_place_ sorted by name.
 */
#include "catalog_runtime/argument_views.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "unicode/utf8.h"

namespace catalog_runtime {
namespace {

// The "type" and "value" of a tagged argument in object form, each once, nothing else; the
// reader's refusals are left to read_tagged_args.
enum class Member { type, value, other };

Member member_of(std::string_view key) {
  if (key == "type") return Member::type;
  if (key == "value") return Member::value;
  return Member::other;
}

// The shape nearly every call sends, read by hand: strings without escapes, JSON white space
// between tokens. Everything it meets that is not that shape stops it (false), and the reader
// proper takes over from the start; it never accepts a text that the reader refuses.
class PlainScanner {
 public:
  explicit PlainScanner(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_white_space();
    return offset_ == text_.size();
  }

  bool take(char expected) {
    skip_white_space();
    if (offset_ == text_.size() || text_[offset_] != expected) return false;
    ++offset_;
    return true;
  }

  // A string without escapes, as a view of the text; its characters valid UTF-8, as the reader
  // wants them.
  bool string(std::string_view& out) {
    if (!take('"')) return false;
    const std::size_t start = offset_;
    while (offset_ < text_.size()) {
      const auto byte = static_cast<unsigned char>(text_[offset_]);
      if (byte == '"') {
        out = text_.substr(start, offset_++ - start);
        return true;
      }
      // A backslash needs decoding, which a view of the text cannot give, and JSON allows no raw
      // byte below 0x20 in a string.
      if (byte == '\\' || byte < 0x20) return false;
      if (byte < 0x80) {
        ++offset_;
        continue;
      }
      const unicode::DecodedChar decoded = unicode::decode_at(text_, offset_);
      // U+FFFD with a length of 1 marks a failed decoding. The character itself takes three bytes
      // in UTF-8, so one that is really written in the text passes.
      if (decoded.code_point == 0xFFFD && decoded.length == 1) return false;
      offset_ += decoded.length;
    }
    return false;
  }

 private:
  void skip_white_space() {
    while (offset_ < text_.size()) {
      const char c = text_[offset_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
      ++offset_;
    }
  }

  std::string_view text_;
  std::size_t offset_ = 0;
};

// [type, value] or {"type", "value"} in either order, each once.
bool scan_tagged(PlainScanner& scan, TaggedArgView& argument) {
  // A take that fails moves past white space only, so the other shape can still be tried at the
  // same token.
  if (scan.take('[')) {
    return scan.string(argument.type) && scan.take(',') && scan.string(argument.value) && scan.take(']');
  }
  if (!scan.take('{')) return false;
  bool seen[2] = {false, false};
  do {
    std::string_view key;
    if (!scan.string(key) || !scan.take(':')) return false;
    const Member which = member_of(key);
    // The test for other has to come first: its value is 2, and seen has only the elements 0
    // (type) and 1 (value).
    if (which == Member::other || seen[static_cast<int>(which)]) return false;
    seen[static_cast<int>(which)] = true;
    if (!scan.string(which == Member::type ? argument.type : argument.value)) return false;
  } while (scan.take(','));
  return seen[0] && seen[1] && scan.take('}');
}

}  // namespace

json::Result<void> ArgumentViews::read(std::string_view args_json) {
  if (read_plain(args_json) || read_in_place(args_json)) return {};
  auto read = read_tagged_args(args_json);
  if (!read) return std::unexpected(std::move(read.error()));
  // The map must be in its final place before the views are built, since they point at the strings
  // it holds.
  spilled_ = std::move(*read);
  spilled_views_.clear();
  spilled_views_.reserve(spilled_.size());
  for (const auto& [name, argument] : spilled_) spilled_views_.push_back({name, argument.type, argument.value});
  arguments_ = spilled_views_;
  return {};
}

bool ArgumentViews::keep(std::string_view args_json, std::string_view& text) {
  const std::less<const char*> before;
  const char* end = args_json.data() + args_json.size();
  // std::less orders pointers even into unrelated objects, which a plain < does not promise. A
  // text that ends exactly at the end of args_json still counts as inside.
  if (!before(text.data(), args_json.data()) && !before(end, text.data() + text.size())) return true;
  // decoded_size_ never exceeds the buffer's 256 bytes, so the subtraction cannot wrap. With 250
  // bytes used, a text of 6 still fits and one of 7 returns false, which ends the in-place road.
  if (text.size() > decoded_.size() - decoded_size_) return false;
  char* copy = decoded_.data() + decoded_size_;
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  decoded_size_ += text.size();
  text = std::string_view(copy, text.size());
  return true;
}

// Inserts in name order by binary search. With a and c held, b finds index 1, c moves to index 2
// and the span grows to 3.
bool ArgumentViews::add(const TaggedArgView& argument) {
  const std::size_t count = arguments_.size();
  auto* first = in_place_.data();
  auto* at = std::lower_bound(first, first + count, argument.name,
                              [](const TaggedArgView& held, std::string_view name) { return held.name < name; });
  if (at != first + count && at->name == argument.name) {
    *at = argument;
    return true;
  }
  // Tested after the search for a held name, so with 8 arguments a repeated name is still replaced
  // and only a ninth name fails.
  if (count == in_place_.size()) return false;
  std::move_backward(at, first + count, first + count + 1);
  *at = argument;
  arguments_ = std::span<const TaggedArgView>(first, count + 1);
  return true;
}

bool ArgumentViews::read_plain(std::string_view args_json) {
  arguments_ = {};
  PlainScanner scan(args_json);
  if (!scan.take('{')) return false;
  if (!scan.take('}')) {
    do {
      TaggedArgView argument;
      if (!scan.string(argument.name) || !scan.take(':') || !scan_tagged(scan, argument) || !add(argument)) {
        return false;
      }
    } while (scan.take(','));
    if (!scan.take('}')) return false;
  }
  return scan.at_end();
}

bool ArgumentViews::read_in_place(std::string_view args_json) {
  // Drops whatever read_plain gathered before it stopped, and frees the decoded buffer for this
  // read.
  arguments_ = {};
  decoded_size_ = 0;
  json::Reader reader(args_json);
  const auto kind = reader.peek_kind();
  if (!kind || *kind != json::Kind::object || !reader.begin_object()) return false;
  while (true) {
    auto key = reader.next_key();
    if (!key) return false;
    if (!*key) break;
    TaggedArgView argument{**key};
    if (!keep(args_json, argument.name)) return false;
    const auto value_kind = reader.peek_kind();
    if (!value_kind) return false;
    const auto read_text = [&](std::string_view& text) {
      auto read = reader.read_string_view();
      if (!read) return false;
      text = *read;
      return keep(args_json, text);
    };
    if (*value_kind == json::Kind::array) {
      if (!reader.begin_array()) return false;
      for (std::string_view* text : {&argument.type, &argument.value}) {
        const auto more = reader.next_element();
        if (!more || !*more || !read_text(*text)) return false;
      }
      // A third element is refused: the array must end right after type and value.
      const auto more = reader.next_element();
      if (!more || *more) return false;
    } else if (*value_kind == json::Kind::object) {
      if (!reader.begin_object()) return false;
      bool seen[2] = {false, false};
      while (true) {
        auto member = reader.next_key();
        if (!member) return false;
        if (!*member) break;
        const Member which = member_of(**member);
        if (which == Member::other || seen[static_cast<int>(which)]) return false;
        seen[static_cast<int>(which)] = true;
        if (!read_text(which == Member::type ? argument.type : argument.value)) return false;
      }
      if (!seen[0] || !seen[1]) return false;
    } else {
      return false;
    }
    if (!add(argument)) return false;
  }
  return reader.finish().has_value();
}

}  // namespace catalog_runtime
