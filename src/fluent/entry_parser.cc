// The resource level: entries, comments, attributes, blank lines and Junk recovery.
#include <cstring>
#include <string>

#include "fluent/characters.h"
#include "fluent/syntax_parser.h"
#include "unicode/utf8.h"

namespace fluent {
namespace detail {
namespace {

// How many "#" open a comment line of each kind.
enum class CommentLevel { comment = 1, group = 2, resource = 3 };

// Appends the line to the last entry when that is a comment of the same kind on the line above.
template <class CommentKind>
bool join_comment_line(Resource& resource, const CommentKind& line) {
  if (resource.body.empty()) return false;
  CommentKind* previous = std::get_if<CommentKind>(&resource.body.back());
  if (previous == nullptr) return false;
  previous->content.push_back(line.content.front());
  return true;
}

}  // namespace

SyntaxParser::SyntaxParser(const SourceSlice& source, std::size_t max_nesting)
    : source_(source), text_(source.text()), max_nesting_(max_nesting), max_nesting_text_(std::to_string(max_nesting)) {}

std::expected<Resource, ResourceWithErrors> SyntaxParser::parse() {
  Resource resource;
  std::vector<ParseError> errors;
  // True while the last entry ended on the line right above the current one: only then are
  // comment lines joined and a comment attached to the message or term below it.
  bool adjacent = false;
  while (pos_ < text_.size()) {
    const std::size_t entry_start = pos_;
    const char first = text_[pos_];
    if ((first == ' ' || first == '\n' || first == '\r') && skip_blank_block()) {
      adjacent = false;
      continue;
    }
    Parsed<Entry> entry = parse_entry(entry_start);
    if (!entry) {
      const Failure& failure = entry.error();
      const std::size_t end = junk_end(entry_start, failure.start);
      const std::size_t base = source_.start();
      errors.push_back(ParseError{failure.kind, describe_parse_error(failure.kind, failure.detail),
                                  ByteRange{base + failure.start, base + failure.end},
                                  ByteRange{base + entry_start, base + end}});
      resource.body.emplace_back(Junk{slice(entry_start, end)});
      if (failure.kind == ParseErrorKind::too_deep_for_stack) break;
      pos_ = end;
      adjacent = false;
      continue;
    }
    const bool follows_comment = adjacent;
    adjacent = false;
    if (Comment* line = std::get_if<Comment>(&*entry)) {
      adjacent = true;
      if (follows_comment && join_comment_line(resource, *line)) continue;
    } else if (GroupComment* line = std::get_if<GroupComment>(&*entry)) {
      adjacent = true;
      if (follows_comment && join_comment_line(resource, *line)) continue;
    } else if (ResourceComment* line = std::get_if<ResourceComment>(&*entry)) {
      adjacent = true;
      if (follows_comment && join_comment_line(resource, *line)) continue;
    } else if (follows_comment && std::holds_alternative<Comment>(resource.body.back())) {
      Comment comment = std::move(std::get<Comment>(resource.body.back()));
      resource.body.pop_back();
      std::visit(
          [&](auto& node) {
            if constexpr (requires { node.comment; }) node.comment = std::move(comment);
          },
          *entry);
    }
    resource.body.push_back(std::move(*entry));
  }
  if (errors.empty()) return resource;
  return std::unexpected(ResourceWithErrors{std::move(resource), std::move(errors)});
}

Parsed<Entry> SyntaxParser::parse_entry(std::size_t entry_start) {
  const char first = text_[entry_start];
  if (is_ascii_letter(first)) return parse_message();
  if (first == '-') return parse_term();
  if (first == '#') return parse_comment_line();
  return std::unexpected(fail_at(ParseErrorKind::expected_entry, entry_start));
}

Parsed<Message> SyntaxParser::parse_message() {
  Identifier id = take_identifier();
  Parsed<std::optional<Pattern>> value = parse_definition_value();
  if (!value) return std::unexpected(value.error());
  Parsed<std::vector<Attribute>> attributes = parse_attributes();
  if (!attributes) return std::unexpected(attributes.error());
  if (!*value && attributes->empty()) {
    return std::unexpected(missing_value(ParseErrorKind::expected_message_field, id.name.text()));
  }
  if (Parsed<void> end = expect_entry_end(); !end) return std::unexpected(end.error());
  return Message{std::move(id), std::move(*value), std::move(*attributes), std::nullopt};
}

Parsed<Term> SyntaxParser::parse_term() {
  ++pos_;  // the "-"
  Parsed<Identifier> id = expect_identifier();
  if (!id) return std::unexpected(id.error());
  Parsed<std::optional<Pattern>> value = parse_definition_value();
  if (!value) return std::unexpected(value.error());
  if (!*value) return std::unexpected(missing_value(ParseErrorKind::expected_term_value, id->name.text()));
  Parsed<std::vector<Attribute>> attributes = parse_attributes();
  if (!attributes) return std::unexpected(attributes.error());
  if (Parsed<void> end = expect_entry_end(); !end) return std::unexpected(end.error());
  return Term{std::move(*id), std::move(**value), std::move(*attributes), std::nullopt};
}

// Attributes follow on their own lines, blank lines allowed between: "." name "=" pattern.
Parsed<std::vector<Attribute>> SyntaxParser::parse_attributes() {
  std::vector<Attribute> attributes;
  while (const std::size_t line_end = line_end_length(text_, pos_)) {
    const std::size_t dot = blank_end(pos_ + line_end);
    if (dot >= text_.size() || text_[dot] != '.') break;
    pos_ = dot + 1;
    Parsed<Identifier> id = expect_identifier();
    if (!id) return std::unexpected(id.error());
    Parsed<std::optional<Pattern>> value = parse_definition_value();
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::unexpected(missing_value(ParseErrorKind::expected_attribute_value, id->name.text()));
    attributes.push_back(Attribute{std::move(*id), std::move(**value)});
  }
  return attributes;
}

// After the identifier of a message, term or attribute: spaces, "=", spaces and the pattern.
Parsed<std::optional<Pattern>> SyntaxParser::parse_definition_value() {
  skip_blank_inline();
  if (!at('=')) return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "\"=\""));
  ++pos_;
  skip_blank_inline();
  return parse_pattern();
}

// A value was expected at the current position; a "}" there is the likelier mistake.
Failure SyntaxParser::missing_value(ParseErrorKind kind, std::string_view name) const {
  if (at('}')) return fail_at(ParseErrorKind::unbalanced_closing_brace, pos_);
  return fail_at(kind, pos_, name);
}

// A message or term ends with its line (or the text).
Parsed<void> SyntaxParser::expect_entry_end() {
  if (pos_ == text_.size()) return {};
  if (const std::size_t length = line_end_length(text_, pos_)) {
    pos_ += length;
    return {};
  }
  if (at('}')) return std::unexpected(fail_at(ParseErrorKind::unbalanced_closing_brace, pos_));
  return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "a line end"));
}

// "#", "##" or "###", then a space and the text, or the end of the line.
Parsed<Entry> SyntaxParser::parse_comment_line() {
  std::size_t sigil = 0;
  while (sigil < 3 && at('#')) {
    ++sigil;
    ++pos_;
  }
  std::size_t content_start = pos_;
  if (at(' ')) {
    content_start = ++pos_;
  } else if (pos_ < text_.size() && line_end_length(text_, pos_) == 0) {
    return std::unexpected(fail_at(ParseErrorKind::expected_comment_space, pos_));
  }
  const void* newline = std::memchr(text_.data() + pos_, '\n', text_.size() - pos_);
  std::size_t content_end = text_.size();
  pos_ = text_.size();
  if (newline != nullptr) {
    const std::size_t at_newline = static_cast<const char*>(newline) - text_.data();
    pos_ = at_newline + 1;
    content_end = at_newline > content_start && text_[at_newline - 1] == '\r' ? at_newline - 1 : at_newline;
  }
  std::vector<SourceSlice> content{slice(content_start, content_end)};
  switch (static_cast<CommentLevel>(sigil)) {
    case CommentLevel::comment:
      return Comment{std::move(content)};
    case CommentLevel::group:
      return GroupComment{std::move(content)};
    case CommentLevel::resource:
      break;
  }
  return ResourceComment{std::move(content)};
}

// Lines of spaces, each ended by a line end or the end of the text. False, with nothing
// consumed, when the first line holds something else.
bool SyntaxParser::skip_blank_block() {
  bool skipped = false;
  while (true) {
    std::size_t at = pos_;
    while (at < text_.size() && text_[at] == ' ') ++at;
    if (at == text_.size()) {
      pos_ = at;
      return true;
    }
    const std::size_t length = line_end_length(text_, at);
    if (length == 0) return skipped;
    pos_ = at + length;
    skipped = true;
  }
}

// Junk runs from the broken entry's start over whole lines: past the line on which the error
// was found (from the last line end before it), up to the next line that may start an entry.
std::size_t SyntaxParser::junk_end(std::size_t entry_start, std::size_t error_at) const {
  std::size_t from = std::min(error_at, text_.size());
  const std::size_t last_newline = text_.rfind('\n', from);
  if (last_newline != std::string_view::npos && last_newline > entry_start) from = last_newline;
  while (true) {
    const std::size_t newline = text_.find('\n', from);
    if (newline == std::string_view::npos || newline + 1 >= text_.size()) return text_.size();
    from = newline + 1;
    if (may_start_entry(text_[from])) return from;
  }
}

Failure SyntaxParser::fail_at(ParseErrorKind kind, std::size_t at, std::string_view detail) const {
  const std::size_t end = at < text_.size() ? at + unicode::decode_at(text_, at).length : at;
  return Failure{kind, at, end, detail};
}

}  // namespace detail

std::expected<Resource, ResourceWithErrors> parse_resource(const SourceSlice& source, std::size_t max_nesting) {
  return detail::SyntaxParser(source, max_nesting).parse();
}

}  // namespace fluent
