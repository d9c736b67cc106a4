// The analysis half of the Python backend: expressions and `n-for` loop clauses.
// INTERIM: both go through the token-level seam until the safe expression rewriter lands.
#include <algorithm>
#include <string>

#include "nelvo_template_parser/python_backend.h"

namespace nelvo_template_parser {

// Declared outside the unnamed namespace because a declaration inside it would name a different
// function, local to this file. Whole expressions pass false for `lf_only`, loop clauses pass
// true.
std::expected<ExpressionAnalysis, std::string> interim_analyze_python(std::string_view text, bool lf_only);

namespace {

// Matches only a whole word: neither neighbour may be a name byte. Bytes from 0x80 up count as
// name bytes, so a keyword is not found inside a non-ASCII identifier. In "index in xs" offset 0
// fails because "d" follows "in", while offset 6 matches.
bool is_word_at(std::string_view text, std::size_t at, std::string_view word) {
  if (text.substr(at, word.size()) != word) return false;
  const auto is_name_byte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); };
  if (at > 0 && is_name_byte(text[at - 1])) return false;
  return at + word.size() >= text.size() || !is_name_byte(text[at + word.size()]);
}

// Offsets of the top-level keywords `in`, `for`, `if` outside brackets and strings.
struct KeywordAt {
  // Views one of the literals in top_level_keywords, not the scanned text.
  std::string_view word;
  std::size_t at;
};

// One pass that tracks the open quote and the bracket depth, and returns keywords in text order.
// "x in xs if x" gives `in` at 2 and `if` at 8, while the keywords of a bracketed comprehension
// stay hidden because depth is above 0.
std::vector<KeywordAt> top_level_keywords(std::string_view text) {
  std::vector<KeywordAt> found;
  int depth = 0;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      // Skips the escaped byte too, so a backslashed quote does not end the string.
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '(' || c == '[' || c == '{') ++depth;
    else if (c == ')' || c == ']' || c == '}') --depth;
    else if (depth == 0) {
      for (std::string_view word : {"in", "for", "if"}) {
        if (is_word_at(text, i, word)) {
          found.push_back({word, i});
          // Stops on the word's last byte, and the loop's own increment then steps past it.
          i += word.size() - 1;
          break;
        }
      }
    }
  }
  return found;
}

// Returns the 1-based column and writes the 1-based line through `line`. Columns count code
// points: UTF-8 continuation bytes (10xxxxxx) add nothing, so in "é in" the keyword at byte 3 is
// in column 3.
std::uint64_t clause_column(std::string_view text, std::size_t offset, std::uint64_t& line) {
  line = 1 + static_cast<std::uint64_t>(std::count(text.begin(), text.begin() + offset, '\n'));
  const std::size_t found = text.substr(0, offset).rfind('\n');
  const std::size_t start = found == std::string_view::npos ? 0 : found + 1;
  std::uint64_t column = 1;
  for (std::size_t i = start; i < offset; ++i) column += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
  return column;
}

// Appends the names found in bytes [from, to). Parentheses, commas and stars are skipped as
// separators, which flattens nested targets: "(a, *b)" yields a and b.
std::expected<void, std::string> collect_targets(std::string_view text, std::size_t from, std::size_t to,
                                                 std::vector<NameOccurrence>& out) {
  const std::size_t before = out.size();
  std::size_t i = from;
  while (i < to) {
    const char c = text[i];
    if (c == ' ' || c == '(' || c == ')' || c == ',' || c == '*' || c == '\n' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '[') return std::unexpected(std::string("Invalid expression type in loop variable: expected variable name, tuple, or starred expression, but found: Discriminant(29)"));
    std::size_t j = i;
    while (j < to && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || (text[j] & 0x80))) ++j;
    // An empty run means the byte can neither separate nor form a name; without this return `i`
    // would never advance.
    if (j == i) return std::unexpected(std::string("Parse error: invalid syntax at byte range ") + std::to_string(i) + ".." + std::to_string(i + 1));
    // A dot right after a name makes it an attribute target such as "a.b", refused before the name
    // is recorded.
    if (j < to && text[j] == '.') return std::unexpected(std::string("Invalid expression type in loop variable: expected variable name, tuple, or starred expression, but found: Discriminant(25)"));
    NameOccurrence name{std::string(text.substr(i, j - i)), i, j, 1, 1};
    name.column = clause_column(text, i, name.line);
    out.push_back(std::move(name));
    i = j;
  }
  // Compares with the size on entry, so names already in `out` do not hide an empty target list.
  if (out.size() == before) {
    return std::unexpected(std::string("Tag '<n-for>' 'each' attribute: each 'for ... in ...' clause must have at least one loop variable."));
  }
  return {};
}

// Analyses one slice of the clause and appends the names it reads, leaving out those already in
// `bound`.
std::expected<void, std::string> collect_used(std::string_view text, std::size_t from, std::size_t to,
                                              const std::vector<NameOccurrence>& bound,
                                              std::vector<NameOccurrence>& out) {
  auto analysis = interim_analyze_python(text.substr(from, to - from), true);
  if (!analysis) return std::unexpected(analysis.error());
  for (NameOccurrence& name : analysis->referenced) {
    if (std::ranges::any_of(bound, [&](const NameOccurrence& b) { return b.name == name.name; })) continue;
    // The analysis counts offsets from the slice, so they are moved to the full text before line
    // and column are worked out. In "x in xs" the slice starts at 4, and xs at 1 becomes 5.
    name.start += from;
    name.end += from;
    name.column = clause_column(text, name.start, name.line);
    out.push_back(std::move(name));
  }
  return {};
}

}  // namespace

std::expected<ExpressionAnalysis, std::string> python_parse_expression(std::string_view text) {
  return interim_analyze_python(text, false);
}

// Cuts the clause at its top-level keywords: targets lie before each `in`, and a body runs from
// each `in` or `if` to the next keyword or the end. The text starts directly with targets, so the
// first keyword has to be `in`.
std::expected<LoopVariableAnalysis, std::string> python_extract_loop_variables(std::string_view text) {
  const std::vector<KeywordAt> keywords = top_level_keywords(text);
  if (keywords.empty() || keywords.front().word != "in") {
    return std::unexpected(std::string("Parse error: invalid syntax at byte range 0..") + std::to_string(text.size()));
  }
  LoopVariableAnalysis result;
  // Grows clause by clause, so later iterables and conditions do not report earlier loop variables
  // as used.
  std::vector<NameOccurrence> bound;
  std::size_t target_from = 0;
  for (std::size_t k = 0; k < keywords.size(); ++k) {
    const KeywordAt& keyword = keywords[k];
    const std::size_t next = k + 1 < keywords.size() ? keywords[k + 1].at : text.size();
    const std::size_t body_from = keyword.at + keyword.word.size();
    if (keyword.word == "for") {
      // The next targets start after this `for`; the first clause has none and starts at 0.
      target_from = body_from;
      continue;
    }
    if (keyword.word == "in") {
      std::vector<NameOccurrence> targets;
      if (auto r = collect_targets(text, target_from, keyword.at, targets); !r) return std::unexpected(r.error());
      // Runs before this clause's targets are bound, because the iterable is evaluated outside
      // them: in "x in x" the second x counts as used.
      if (auto r = collect_used(text, body_from, next, bound, result.used_names); !r) return std::unexpected(r.error());
      for (const NameOccurrence& target : targets) bound.push_back(target);
      result.loop_variables.insert(result.loop_variables.end(), targets.begin(), targets.end());
    } else if (auto r = collect_used(text, body_from, next, bound, result.used_names); !r) {
      return std::unexpected(r.error());
    }
    // A body that is empty or blank is an error, reported as a zero-length range at the point
    // where it ends.
    if (body_from >= next || text.substr(body_from, next - body_from).find_first_not_of(" \t\n") == std::string_view::npos) {
      return std::unexpected(std::string("Parse error: invalid syntax at byte range ") + std::to_string(next) + ".." + std::to_string(next));
    }
  }
  return result;
}

}  // namespace nelvo_template_parser
