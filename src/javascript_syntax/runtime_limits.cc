/*
 * Walks a script once with a rough tokenizer and estimates how deeply a parser would have to nest
 * it, stopping at the first point where a limit is passed. A stack of bracket levels records the
 * right-nested forms open at each level, and a running total of them makes the depth check cheap
 * after a token. Whether a slash divides or begins a regular expression is decided from the token
 * before it alone. Template text is read apart from ordinary tokens, and its substitutions go back
 * through the same token loop as bracket levels.
 */
#include "javascript_syntax/runtime_limits.h"

#include <cstdint>
#include <string>
#include <vector>

namespace javascript_syntax {
namespace {

// A node holds at most a handful of grammar symbols per level of nesting, so these keep every
// node's children well under 65,536.
constexpr std::size_t kUnscannedLength = 60000;
constexpr std::size_t kMaxCommentRun = 30000;
constexpr std::size_t kMaxNesting = 15000;

// Words after which a right-nested form continues: its stack entries stay open.
constexpr std::string_view kChainWords[] = {"if",   "else",  "while", "for",   "with",    "do",
                                            "new",  "typeof", "void", "delete", "await", "yield",
                                            "return", "throw", "case", "extends", "in",   "of"};

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80 || c == '\\';
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

class LimitScanner {
 public:
  explicit LimitScanner(std::string_view text) : text_(text) {}

  bool run() {
    // This bottom level is never popped, so `levels_.back()` is valid throughout the scan.
    levels_.push_back({'\0', 0});
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (is_space(c)) {
        ++at_;
        continue;
      }
      if (c == '/' && at_ + 1 < text_.size() && (text_[at_ + 1] == '/' || text_[at_ + 1] == '*')) {
        skip_comment();
        if (++comment_run_ > kMaxCommentRun) return false;
        continue;
      }
      // White space does not reach this reset, so comments separated only by blanks or line breaks
      // still form one run.
      comment_run_ = 0;
      if (!token(c)) return false;
    }
    // Reaching the end is success even with brackets, strings or templates left open: only the
    // limits decide, not the syntax.
    return true;
  }

 private:
  struct Level {
    char closer;         // the bracket that ends it; '`' for a template substitution
    std::size_t chain;   // right-nested forms open at this level
  };

  bool token(char c) {
    bool operand_next = true;  // a `/` after this starts a regular expression
    switch (c) {
      case '\'':
      case '"': skip_string(c); operand_next = false; break;
      case '`': ++at_; if (!scan_template()) return false; operand_next = false; break;
      case '(': case '[': case '{':
        levels_.push_back({c == '(' ? ')' : c == '[' ? ']' : '}', 0});
        ++at_;
        break;
      case ')': case ']': case '}':
        ++at_;
        if (levels_.size() > 1) {
          // The closer is kept before the pop to tell a substitution's `}` from a block's. In `${
          // {x} }` the inner brace ends a plain level, and only the outer one resumes the template
          // text.
          char closer = levels_.back().closer;
          open_chains_ -= levels_.back().chain;
          levels_.pop_back();
          if (closer == '`' && c == '}' && !scan_template()) return false;
        }
        operand_next = c == '}';
        break;
      case ';': case ',':
        ++at_;
        // A separator ends the level's open forms, except before `else`: in `if (a) b; else if (c)
        // d; else e` the count keeps growing along the chain.
        if (!else_follows()) {
          open_chains_ -= levels_.back().chain;
          levels_.back().chain = 0;
        }
        break;
      case '/':
        ++at_;
        if (previous_operand_next_) {
          skip_regex();
          operand_next = false;
        }
        break;
      default:
        if (is_word_char(c)) {
          std::size_t start = at_;
          while (at_ < text_.size() && is_word_char(text_[at_])) ++at_;
          std::string_view word = text_.substr(start, at_ - start);
          operand_next = false;
          for (std::string_view chain : kChainWords) {
            if (word == chain) {
              open_chain();
              operand_next = true;
            }
          }
        } else {
          // Assignments, arrows, conditionals, labels, `!`, `~`, `**` and unary signs open a
          // right-nested form; left-nested binary operators do not.
          ++at_;
          // Characters are counted singly, so `a = b = c` opens two forms and `===` three, an
          // overestimate. `**` opens one, at its first star.
          bool opens = c == '=' || c == '?' || c == ':' || c == '!' || c == '~' ||
                       (previous_operand_next_ && (c == '+' || c == '-')) ||
                       (c == '*' && at_ < text_.size() && text_[at_] == '*');
          if (opens) open_chain();
          operand_next = c != '.';
        }
        break;
    }
    // Updated last, because the cases above still need the previous token's value.
    previous_operand_next_ = operand_next;
    return nesting() <= kMaxNesting;
  }

  void open_chain() {
    ++levels_.back().chain;
    ++open_chains_;
  }

  std::size_t nesting() const { return levels_.size() + open_chains_; }

  bool else_follows() const {
    std::size_t next = at_;
    while (next < text_.size() && is_space(text_[next])) ++next;
    // The character after the four letters is tested so that a name such as `elsewhere` does not
    // count.
    return text_.substr(next, 4) == "else" && (next + 4 >= text_.size() || !is_word_char(text_[next + 4]));
  }

  void skip_comment() {
    if (text_[at_ + 1] == '/') {
      while (at_ < text_.size() && text_[at_] != '\n') ++at_;
      return;
    }
    std::size_t end = text_.find("*/", at_ + 2);
    at_ = end == std::string_view::npos ? text_.size() : end + 2;
  }

  // An escape skips two characters, which can leave `at_` beyond the end of the text; loops
  // therefore test it with `<`, not for equality.
  void skip_string(char quote) {
    ++at_;
    while (at_ < text_.size() && text_[at_] != quote && text_[at_] != '\n') at_ += text_[at_] == '\\' ? 2 : 1;
    ++at_;
  }

  void skip_regex() {
    // Within brackets a slash is literal, so `/[/]/` ends at its last slash.
    bool in_class = false;
    while (at_ < text_.size() && text_[at_] != '\n') {
      char c = text_[at_];
      if (c == '\\') {
        at_ += 2;
        continue;
      }
      ++at_;
      if (c == '[') in_class = true;
      if (c == ']') in_class = false;
      if (c == '/' && !in_class) break;
    }
    while (at_ < text_.size() && is_word_char(text_[at_])) ++at_;
  }

  // Reads template text up to its end or to a substitution, which opens a level.
  bool scan_template() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (c == '\\') {
        at_ += 2;
        continue;
      }
      if (c == '`') {
        ++at_;
        return true;
      }
      if (c == '$' && at_ + 1 < text_.size() && text_[at_ + 1] == '{') {
        at_ += 2;
        // Returning here hands the substitution to `token()`, which calls this method again at the
        // matching `}`.
        levels_.push_back({'`', 0});
        return nesting() <= kMaxNesting;
      }
      ++at_;
    }
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t comment_run_ = 0;
  bool previous_operand_next_ = true;
  // Equals the sum of `chain` over `levels_`; change both together.
  std::size_t open_chains_ = 0;
  std::vector<Level> levels_;
};

}  // namespace

bool within_runtime_limits(std::string_view text) {
  if (text.size() < kUnscannedLength) return true;
  return LimitScanner(text).run();
}

}  // namespace javascript_syntax
