// Interpolations "{{ ... }}" with the scanner that finds where their Python expression ends,
// template comments "{# ... #}", plain text, and WHITESPACE.
#include <algorithm>

#include "template_grammar/template_recognizer.h"

namespace template_grammar {

bool TemplateRecognizer::template_expression() {
  if (!at("{{")) return s_.fail<kCompound>(Rule::template_expression);
  return s_.rule<kCompound>(Rule::template_expression, [&] {
    if (!s_.literal("{{")) return false;
    skip_whitespace();
    return python_expr() && s_.literal("}}");
  });
}

bool TemplateRecognizer::template_comment() {
  if (!at("{#")) return s_.fail<kAtomic>(Rule::template_comment);
  return s_.rule<kAtomic>(Rule::template_comment,
                          [&] { return s_.literal("{#") && template_comment_content() && s_.literal("#}"); });
}

bool TemplateRecognizer::template_comment_content() {
  return s_.rule<kAtomic>(Rule::template_comment_content, [&] {
    const std::size_t close = template_comment_close_.find(s_.position());
    s_.move_to(close == peg::SubstringFinder::npos ? s_.text().size() : close);
    return true;
  });
}

// Characters up to a "<" followed by an ASCII letter, "/", "!" or "?", a "{{", a "{#", or the end.
bool TemplateRecognizer::text() {
  return s_.rule<kAtomic>(Rule::text, [&] {
    const std::string_view input = s_.text();
    const std::size_t from = s_.position();
    std::size_t at = from;
    while (at < input.size()) {
      const char byte = input[at];
      if ((byte == '<' || byte == '{') && at + 1 < input.size()) {
        const char next = input[at + 1];
        if (byte == '<' ? is_ascii_letter(static_cast<unsigned char>(next)) || next == '/' || next == '!' || next == '?'
                        : next == '{' || next == '#') {
          break;
        }
      }
      ++at;  // the stops are ASCII, so stepping over the bytes of a longer character is safe
    }
    s_.add_steps(at - from);
    if (at == from) return false;
    s_.move_to(at);
    return true;
  });
}

// (python_comment | python_str_triple_double | python_str_triple_single | python_str_double |
//  python_str_single | python_nested_curly | python_other_char)*, where python_nested_curly is
// "{" python_expr "}". Nested braces are kept on an explicit stack of open levels instead of the
// call stack, so that no depth of nesting can exhaust it; each level is one running python_expr.
bool TemplateRecognizer::python_expr() {
  using State = peg::State<Rule>;
  python_levels_.clear();
  python_levels_.push_back({s_.enter<kCompound>(Rule::python_expr), State::Checkpoint{}});
  for (;;) {
    // Without records, a plain character fails every other item without a trace, so a stretch of
    // them is a run of python_other_char taken at once.
    if (!s_.keeps_records()) s_.characters(Rule::python_other_char, plain_python_end(s_.position()));
    if (python_piece()) continue;
    const State::Checkpoint before_brace = s_.checkpoint();
    if (s_.literal('{')) {
      python_levels_.push_back({s_.enter<kCompound>(Rule::python_expr), before_brace});
      continue;
    }
    if (python_other_char()) continue;
    // Nothing more matches: the innermost expression ends here, and the brace pair that opened it
    // must close; where it does not, the pair fails and its "{" is tried as a plain character.
    for (;;) {
      const PythonLevel level = python_levels_.back();
      python_levels_.pop_back();
      s_.leave<kCompound>(Rule::python_expr, level.mark, true);
      if (python_levels_.empty()) return true;
      if (s_.literal('}')) break;
      s_.restore(level.before_brace);
      if (python_other_char()) break;
    }
  }
}

// Where a stretch of characters from `from` that can only be python_other_char ends: at a quote,
// a "#", a brace, or the end. The stops are ASCII, so the scan can go byte by byte.
std::size_t TemplateRecognizer::plain_python_end(std::size_t from) const {
  const std::string_view input = s_.text();
  std::size_t at = from;
  while (at < input.size()) {
    const char byte = input[at];
    if (byte == '#' || byte == '"' || byte == '\'' || byte == '{' || byte == '}') break;
    ++at;
  }
  return at;
}

bool TemplateRecognizer::python_piece() {
  const int byte = s_.current_byte();
  if (byte != '#' && byte != '"' && byte != '\'') {
    // Each of the five begins with one of these bytes, so each fails at once.
    s_.fail<kAtomic>(Rule::python_comment);
    s_.fail<kAtomic>(Rule::python_str_triple_double);
    s_.fail<kAtomic>(Rule::python_str_triple_single);
    s_.fail<kAtomic>(Rule::python_str_double);
    return s_.fail<kAtomic>(Rule::python_str_single);
  }
  return python_comment() || python_str_triple_double() || python_str_triple_single() || python_str_double() ||
         python_str_single();
}

// "#" up to the first CR, LF or "}}", or to the end of the text.
bool TemplateRecognizer::python_comment() {
  if (!at("#")) return s_.fail<kAtomic>(Rule::python_comment);
  return s_.rule<kAtomic>(Rule::python_comment, [&] {
    s_.literal('#');
    const std::string_view input = s_.text();
    const std::size_t from = s_.position();
    std::size_t at = from;
    while (at < input.size()) {
      const char byte = input[at];
      if (byte == '\n' || byte == '\r' || (byte == '}' && at + 1 < input.size() && input[at + 1] == '}')) break;
      ++at;
    }
    s_.add_steps(at - from);
    s_.move_to(at);
    return true;
  });
}

bool TemplateRecognizer::python_str_triple_double() {
  return python_triple_string(Rule::python_str_triple_double, "\"\"\"", triple_double_quote_);
}

bool TemplateRecognizer::python_str_triple_single() {
  return python_triple_string(Rule::python_str_triple_single, "'''", triple_single_quote_);
}

// No escapes: the first three quotes in a row after the opening ones close the string.
bool TemplateRecognizer::python_triple_string(Rule rule, std::string_view quotes, peg::SubstringFinder& closing) {
  if (!at(quotes)) return s_.fail<kAtomic>(rule);
  return s_.rule<kAtomic>(rule, [&] {
    s_.literal(quotes);
    const std::size_t close = closing.find(s_.position());
    if (close == peg::SubstringFinder::npos) return false;
    s_.move_to(close + quotes.size());
    return true;
  });
}

bool TemplateRecognizer::python_str_double() {
  return python_quoted_string(Rule::python_str_double, '"', double_string_fails_from_);
}

bool TemplateRecognizer::python_str_single() {
  return python_quoted_string(Rule::python_str_single, '\'', single_string_fails_from_);
}

// quote (python_esc | !quote ANY)* quote, where python_esc is a backslash and the character after
// it. The escape pairs and the quotes are ASCII, so the scan can go byte by byte.
bool TemplateRecognizer::python_quoted_string(Rule rule, char quote, std::size_t& fails_from) {
  if (s_.current_byte() != static_cast<unsigned char>(quote) || s_.position() >= fails_from) {
    return s_.fail<kAtomic>(rule);
  }
  return s_.rule<kAtomic>(rule, [&] {
    const std::size_t open = s_.position();
    const std::string_view input = s_.text();
    std::size_t at = open + 1;
    while (at < input.size()) {
      const char byte = input[at];
      if (byte == quote) {
        s_.add_steps(at - open);
        s_.move_to(at + 1);
        return true;
      }
      at += byte == '\\' ? 2 : 1;
    }
    s_.add_steps(input.size() - open);
    fails_from = open;
    return false;
  });
}

// Used only inside the string rules, which take the escape pair themselves; here for the rule's
// own recognition routine.
bool TemplateRecognizer::python_esc() {
  return s_.silent([&] { return s_.literal('\\') && s_.any(); });
}

bool TemplateRecognizer::python_nested_curly() {
  return s_.silent([&] { return s_.literal('{') && python_expr() && s_.literal('}'); });
}

bool TemplateRecognizer::python_other_char() {
  const int byte = s_.current_byte();
  if (byte == '}' || byte == '{' || byte < 0) return s_.fail<kNormal>(Rule::python_other_char);
  return s_.rule<kNormal>(Rule::python_other_char, [&] { return s_.any(); });
}

// WHITESPACE: " " | tab | LF | CR, silent and atomic, so it leaves no node and no record.
bool TemplateRecognizer::whitespace() {
  const int byte = s_.current_byte();
  if (byte != ' ' && byte != '\t' && byte != '\n' && byte != '\r') return false;
  s_.move_to(s_.position() + 1);
  return true;
}

// WHITESPACE*
bool TemplateRecognizer::skip_whitespace() {
  while (whitespace()) {
  }
  return true;
}

}  // namespace template_grammar
