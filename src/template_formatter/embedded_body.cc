#include "template_formatter/embedded_body.h"

#include <algorithm>
#include <array>
#include <vector>

#include "template_formatter/text_layout.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace template_formatter {
namespace {

// After one of these words (unless it follows a dot, as a property name) a slash starts a
// regular expression rather than a division.
constexpr std::array<std::u32string_view, 10> kRegexKeywords = {
    U"in", U"new", U"case", U"else", U"void", U"throw", U"delete", U"return", U"typeof", U"instanceof",
};

// Punctuation after which a slash starts a regular expression.
constexpr std::u32string_view kRegexPunctuation = U"!%&(*,/:;=?[^{|~+-";

std::vector<char32_t> decode_points(std::string_view text) {
  std::vector<char32_t> points;
  points.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unicode::DecodedChar decoded = unicode::decode_at(text, i);
    points.push_back(decoded.code_point);
    i += decoded.length;
  }
  return points;
}

bool is_line_terminator(char32_t c, bool javascript) {
  return c == '\n' || c == '\r' || (javascript && (c == 0x2028 || c == 0x2029));
}

bool is_quote(char32_t c) { return c == '"' || c == '\'' || c == '`'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_identifier_start(char32_t c) { return is_ascii_letter(c) || c == '_' || c == '$'; }
bool is_identifier_part(char32_t c) { return is_identifier_start(c) || is_ascii_digit(c); }

bool is_whitespace_only(std::string_view line) { return std::ranges::all_of(line, unicode::is_ascii_whitespace); }

struct JavaScriptState {
  bool regex_allowed = true;
  bool after_dot = false;
};

// One left-to-right walk over the code points of a text. Positions only grow during a walk, so
// the rest-of-line test remembers where it last found a quote or a line end and searches again
// only once the walk has passed it.
class Scanner {
 public:
  Scanner(std::span<const char32_t> points, bool javascript) : points_(points), javascript_(javascript) {}

  bool javascript_sensitive() {
    JavaScriptState state;
    std::size_t p = 0;
    while (p < size()) {
      const char32_t c = points_[p];
      if (c == '\t' || c == '\f' || c == ' ' || is_line_terminator(c, true)) {
        ++p;
        continue;
      }
      if (is_quote(c)) {
        const QuotedToken token = quoted(p, c);
        if (token.sensitive) return true;
        p = token.end;
        state = {false, false};
        continue;
      }
      if (c == '/') {
        if (at(p + 1) == '/') {
          p = line_end(p + 2);
          continue;
        }
        const QuotedToken after = slash(p, state);
        if (after.sensitive) return true;
        p = after.end;
        continue;
      }
      p = plain_token(p, state);
    }
    return false;
  }

  bool css_sensitive() {
    std::size_t p = 0;
    while (p < size()) {
      const char32_t c = points_[p];
      if (c == '"' || c == '\'') {
        const QuotedToken token = quoted(p, c);
        if (token.sensitive) return true;
        p = token.end;
      } else if (c == '\\') {
        if (is_line_terminator(at(p + 1), false)) return true;
        p += 2;
      } else if (c == '/' && at(p + 1) == '*') {
        const QuotedToken comment = block_comment(p + 2);
        if (comment.sensitive) return true;
        p = comment.end;
      } else {
        ++p;
      }
    }
    return false;
  }

  QuotedToken quoted(std::size_t position, char32_t quote) {
    std::size_t p = position + 1;
    while (p < size()) {
      const char32_t c = points_[p];
      if (is_line_terminator(c, javascript_)) return {true, p};
      if (c == '\\') {
        if (is_line_terminator(at(p + 1), javascript_)) return {true, p};
        p += 2;
        continue;
      }
      if (c == quote) return {false, p + 1};
      if (quote == '`' && c == '$' && at(p + 1) == '{') {
        const QuotedToken substitution = template_substitution(p + 2);
        if (substitution.sensitive) return substitution;
        p = substitution.end;
        continue;
      }
      ++p;
    }
    return {false, size()};
  }

 private:
  std::size_t size() const { return points_.size(); }
  // The code point at `p`, or 0 past the end (0 matches nothing the scans look for).
  char32_t at(std::size_t p) const { return p < size() ? points_[p] : 0; }

  std::size_t line_end(std::size_t p) const {
    while (p < size() && !is_line_terminator(points_[p], javascript_)) ++p;
    return p;
  }

  // From after "/*": sensitive at a line terminator inside; else the position after "*/", or
  // the end when unterminated.
  QuotedToken block_comment(std::size_t p) const {
    for (; p < size(); ++p) {
      if (is_line_terminator(points_[p], javascript_)) return {true, p};
      if (points_[p] == '*' && at(p + 1) == '/') return {false, p + 2};
    }
    return {false, size()};
  }

  // From after the opening slash: the position after the flags, or the line terminator or end
  // that cut the literal short.
  std::size_t regex_end(std::size_t p) const {
    bool in_class = false;
    while (p < size()) {
      const char32_t c = points_[p];
      if (is_line_terminator(c, true)) return p;
      if (c == '\\') {
        p += 2;
        continue;
      }
      if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (c == '/' && !in_class) {
        ++p;
        while (p < size() && is_ascii_letter(points_[p])) ++p;
        return p;
      }
      ++p;
    }
    return size();
  }

  // A quote or backtick between `p` and the end of its line: after a slash read as a division,
  // the quote may really sit inside a regular expression, so the text is not classified.
  bool quote_before_line_end(std::size_t p) {
    if (!stop_known_ || p < stop_from_ || p > stop_) {
      std::size_t q = p;
      while (q < size() && !is_quote(points_[q]) && !is_line_terminator(points_[q], true)) ++q;
      stop_from_ = p;
      stop_ = q;
      stop_known_ = true;
    }
    return stop_ < size() && is_quote(points_[stop_]);
  }

  // A slash at `p` that starts no line comment: a block comment, a regular expression where
  // one may start, or else a division, read as punctuation unless a quote follows it on its
  // line. Sensitive, or the position after it.
  QuotedToken slash(std::size_t p, JavaScriptState& state) {
    if (at(p + 1) == '*') return block_comment(p + 2);
    if (state.regex_allowed) {
      state = {false, false};
      return {false, regex_end(p + 1)};
    }
    if (quote_before_line_end(p + 1)) return {true, p};
    return {false, plain_token(p, state)};
  }

  // An identifier, a number, a doubled plus or minus, or one punctuation code point.
  std::size_t plain_token(std::size_t p, JavaScriptState& state) const {
    const char32_t c = points_[p];
    if (is_identifier_start(c)) {
      std::size_t q = p + 1;
      while (q < size() && is_identifier_part(points_[q])) ++q;
      const std::u32string_view word(points_.data() + p, q - p);
      state.regex_allowed = !state.after_dot && std::ranges::find(kRegexKeywords, word) != kRegexKeywords.end();
      state.after_dot = false;
      return q;
    }
    if (is_ascii_digit(c)) {
      std::size_t q = p + 1;
      while (q < size() && (is_identifier_part(points_[q]) || points_[q] == '.') && points_[q] != '$') ++q;
      state = {false, false};
      return q;
    }
    if ((c == '+' || c == '-') && at(p + 1) == c) {
      state.after_dot = false;
      return p + 2;
    }
    state.regex_allowed = kRegexPunctuation.find(c) != std::u32string_view::npos;
    state.after_dot = c == '.' || (c == '#' && state.after_dot);
    return p + 1;
  }

  // From after "${": the position after its closing brace. A line break, a line comment or a
  // nested template literal inside it is sensitive, and so is a substitution left open.
  QuotedToken template_substitution(std::size_t p) {
    JavaScriptState state;
    std::size_t depth = 1;
    while (p < size()) {
      const char32_t c = points_[p];
      if (c == '\t' || c == '\f' || c == ' ') {
        ++p;
        continue;
      }
      if (is_line_terminator(c, true) || c == '`') return {true, p};
      if (c == '"' || c == '\'') {
        const QuotedToken token = quoted(p, c);
        if (token.sensitive) return token;
        p = token.end;
        state = {false, false};
        continue;
      }
      if (c == '/') {
        if (at(p + 1) == '/') return {true, p};
        const QuotedToken after = slash(p, state);
        if (after.sensitive) return after;
        p = after.end;
        continue;
      }
      if (c == '{') {
        ++depth;
        state = {true, false};
        ++p;
      } else if (c == '}') {
        if (depth == 1) return {false, p + 1};
        --depth;
        state = {false, false};
        ++p;
      } else {
        p = plain_token(p, state);
      }
    }
    return {true, size()};
  }

  std::span<const char32_t> points_;
  bool javascript_;
  // The first quote or line terminator at or after `stop_from_` is at `stop_`.
  bool stop_known_ = false;
  std::size_t stop_from_ = 0;
  std::size_t stop_ = 0;
};

}  // namespace

std::string normalize_embedded_body(std::string_view text) {
  const NormalizedNewlines normalized = normalize_newlines(text);
  std::vector<std::string_view> lines;
  std::string_view rest = normalized.text();
  for (;;) {
    const std::size_t end = rest.find('\n');
    lines.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  const auto first = std::ranges::find_if_not(lines, is_whitespace_only);
  if (first == lines.end()) return {};
  const auto last = std::find_if_not(lines.rbegin(), lines.rend(), is_whitespace_only).base();
  const std::span<const std::string_view> kept(first, last);

  std::size_t common = std::string_view::npos;
  for (std::string_view line : kept) {
    if (is_whitespace_only(line)) continue;
    common = std::min(common, std::min(line.find_first_not_of(" \t"), line.size()));
  }
  std::string result;
  result.reserve(normalized.text().size());
  for (std::size_t i = 0; i < kept.size(); ++i) {
    std::string_view line = kept[i];
    if (line.size() >= common && unicode::is_char_boundary(line, common)) line.remove_prefix(common);
    if (i != 0) result.push_back('\n');
    result.append(line);
  }
  return result;
}

bool has_whitespace_sensitive_token(std::string_view text, EmbeddedLanguage language) {
  const bool javascript = language == EmbeddedLanguage::JavaScript;
  const std::vector<char32_t> points = decode_points(text);
  Scanner scanner(points, javascript);
  return javascript ? scanner.javascript_sensitive() : scanner.css_sensitive();
}

QuotedToken scan_quoted_token(std::span<const char32_t> points, std::size_t position, char32_t quote, bool javascript) {
  if (position >= points.size()) return {false, points.size()};
  return Scanner(points, javascript).quoted(position, quote);
}

bool has_position_sensitive_sentinel(std::string_view text, EmbeddedLanguage language) {
  if (text.starts_with("\xEF\xBB\xBF")) return true;
  if (language == EmbeddedLanguage::JavaScript) return text.starts_with("#!");
  constexpr std::string_view charset = "@charset";
  return text.size() >= charset.size() && unicode::is_char_boundary(text, charset.size()) &&
         unicode::equals_ascii_case_insensitive(text.substr(0, charset.size()), charset);
}

}  // namespace template_formatter
