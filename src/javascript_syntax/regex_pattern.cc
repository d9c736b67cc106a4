/*
 * Decides whether a JavaScript regular expression is well formed under its `u` and `v` flags,
 * without building a tree or matching anything. check_regex_pattern decodes the text into code
 * points and gives them to a PatternChecker, which passes over them twice: the first pass gathers
 * group names and counts groups, the second checks the syntax, so a back-reference may stand
 * before its group. Both passes move the same position, which the first one resets. Failure
 * travels up as false or an empty optional, and a flag tells an exhausted stack from a malformed
 * pattern.
 */
#include "javascript_syntax/regex_pattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "javascript_syntax/scanner/scanner.h"
#include "javascript_syntax/unicode_properties.h"
#include "keyed_hash/keyed_hash.h"
#include "stack_guard/stack_guard.h"
#include "unicode/utf8.h"

namespace javascript_syntax {
namespace {

// Lies above the last code point, 0x10FFFF, so it equals no real character and fails the digit,
// hex and letter tests; loops built on those tests stop at the end by themselves.
constexpr char32_t kEnd = 0xFFFFFFFF;
// Classes nested deeper than this (with `v`) make a pattern invalid, on every thread alike; the
// stack guard keeps shallower nesting off the end of a small stack.
constexpr int kMaxClassNesting = 200;

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_hex(char32_t c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Needs a character that passed is_hex. Setting bit 0x20 folds upper case into lower: `F` is 0x46,
// becomes 0x66, and less 0x61 plus 10 gives 15.
std::uint32_t hex_value(char32_t c) { return is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
bool is_lead_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_trail_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool is_syntax_character(char32_t c) { return c < 0x80 && std::u32string_view(U"^$\\.*+?()[]{}|/").find(c) != std::u32string_view::npos; }

// One class element: a single character (with the code units it ends a range with on either
// side, which differ for an astral character read as two units), or a set (`\d`, `\p{...}`).
struct ClassAtom {
  // A set cannot be the end of a range, so the two range fields mean nothing when this is true.
  bool is_set = false;
  // True when the element may match something other than exactly one character; a negated class
  // with `v` must not hold such an element.
  bool may_contain_strings = false;
  char32_t as_range_start = 0;  // the unit a range starting here begins at
  char32_t as_range_end = 0;    // the unit a range ending here ends at
};

// Good for one check: check() relies on the group count, the names and the stack flag being as the
// constructor left them.
class PatternChecker {
 public:
  PatternChecker(std::u32string pattern, bool unicode, bool sets)
      : p_(std::move(pattern)), unicode_mode_(unicode || sets), sets_(sets) {}

  PatternCheck check() {
    if (!collect_groups()) return PatternCheck::invalid;
    bool valid = parse_disjunction();
    // Tested before the result, because running out of stack also makes parse_disjunction return
    // false and would otherwise be reported as invalid.
    if (out_of_stack_) return PatternCheck::too_deep_for_stack;
    return valid ? PatternCheck::valid : PatternCheck::invalid;
  }

 private:
  char32_t peek(std::size_t ahead = 0) const { return pos_ + ahead < p_.size() ? p_[pos_ + ahead] : kEnd; }
  bool eat(char32_t c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  // Group names and the count of capturing groups, which back-references may name before the
  // group itself appears.
  bool collect_groups() {
    // Parentheses inside a class are ordinary characters, so `[(]` opens no group. Only with `v`
    // do classes nest; otherwise a `[` within a class leaves the depth at 1.
    int class_depth = 0;
    for (pos_ = 0; pos_ < p_.size(); ++pos_) {
      char32_t c = p_[pos_];
      if (c == '\\') {
        // Steps onto the escaped character, and the loop then steps past it, so `\(` and `\[` open
        // nothing.
        ++pos_;
      } else if (class_depth > 0) {
        if (c == ']') --class_depth;
        if (c == '[' && sets_) ++class_depth;
      } else if (c == '[') {
        class_depth = 1;
      } else if (c == '(' && peek(1) != '?') {
        ++group_count_;
      } else if (c == '(' && peek(2) == '<' && peek(3) != '=' && peek(3) != '!') {
        ++group_count_;
        pos_ += 3;
        std::optional<std::u32string> name = read_group_name();
        if (!name) return false;
        // insert reports false for a name already present, so a repeated name makes the pattern
        // invalid.
        if (!names_.insert(std::move(*name)).second) return false;
        // Makes up for the loop's own increment. In `(?<n>a)` the name starts at 3 and reading it
        // ends at 5; going back to 4 lets the loop resume at 5, on the `a`.
        --pos_;
      }
    }
    pos_ = 0;
    return true;
  }

  // `\u` escape after the backslash and `u`: four hex digits, or with the unicode flags (or in a
  // group name) a braced code point, and a lead and trail surrogate pair taken as one.
  std::optional<char32_t> read_unicode_escape(bool braces_allowed) {
    if (braces_allowed && eat('{')) {
      std::uint32_t value = 0;
      std::size_t digits = 0;
      for (; is_hex(peek()); ++pos_, ++digits) {
        value = value * 16 + hex_value(peek());
        // Checked after each digit, so value stays small enough for the next multiplication by 16,
        // however many digits follow.
        if (value > 0x10FFFF) return std::nullopt;
      }
      if (digits == 0 || !eat('}')) return std::nullopt;
      return value;
    }
    std::optional<char32_t> unit = read_hex_digits(4);
    if (!unit || !braces_allowed || !is_lead_surrogate(*unit)) return unit;
    if (peek() == '\\' && peek(1) == 'u') {
      std::size_t saved = pos_;
      pos_ += 2;
      std::optional<char32_t> trail = read_hex_digits(4);
      if (trail && is_trail_surrogate(*trail)) return 0x10000 + ((*unit - 0xD800) << 10) + (*trail - 0xDC00);
      // The second escape was no trail surrogate, so it is left unread and the lead stands alone.
      pos_ = saved;
    }
    return unit;
  }

  // Reads exactly `count` digits or none: pos_ moves only on success, so a caller can fall back to
  // another reading from the same place.
  std::optional<char32_t> read_hex_digits(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (!is_hex(peek(static_cast<std::size_t>(i)))) return std::nullopt;
      value = value * 16 + hex_value(peek(static_cast<std::size_t>(i)));
    }
    pos_ += static_cast<std::size_t>(count);
    return value;
  }

  // A group name after `<`, through the closing `>`.
  std::optional<std::u32string> read_group_name() {
    std::u32string name;
    while (!eat('>')) {
      char32_t c = peek();
      if (c == kEnd) return std::nullopt;
      ++pos_;
      if (c == '\\') {
        if (!eat('u')) return std::nullopt;
        std::optional<char32_t> escaped = read_unicode_escape(true);
        if (!escaped) return std::nullopt;
        c = *escaped;
      } else if (is_lead_surrogate(c) && is_trail_surrogate(peek())) {
        // A pair may also arrive as two separate surrogates in the text itself, and the name tests
        // need the one character they form.
        c = 0x10000 + ((c - 0xD800) << 10) + (peek() - 0xDC00);
        ++pos_;
      }
      // The two joiners, U+200C and U+200D, may appear in a name but not start it.
      bool fits = c == '$' || c == '_' ||
                  (name.empty() ? is_name_start(c) : is_name_part(c)) ||
                  (!name.empty() && (c == 0x200C || c == 0x200D));
      if (!fits) return std::nullopt;
      name.push_back(c);
    }
    if (name.empty()) return std::nullopt;
    return name;
  }

  // Checks the whole pattern in one loop. Open groups are kept in a vector instead of by
  // recursion, so deeply nested groups use no call stack. can_quantify says whether what was just
  // read may be repeated; it starts out false, which makes a leading `*` invalid.
  bool parse_disjunction() {
    enum class Group : std::uint8_t { plain, lookahead, lookbehind };
    std::vector<Group> open;
    bool can_quantify = false;
    while (pos_ < p_.size()) {
      char32_t c = p_[pos_++];
      switch (c) {
        case '|':
        case '^':
        case '$': can_quantify = false; break;
        case '(': {
          // A group stays plain for `(`, `(?:` and a named group. The name was stored by
          // collect_groups, so reading it again serves only to move past it.
          Group group = Group::plain;
          if (eat('?')) {
            if (eat('=') || eat('!')) {
              group = Group::lookahead;
            } else if (eat('<')) {
              if (eat('=') || eat('!')) {
                group = Group::lookbehind;
              } else if (!read_group_name()) {
                return false;
              }
            } else if (!eat(':')) {
              return false;
            }
          }
          open.push_back(group);
          can_quantify = false;
          break;
        }
        case ')': {
          if (open.empty()) return false;
          Group group = open.back();
          open.pop_back();
          // A lookahead may be repeated only without the unicode flags, a lookbehind not at all:
          // `(?=a)*` can pass, `(?<=a)*` cannot.
          can_quantify = group == Group::plain || (group == Group::lookahead && !unicode_mode_);
          break;
        }
        case '*':
        case '+':
        case '?':
          if (!can_quantify) return false;
          eat('?');
          can_quantify = false;
          break;
        case '{': {
          std::size_t saved = pos_;
          std::optional<bool> in_order = read_braced_quantifier();
          // Anything shaped like a quantifier is held to the rules in both modes, so `a{2,1}`
          // fails even without flags; `a{,5}` has no lower bound, is no quantifier, and goes to
          // the branch below.
          if (in_order) {
            if (!can_quantify || !*in_order) return false;
            eat('?');
            can_quantify = false;
          } else {
            if (unicode_mode_) return false;
            pos_ = saved;  // a lone brace is a character of the web's reading
            can_quantify = true;
          }
          break;
        }
        case '}':
        case ']':
          if (unicode_mode_) return false;
          can_quantify = true;
          break;
        case '[':
          if (!(sets_ ? parse_set_class(0).has_value() : parse_class())) return false;
          can_quantify = true;
          break;
        case '\\': {
          std::optional<bool> quantifiable = parse_atom_escape();
          if (!quantifiable) return false;
          can_quantify = *quantifiable;
          break;
        }
        default: can_quantify = true; break;
      }
    }
    // A group still open at the end makes the pattern invalid.
    return open.empty();
  }

  // `{n}`, `{n,}` or `{n,m}` after the `{`: whether its bounds are in order, or nothing when the
  // text is no quantifier.
  std::optional<bool> read_braced_quantifier() {
    auto read_number = [&](std::uint64_t& value) {
      std::size_t digits = 0;
      // Capped at UINT32_MAX on each digit, so the 64-bit product cannot overflow however long the
      // number is.
      for (value = 0; is_digit(peek()); ++pos_, ++digits) value = std::min<std::uint64_t>(value * 10 + (peek() - '0'), UINT32_MAX);
      return digits > 0;
    };
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    if (!read_number(low)) return std::nullopt;
    bool bounded = false;
    // In `{3,}` no digits follow the comma, so bounded stays false and there is no upper limit to
    // compare; `{3,2}` is bounded and gives false.
    if (eat(',')) bounded = read_number(high);
    if (!eat('}')) return std::nullopt;
    return !bounded || low <= high;
  }

  // After a backslash outside a class: nothing when malformed, else whether a quantifier may
  // follow (assertions take none).
  std::optional<bool> parse_atom_escape() {
    char32_t c = peek();
    if (c == kEnd) return std::nullopt;
    ++pos_;
    switch (c) {
      case 'b':
      case 'B': return false;
      case 'k':
        // Without the unicode flags and without named groups, `\k` is merely the letter.
        if (!unicode_mode_ && names_.empty()) return true;
        if (!eat('<')) return std::nullopt;
        {
          std::optional<std::u32string> name = read_group_name();
          if (!name || !names_.contains(*name)) return std::nullopt;
        }
        return true;
      case '0':
        // `\0` is the null character. Without the unicode flags, digits after it are left for the
        // main loop to read.
        if (unicode_mode_ && is_digit(peek())) return std::nullopt;
        return true;
      case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
        std::uint64_t value = c - '0';
        // The cap keeps a very long number from wrapping round to that of an existing group.
        for (; is_digit(peek()); ++pos_) value = std::min<std::uint64_t>(value * 10 + (peek() - '0'), UINT32_MAX);
        // Without the unicode flags a number past the groups is an octal escape or a digit.
        if (unicode_mode_ && value > group_count_) return std::nullopt;
        return true;
      }
      default: {
        std::optional<ClassAtom> atom = parse_character_escape(c, false);
        if (!atom) return std::nullopt;
        return true;
      }
    }
  }

  // The escapes outside and inside classes share, after the backslash and `c`.
  std::optional<ClassAtom> parse_character_escape(char32_t c, bool in_class) {
    auto character = [](char32_t value) { return ClassAtom{false, false, value, value}; };
    switch (c) {
      case 'd': case 'D': case 's': case 'S': case 'w': case 'W': return ClassAtom{true, false, 0, 0};
      case 'p':
      case 'P': {
        // Without the unicode flags `\p` is the letter, and a following `{` is read on its own.
        if (!unicode_mode_) return character(c);
        std::optional<bool> strings = parse_property(c == 'P');
        if (!strings) return std::nullopt;
        return ClassAtom{true, *strings, 0, 0};
      }
      case 'f': return character('\f');
      case 'n': return character('\n');
      case 'r': return character('\r');
      case 't': return character('\t');
      case 'v': return character('\v');
      case 'c':
        // Control escapes keep the low five bits: `J` is 74 and gives 10, and so does `j`, 106.
        if (is_ascii_letter(peek())) return character(p_[pos_++] % 32);
        if (unicode_mode_) return std::nullopt;
        if (in_class && (is_digit(peek()) || peek() == '_')) return character(p_[pos_++] % 32);
        --pos_;  // the web's reading: a backslash, then `c` read again as itself
        return character('\\');
      case 'x': {
        std::optional<char32_t> value = read_hex_digits(2);
        if (value) return character(*value);
        if (unicode_mode_) return std::nullopt;
        return character('x');
      }
      case 'u': {
        std::optional<char32_t> value = read_unicode_escape(unicode_mode_);
        if (value) return character(*value);
        if (unicode_mode_) return std::nullopt;
        return character('u');
      }
      default:
        if (unicode_mode_) {
          // In unicode mode only characters with a meaning in the syntax may be escaped to
          // themselves, so `\a` is refused.
          if (is_syntax_character(c) || (in_class && c == '-')) return character(c);
          return std::nullopt;
        }
        // With named groups `\k` is a reference, never the letter.
        if (c == 'k' && !names_.empty()) return std::nullopt;
        return character(c);
    }
  }

  // `{Name}` or `{Name=Value}` after `\p` or `\P`: nothing when unknown, else whether it may
  // match strings (the emoji sequence properties, only with `v`).
  std::optional<bool> parse_property(bool negated) {
    if (!eat('{')) return std::nullopt;
    std::string name;
    std::string value;
    // Points at the part being filled. The first `=` moves it on to the value; a second one fits
    // no branch and fails, as does the end of the text.
    std::string* into = &name;
    while (!eat('}')) {
      char32_t c = peek();
      if (c == '=' && into == &name) {
        into = &value;
      } else if (is_ascii_letter(c) || is_digit(c) || c == '_') {
        into->push_back(static_cast<char>(c));
      } else {
        return std::nullopt;
      }
      ++pos_;
    }
    if (into == &value) return is_valid_property_value(name, value) ? std::optional<bool>(false) : std::nullopt;
    if (is_lone_property(name)) return false;
    // A property of strings has no complement in single characters, so `\P` does not accept one.
    if (sets_ && !negated && is_property_of_strings(name)) return true;
    return std::nullopt;
  }

  // A class without `v`, after the `[`.
  bool parse_class() {
    eat('^');
    while (!eat(']')) {
      if (peek() == kEnd) return false;
      std::optional<ClassAtom> from = parse_class_atom();
      if (!from) return false;
      // A `-` right before the closing bracket starts no range: in `[a-]` it is read as a member
      // on the next turn.
      if (peek() != '-' || peek(1) == ']' || peek(1) == kEnd) continue;
      ++pos_;
      std::optional<ClassAtom> to = parse_class_atom();
      if (!to) return false;
      if (from->is_set || to->is_set) {
        if (unicode_mode_) return false;  // the web's reading takes `[\w-a]` as three members
      } else if (from->as_range_start > to->as_range_end) {
        return false;
      }
    }
    return true;
  }

  std::optional<ClassAtom> parse_class_atom() {
    // The caller must have made sure that a character is left, since this reads without a bounds
    // check.
    char32_t c = p_[pos_++];
    if (c != '\\') return source_character(c);
    c = peek();
    if (c == kEnd) return std::nullopt;
    ++pos_;
    // Inside a class `\b` is the backspace character, 8, not a word boundary.
    if (c == 'b') return ClassAtom{false, false, 8, 8};
    if (c == '-' && unicode_mode_) return ClassAtom{false, false, '-', '-'};
    if (is_digit(c)) {
      if (unicode_mode_) {
        if (c != '0' || is_digit(peek())) return std::nullopt;
        return ClassAtom{false, false, 0, 0};
      }
      if (c >= '8') return ClassAtom{false, false, c, c};
      std::uint32_t value = c - '0';
      // Takes up to three octal digits while the value stays within 255. `\400` gives 4, then 32;
      // a third digit would make 256, so the last `0` is left as a character of its own.
      for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7' && value * 8 + (peek() - '0') <= 0377; ++digits) {
        value = value * 8 + (p_[pos_++] - '0');
      }
      return ClassAtom{false, false, value, value};
    }
    return parse_character_escape(c, true);
  }

  // A character as written. Without the unicode flags an astral character is two code units:
  // a range starts at its trail unit and ends at its lead unit.
  ClassAtom source_character(char32_t c) const {
    if (c < 0x10000 || unicode_mode_) return ClassAtom{false, false, c, c};
    // U+1F600 becomes lead 0xD83D and trail 0xDE00. A range from it to U+1F64F therefore compares
    // 0xDE00 with 0xD83D and is refused without the unicode flags.
    char32_t lead = 0xD800 + ((c - 0x10000) >> 10);
    char32_t trail = 0xDC00 + ((c - 0x10000) & 0x3FF);
    return ClassAtom{false, false, trail, lead};
  }

  // A class with `v`, after the `[`: nothing when malformed, else whether it may match strings.
  std::optional<bool> parse_set_class(int depth) {
    if (depth > kMaxClassNesting) return std::nullopt;
    if (stack_guard::exhausted()) {
      out_of_stack_ = true;  // every caller gives up on the nothing returned
      return std::nullopt;
    }
    bool negated = eat('^');
    // An empty class is valid, negated or not, and holds no strings.
    if (eat(']')) return false;
    std::optional<ClassAtom> first = parse_set_operand(depth);
    if (!first) return std::nullopt;
    bool may_contain_strings = first->may_contain_strings;
    auto at_operator = [&](char32_t op) { return peek() == op && peek(1) == op; };
    if (at_operator('&') || at_operator('-')) {
      char32_t op = peek();
      while (!eat(']')) {
        // One class keeps to one operator, so `[a&&b--c]` fails here.
        if (!at_operator(op)) return std::nullopt;
        pos_ += 2;
        if (op == '&' && peek() == '&') return std::nullopt;
        std::optional<ClassAtom> operand = parse_set_operand(depth);
        if (!operand) return std::nullopt;
        // An intersection can hold strings only if all its operands can. A subtraction merely
        // removes from the first operand, so that one's answer stands.
        if (op == '&') may_contain_strings = may_contain_strings && operand->may_contain_strings;
      }
    } else {
      std::optional<ClassAtom> last = first;
      while (true) {
        // `last` is the element that may start a range; a doubled `-` is the subtraction operator
        // and not a range.
        if (last && !last->is_set && peek() == '-' && peek(1) != '-') {
          ++pos_;
          std::optional<ClassAtom> to = parse_set_character();
          if (!to || last->as_range_start > to->as_range_end) return std::nullopt;
          // The end of a range cannot start another. In `[a-c-e]` the second `-` is then read as a
          // character, which must be escaped with `v`, and the class fails.
          last.reset();
          continue;
        }
        if (eat(']')) break;
        // An operator is accepted only directly after the first operand, so `[ab&&c]` is refused.
        if (at_operator('&') || at_operator('-')) return std::nullopt;
        last = parse_set_operand(depth);
        if (!last) return std::nullopt;
        may_contain_strings = may_contain_strings || last->may_contain_strings;
      }
    }
    // The complement of a class is defined over single characters, so it cannot be taken of one
    // that may match strings.
    if (negated && may_contain_strings) return std::nullopt;
    return may_contain_strings;
  }

  // A nested class, `\q{...}`, a class escape, or one character.
  std::optional<ClassAtom> parse_set_operand(int depth) {
    if (eat('[')) {
      std::optional<bool> strings = parse_set_class(depth + 1);
      if (!strings) return std::nullopt;
      return ClassAtom{true, *strings, 0, 0};
    }
    if (peek() == '\\' && peek(1) == 'q' && peek(2) == '{') {
      pos_ += 3;
      return parse_string_disjunction();
    }
    if (peek() == '\\' && std::u32string_view(U"dDsSwWpP").find(peek(1)) != std::u32string_view::npos) {
      pos_ += 2;
      return parse_character_escape(p_[pos_ - 1], true);
    }
    return parse_set_character();
  }

  // `\q{a|bc|}` after the `{`.
  std::optional<ClassAtom> parse_string_disjunction() {
    bool may_contain_strings = false;
    std::size_t length = 0;
    while (true) {
      if (eat('}') || eat('|')) {
        // length counts the characters since the last bar, and any alternative not exactly one
        // long is a string. `\q{a|bc|}` has lengths 1, 2 and 0 and so may contain strings;
        // `\q{a|b}` does not.
        may_contain_strings = may_contain_strings || length != 1;
        length = 0;
        if (p_[pos_ - 1] == '}') return ClassAtom{true, may_contain_strings, 0, 0};
        continue;
      }
      if (!parse_set_character()) return std::nullopt;
      ++length;
    }
  }

  std::optional<ClassAtom> parse_set_character() {
    char32_t c = peek();
    if (c == kEnd) return std::nullopt;
    ++pos_;
    if (c == '\\') {
      char32_t e = peek();
      if (e == kEnd) return std::nullopt;
      ++pos_;
      if (e == 'b') return ClassAtom{false, false, 8, 8};
      // These punctuators may be escaped with `v` although they are no syntax characters, so
      // parse_character_escape would refuse them.
      if (e < 0x80 && std::u32string_view(U"&-!#%,:;<=>@`~").find(e) != std::u32string_view::npos) {
        return ClassAtom{false, false, e, e};
      }
      if (e == '0') {
        if (is_digit(peek())) return std::nullopt;
        return ClassAtom{false, false, 0, 0};
      }
      // Sets, `\q` and back-references are no single characters, so they cannot end a range or
      // stand inside `\q{...}`.
      if (std::u32string_view(U"dDsSwWpPq123456789").find(e) != std::u32string_view::npos) return std::nullopt;
      return parse_character_escape(e, false);
    }
    // With `v` these have a role in the class syntax and must be escaped to be members.
    if (c < 0x80 && std::u32string_view(U"()[]{}/-|").find(c) != std::u32string_view::npos) return std::nullopt;
    if (c < 0x80 && c == peek() && std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos) {
      return std::nullopt;  // reserved double punctuators
    }
    return ClassAtom{false, false, c, c};
  }

  std::u32string p_;
  std::size_t pos_ = 0;
  // Also true when only `v` is given, as that flag brings the stricter unicode rules with it.
  bool unicode_mode_;
  bool sets_;
  std::uint32_t group_count_ = 0;
  bool out_of_stack_ = false;
  // Complete once collect_groups has returned; the second pass only looks names up, and whether
  // any exist decides how `\k` is read.
  std::unordered_set<std::u32string, keyed_hash::TextHash, std::equal_to<>> names_;
};

}  // namespace

// Only `u` and `v` change the syntax checked here; other flags are ignored and not validated.
PatternCheck check_regex_pattern(std::string_view pattern, std::string_view flags) {
  std::u32string code_points;
  // Each code point takes at least one byte, so the byte length is enough room for all of them.
  code_points.reserve(pattern.size());
  for (std::size_t at = 0; at < pattern.size();) {
    unicode::DecodedChar decoded = unicode::decode_at_allowing_surrogates(pattern, at);
    code_points.push_back(decoded.code_point);
    at += decoded.length;
  }
  bool unicode = flags.find('u') != std::string_view::npos;
  bool sets = flags.find('v') != std::string_view::npos;
  return PatternChecker(std::move(code_points), unicode, sets).check();
}

}  // namespace javascript_syntax
