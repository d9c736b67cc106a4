// INTERIM seam: a token-level approximation of the Python expression analysis, used until the
// safe expression rewriter lands. It knows names, attributes, keyword arguments, walrus
// targets, comprehension targets, strings and comments; it does not parse Python.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "nelvo_template_parser/python_backend.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace nelvo_template_parser {
namespace {

// `literal` covers numbers as well as strings; `op` takes whatever is left, brackets included.
enum class Kind { name, keyword, op, literal };

// A token and its byte range, end excluded. `text` is a view into the scanned text, so a piece
// must not outlive it.
struct Piece {
  Kind kind;
  std::string_view text;
  std::size_t start;
  std::size_t end;
};

// Words listed here are not reported as variables. The array size has to match the list, as a
// larger one would add empty entries.
constexpr std::array<std::string_view, 24> kKeywords = {
    "False", "None",   "True",   "and",  "as",   "assert", "async", "await", "else", "for",   "from",  "if",
    "import", "in",    "is",     "lambda", "not", "or",    "pass",  "yield", "del",  "while", "with",  "return"};

bool is_keyword(std::string_view text) { return std::ranges::find(kKeywords, text) != kKeywords.end(); }

// A non-empty `error` means failure, and `pieces` may then stop part way.
struct Scan {
  std::vector<Piece> pieces;
  std::vector<ExpressionComment> comments;
  std::string error;
};

NameOccurrence occurrence(std::string_view text, std::size_t start, std::size_t end, bool lf_only) {
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < start; ++i) {
    if (text[i] == '\n' || (!lf_only && text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      line_start = i + 1;
    }
  }
  return {std::string(text.substr(start, end - start)), start, end, line,
          1 + unicode::count_chars(text.substr(line_start, start - line_start))};
}

// Cuts the text into pieces from left to right, then runs a few checks on the result and keeps the
// first error. Empty text gives no pieces and no error. `i` has to stay on a character boundary
// for decode_at, which holds after a string because its closing quote is ASCII.
Scan scan(std::string_view text, bool lf_only) {
  Scan out;
  std::vector<char> brackets;
  std::size_t i = 0;
  while (i < text.size()) {
    const unicode::DecodedChar c = unicode::decode_at(text, i);
    const char byte = text[i];
    // A backslash outside a string continues a line in Python, so it is skipped like white space.
    if (byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\\') {
      ++i;
    } else if (byte == '#') {
      std::size_t end = text.find_first_of("\r\n", i);
      if (end == std::string_view::npos) end = text.size();
      // The comment is stored twice, with its `#` and without. The line end is left for the next
      // round.
      out.comments.push_back({occurrence(text, i, end, lf_only), occurrence(text, i + 1, end, lf_only)});
      i = end;
    } else if (byte == '"' || byte == '\'') {
      // `""` is not a triple quote: only one quote opens the string and the second closes it.
      const bool triple = text.substr(i, 3) == std::string(3, byte);
      const std::string closing(triple ? 3 : 1, byte);
      std::size_t j = i + closing.size();
      while (j < text.size() && text.substr(j, closing.size()) != closing) j += text[j] == '\\' ? 2 : 1;
      // The search skips two bytes at a backslash and can pass the end, hence `>=`.
      if (j >= text.size()) {
        out.error = "Parse error: unterminated string literal at byte range " + std::to_string(i) + ".." +
                    std::to_string(text.size());
        return out;
      }
      // A name of at most two bytes that touches the quote is taken as a string prefix. In `rb"x"`
      // the piece `rb` is removed and the literal covers 0..5; otherwise `rb` would be reported as
      // a variable.
      const std::size_t begin = !out.pieces.empty() && out.pieces.back().kind == Kind::name &&
                                        out.pieces.back().end == i && out.pieces.back().text.size() <= 2
                                    ? out.pieces.back().start
                                    : i;
      if (begin != i) out.pieces.pop_back();
      j += closing.size();
      out.pieces.push_back({Kind::literal, text.substr(begin, j - begin), begin, j});
      i = j;
    } else if (c.code_point == '_' || unicode::is_xid_start(c.code_point)) {
      std::size_t j = i + c.length;
      while (j < text.size()) {
        const unicode::DecodedChar next = unicode::decode_at(text, j);
        if (next.code_point != '_' && !unicode::is_xid_continue(next.code_point)) break;
        j += next.length;
      }
      const std::string_view word = text.substr(i, j - i);
      out.pieces.push_back({is_keyword(word) ? Kind::keyword : Kind::name, word, i, j});
      i = j;
    } else if (byte >= '0' && byte <= '9') {
      // Takes `1_000`, `0x1F` and `1.5` whole. `1e-5` comes out as `1e`, `-` and `5`, which the
      // checks below accept.
      std::size_t j = i;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '.')) ++j;
      out.pieces.push_back({Kind::literal, text.substr(i, j - i), i, j});
      i = j;
    } else {
      std::size_t length = c.length;
      // `:=` and `==` must stay whole because the analysis looks for an exact `:=` or `=` after a
      // name; split, the `a` in `f(a==b)` would pass for a keyword argument.
      if (text.substr(i, 2) == ":=" || text.substr(i, 2) == "==" || text.substr(i, 2) == "**") length = 2;
      if (byte == '(' || byte == '[' || byte == '{') brackets.push_back(byte);
      if (byte == ')' || byte == ']' || byte == '}') {
        // The closing bracket must match the innermost open one, so `(]` fails at the `]`.
        const char open = byte == ')' ? '(' : byte == ']' ? '[' : '{';
        if (brackets.empty() || brackets.back() != open) {
          out.error = "Parse error: unmatched '" + std::string(1, byte) + "' at byte range " + std::to_string(i) +
                      ".." + std::to_string(i + 1) + ": '" + std::string(1, byte) + "'";
          return out;
        }
        brackets.pop_back();
      }
      out.pieces.push_back({Kind::op, text.substr(i, length), i, i + length});
      i += length;
    }
  }
  const auto syntax_error_at = [&](const Piece& piece) {
    out.error = "Parse error: invalid syntax at byte range " + std::to_string(piece.start) + ".." +
                std::to_string(piece.end) + ": '" + std::string(piece.text) + "'";
  };
  // An expression can start with an opening bracket or one of the unary signs and stars, but not
  // with an operator such as `/`.
  if (!out.pieces.empty() && out.pieces.front().kind == Kind::op &&
      std::string_view("([{-+~*").find(out.pieces.front().text.front()) == std::string_view::npos) {
    syntax_error_at(out.pieces.front());
    return out;
  }
  for (std::size_t k = 1; k < out.pieces.size(); ++k) {
    const Piece& before = out.pieces[k - 1];
    const Piece& piece = out.pieces[k];
    // Two values in a row need something between them: `user name` fails at 5..9. Adjacent
    // literals pass, since Python joins neighbouring strings.
    if ((before.kind == Kind::name || before.kind == Kind::literal) && piece.kind == Kind::name) {
      syntax_error_at(piece);
      return out;
    }
  }
  const auto has_word = [&](std::string_view word) {
    return std::ranges::any_of(out.pieces, [&](const Piece& piece) { return piece.kind == Kind::keyword && piece.text == word; });
  };
  // A `for` lifts the demand for `else`, because the `if` may then be the filter of a
  // comprehension.
  if (has_word("if") && !has_word("else") && !has_word("for")) {
    out.error = "Parse error: expected 'else' after 'if' expression at byte range 0.." + std::to_string(text.size());
    return out;
  }
  // An open bracket is reported ahead of a dangling operator: `(a +` complains about the `(` at
  // 4..4, while `a +` complains about the `+` at 2..3.
  if (!brackets.empty()) {
    out.error = "Parse error: '" + std::string(1, brackets.back()) + "' was never closed at byte range " +
                std::to_string(text.size()) + ".." + std::to_string(text.size());
  } else if (!out.pieces.empty() && out.pieces.back().kind == Kind::op &&
             std::string_view(")]}").find(out.pieces.back().text) == std::string_view::npos) {
    out.error = "Parse error: invalid syntax at byte range " + std::to_string(out.pieces.back().start) + ".." +
                std::to_string(out.pieces.back().end) + ": '" + std::string(out.pieces.back().text) + "'";
  } else if (!out.pieces.empty() && (out.pieces.back().text == "in" || out.pieces.back().text == "for")) {
    out.error = "Parse error: invalid syntax at byte range " + std::to_string(text.size()) + ".." +
                std::to_string(text.size());
  }
  return out;
}

bool is_op(const Piece& piece, std::string_view text) { return piece.kind == Kind::op && piece.text == text; }

// Collects the names an expression binds itself, so that they are not reported as coming from the
// template's variables. In `[k for k, v in d]` these are `k` and `v`, and in `lambda x: x + y`
// just `x`. The views point into the scanned text.
std::vector<std::string_view> comprehension_targets(const std::vector<Piece>& pieces) {
  std::vector<std::string_view> bound;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].text == "lambda") {
      for (std::size_t j = i + 1; j < pieces.size() && !is_op(pieces[j], ":"); ++j) {
        if (pieces[j].kind == Kind::name) bound.push_back(pieces[j].text);
      }
    }
    if (pieces[i].text != "for") continue;
    for (std::size_t j = i + 1; j < pieces.size() && pieces[j].text != "in"; ++j) {
      if (pieces[j].kind == Kind::name) bound.push_back(pieces[j].text);
    }
  }
  return bound;
}

}  // namespace

// Scans the text, then sorts its names into assigned and referenced ones. `[x for x in items if
// x.ok(k=n)]` reports `items` and `n`: `x` is bound, `ok` is an attribute and `k` a keyword
// argument. A name used twice is listed twice.
std::expected<ExpressionAnalysis, std::string> interim_analyze_python(std::string_view text, bool lf_only) {
  Scan scanned = scan(text, lf_only);
  if (!scanned.error.empty()) return std::unexpected(scanned.error);
  const std::vector<Piece>& pieces = scanned.pieces;
  const std::vector<std::string_view> bound = comprehension_targets(pieces);
  ExpressionAnalysis analysis;
  // Only the comments are moved out; `pieces` still refers to the list inside `scanned`.
  analysis.comments = std::move(scanned.comments);
  int depth = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (piece.kind == Kind::op && std::string_view("([{").find(piece.text) != std::string_view::npos) ++depth;
    // The depth cannot fall below zero, as scan() has already refused unmatched brackets.
    if (piece.kind == Kind::op && std::string_view(")]}").find(piece.text) != std::string_view::npos) --depth;
    if (piece.kind != Kind::name) continue;
    if (i > 0 && is_op(pieces[i - 1], ".")) continue;
    const bool next_is = i + 1 < pieces.size();
    // This test precedes the one for bound names, so a walrus target is recorded even when a
    // comprehension binds the same name.
    if (next_is && is_op(pieces[i + 1], ":=")) {
      analysis.assigned.push_back(occurrence(text, piece.start, piece.end, lf_only));
      continue;
    }
    // The depth test limits this to names within brackets, where a call's keyword arguments stand.
    if (next_is && is_op(pieces[i + 1], "=") && depth > 0) continue;  // a keyword argument
    if (std::ranges::find(bound, piece.text) != bound.end()) continue;
    analysis.referenced.push_back(occurrence(text, piece.start, piece.end, lf_only));
  }
  return analysis;
}

}  // namespace nelvo_template_parser
