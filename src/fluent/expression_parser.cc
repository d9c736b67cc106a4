// Expressions: placeables, select expressions, references, calls and literals.
#include <optional>
#include <unordered_set>

#include "fluent/characters.h"
#include "fluent/syntax_parser.h"
#include "keyed_hash/keyed_hash.h"
#include "stack_guard/stack_guard.h"
#include "unicode/utf8.h"

namespace fluent::detail {
// Counts one level of placeables, select expressions and call arguments while it lives.
class SyntaxParser::NestingGuard {
 public:
  // Counts the new level before refusal() is asked, so a limit of 2 admits two levels and the
  // third sees 3 > 2. The destructor takes the level back on every way out, a refusal included.
  NestingGuard(std::size_t& nesting, std::size_t limit) : nesting_(nesting), limit_(limit) { ++nesting_; }
  // A copy would lower the shared count twice for one level, so copying is ruled out.
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  ~NestingGuard() { --nesting_; }

  // Why one more level is refused: past the nesting limit, or no room left on the thread's stack.
  std::optional<ParseErrorKind> refusal() const {
    // The two kinds stay apart because the entry loop in parse() goes on after nesting_too_deep
    // but stops altogether at too_deep_for_stack.
    if (nesting_ > limit_) return ParseErrorKind::nesting_too_deep;
    if (stack_guard::exhausted()) return ParseErrorKind::too_deep_for_stack;
    return std::nullopt;
  }

 private:
  // Refers to the parser's own counter, so guards in recursive calls add up.
  std::size_t& nesting_;
  std::size_t limit_;
};

// "{", blank, an inline expression or a select expression, blank, "}".
Parsed<Placeable> SyntaxParser::parse_placeable() {
  // Lives until the method returns, so whatever is parsed inside counts on top of it. A placeable
  // with a select expression takes two levels, and a placeable within one of its variants is the
  // third.
  const NestingGuard guard(nesting_, max_nesting_);
  // The position is still on the "{" here, so the error points at the brace that went too deep.
  if (const auto refused = guard.refusal()) return std::unexpected(fail_at(*refused, pos_, max_nesting_text_));
  pos_ = blank_end(pos_ + 1);
  const std::size_t expression_start = pos_;
  Parsed<InlineExpression> expression = parse_inline_expression();
  if (!expression) return std::unexpected(expression.error());
  // Taken before the blank is skipped, so an error range ends with the expression itself: in "{
  // -a.b }" it covers bytes 2 to 6, not the space after.
  const std::size_t expression_end = pos_;
  pos_ = blank_end(pos_);
  if (text_.substr(pos_, 2) == "->") {
    Parsed<SelectExpression> select = parse_select(std::move(*expression), expression_start, expression_end);
    if (!select) return std::unexpected(select.error());
    // parse_select has already consumed the line end after the last variant; what may be left is
    // indentation and blank lines before the "}".
    pos_ = blank_end(pos_);
    if (!at('}')) return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "\"}\""));
    ++pos_;
    return Placeable{Expression{std::move(*select)}};
  }
  // Can only be judged once "->" is ruled out, since the same term attribute is a valid selector.
  if (const TermReference* term = std::get_if<TermReference>(&*expression); term != nullptr && term->attribute) {
    return std::unexpected(
        Failure{ParseErrorKind::term_attribute_as_placeable, expression_start, expression_end, {}});
  }
  if (!at('}')) return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "\"}\""));
  ++pos_;
  return Placeable{Expression{std::move(*expression)}};
}

// Chooses the form by the first character and leaves the position right after the expression, with
// trailing blanks unconsumed. Callers rely on that for their error ranges.
Parsed<InlineExpression> SyntaxParser::parse_inline_expression() {
  if (pos_ >= text_.size()) return std::unexpected(fail_at(ParseErrorKind::expected_inline_expression, pos_));
  const char c = text_[pos_];
  if (c == '"') return parse_string_literal();
  // Must come before the test for "-": "-5" is a number while "-brand" is a term reference, and
  // only the character after the sign tells them apart.
  if (at_number()) return parse_number_literal();
  if (c == '-') {
    ++pos_;
    Parsed<Identifier> id = expect_identifier();
    if (!id) return std::unexpected(id.error());
    Parsed<std::optional<Identifier>> attribute = parse_attribute_accessor();
    if (!attribute) return std::unexpected(attribute.error());
    TermReference term{std::move(*id), std::move(*attribute), std::nullopt};
    // Looks past blanks without moving. If no "(" follows, the position stays at the end of the
    // name and the blank is left to the caller.
    const std::size_t parenthesis = blank_end(pos_);
    if (parenthesis < text_.size() && text_[parenthesis] == '(') {
      pos_ = parenthesis;
      Parsed<CallArguments> arguments = parse_call_arguments();
      if (!arguments) return std::unexpected(arguments.error());
      // Without parentheses the arguments stay absent, which differs from the empty list that "()"
      // gives.
      term.arguments.emplace(std::move(*arguments));
    }
    return term;
  }
  if (c == '$') {
    ++pos_;
    Parsed<Identifier> id = expect_identifier();
    if (!id) return std::unexpected(id.error());
    return VariableReference{std::move(*id)};
  }
  if (c == '{') {
    // This recursion is bounded by the guard that the inner parse_placeable takes.
    Parsed<Placeable> placeable = parse_placeable();
    if (!placeable) return std::unexpected(placeable.error());
    return std::move(*placeable);
  }
  if (!is_ascii_letter(c)) return std::unexpected(fail_at(ParseErrorKind::expected_inline_expression, pos_));
  const std::size_t id_start = pos_;
  Identifier id = take_identifier();
  const std::size_t parenthesis = blank_end(pos_);
  if (parenthesis < text_.size() && text_[parenthesis] == '(') {
    // Lower-case names are refused only when a "(" follows: "{ foo }" is a message reference, "{
    // foo() }" a forbidden callee. The position has not moved past the identifier yet, so it ends
    // the error range.
    if (!is_callee_name(id.name.text())) {
      return std::unexpected(Failure{ParseErrorKind::forbidden_callee, id_start, pos_, text_.substr(id_start, pos_ - id_start)});
    }
    pos_ = parenthesis;
    Parsed<CallArguments> arguments = parse_call_arguments();
    if (!arguments) return std::unexpected(arguments.error());
    return FunctionReference{std::move(id), Box<CallArguments>(std::move(*arguments))};
  }
  Parsed<std::optional<Identifier>> attribute = parse_attribute_accessor();
  if (!attribute) return std::unexpected(attribute.error());
  return MessageReference{std::move(id), std::move(*attribute)};
}

// The selector is parsed and the position is at "->". The variants follow on their own lines;
// exactly one is the default, and the last one ends its line.
Parsed<SelectExpression> SyntaxParser::parse_select(InlineExpression selector, std::size_t selector_start,
                                                    std::size_t selector_end) {
  // The position is already at "->", so these errors take the range of the selector from the
  // caller instead.
  const auto invalid_selector = [&](ParseErrorKind kind) {
    return std::unexpected(Failure{kind, selector_start, selector_end, {}});
  };
  // After these checks a selector is a literal, a variable, a function call or a term attribute.
  // They run before the nesting guard, so a wrong selector is reported even at the limit.
  if (const MessageReference* message = std::get_if<MessageReference>(&selector)) {
    return invalid_selector(message->attribute ? ParseErrorKind::message_attribute_as_selector
                                               : ParseErrorKind::message_reference_as_selector);
  }
  if (const TermReference* term = std::get_if<TermReference>(&selector); term != nullptr && !term->attribute) {
    return invalid_selector(ParseErrorKind::term_reference_as_selector);
  }
  if (std::holds_alternative<Placeable>(selector)) return invalid_selector(ParseErrorKind::placeable_as_selector);
  const NestingGuard guard(nesting_, max_nesting_);
  if (const auto refused = guard.refusal()) return std::unexpected(fail_at(*refused, pos_, max_nesting_text_));
  pos_ += 2;
  skip_blank_inline();
  std::vector<Variant> variants;
  bool has_default = false;
  // Each round starts on the line end that closes the previous line, so parse_pattern has to stop
  // there. The key is sought ahead of the position; when the next line opens no variant, the loop
  // breaks with that line end unconsumed, for the check after the loop.
  while (const std::size_t line_end = line_end_length(text_, pos_)) {
    const std::size_t key_start = blank_end(pos_ + line_end);
    if (key_start >= text_.size() || (text_[key_start] != '[' && text_[key_start] != '*')) break;
    pos_ = key_start;
    const bool is_default = text_[key_start] == '*';
    if (is_default) {
      // The position is on the second "*", which the error therefore marks.
      if (has_default) return std::unexpected(fail_at(ParseErrorKind::multiple_default_variants, pos_));
      has_default = true;
      ++pos_;
      if (!at('[')) return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "\"[\""));
    }
    Parsed<Variant> variant = parse_variant(is_default);
    if (!variant) return std::unexpected(variant.error());
    variants.push_back(std::move(*variant));
  }
  if (variants.empty()) return std::unexpected(fail_at(ParseErrorKind::missing_variants, pos_));
  if (!has_default) return std::unexpected(fail_at(ParseErrorKind::missing_default_variant, pos_));
  // At the end of the text no line end is asked for; parse_placeable then reports the missing "}".
  if (pos_ < text_.size()) {
    const std::size_t line_end = line_end_length(text_, pos_);
    if (line_end == 0) return std::unexpected(fail_at(ParseErrorKind::expected_line_end_before_brace, pos_));
    pos_ += line_end;
  }
  return SelectExpression{std::move(selector), std::move(variants)};
}

// "[", blank, a number or an identifier, blank, "]", spaces, and a pattern.
Parsed<Variant> SyntaxParser::parse_variant(bool is_default) {
  // Steps over the "[", which parse_select has already checked.
  pos_ = blank_end(pos_ + 1);
  Parsed<VariantKey> key = parse_variant_key();
  if (!key) return std::unexpected(key.error());
  pos_ = blank_end(pos_);
  if (!at(']')) return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "\"]\""));
  ++pos_;
  skip_blank_inline();
  Parsed<std::optional<Pattern>> value = parse_pattern();
  if (!value) return std::unexpected(value.error());
  // An empty pattern is a successful parse without a value, so it needs its own check beside the
  // failure above.
  if (!*value) return std::unexpected(fail_at(ParseErrorKind::expected_variant_value, pos_));
  return Variant{std::move(*key), std::move(**value), is_default};
}

// A "-" is accepted only before a digit: "-1" is a key, "-a" is not.
Parsed<VariantKey> SyntaxParser::parse_variant_key() {
  if (at_number()) {
    Parsed<NumberLiteral> number = parse_number_literal();
    if (!number) return std::unexpected(number.error());
    return std::move(*number);
  }
  if (pos_ < text_.size() && is_ascii_letter(text_[pos_])) return take_identifier();
  return std::unexpected(fail_at(ParseErrorKind::expected_variant_key, pos_));
}

// "(", then positional arguments, then named ones ("name: literal", each name once), separated
// by commas (a trailing one allowed), then ")".
Parsed<CallArguments> SyntaxParser::parse_call_arguments() {
  const NestingGuard guard(nesting_, max_nesting_);
  if (const auto refused = guard.refusal()) return std::unexpected(fail_at(*refused, pos_, max_nesting_text_));
  pos_ = blank_end(pos_ + 1);
  CallArguments arguments;
  // Holds views into the source text, only to find duplicates; the order of the arguments is kept
  // in the result's vector.
  std::unordered_set<std::string_view, keyed_hash::TextHash> names;
  // An unclosed list cannot loop forever: at the end of the text the name scan finds nothing and
  // parse_inline_expression fails.
  while (!at(')')) {
    const std::size_t argument_start = pos_;
    // Reads ahead for a name and a colon while the position stays put, since "x" alone begins a
    // message reference and "x: 1" a named argument. Identifier characters include digits and "-",
    // so the first one is tested separately for being a letter.
    std::size_t name_end = pos_;
    while (name_end < text_.size() && is_identifier_char(text_[name_end])) ++name_end;
    const std::size_t colon = blank_end(name_end);
    if (name_end > pos_ && is_ascii_letter(text_[pos_]) && colon < text_.size() && text_[colon] == ':') {
      Identifier name = take_identifier();
      const std::string_view name_text = text_.substr(argument_start, name_end - argument_start);
      pos_ = blank_end(colon + 1);
      // Starts out as the error and is replaced when a literal follows. For "style: $x" it stays,
      // pointing at the "$" and naming "style".
      Parsed<InlineExpression> value = std::unexpected(fail_at(ParseErrorKind::expected_literal, pos_, name_text));
      if (at('"')) {
        value = parse_string_literal();
      } else if (at_number()) {
        value = parse_number_literal();
      }
      if (!value) return std::unexpected(value.error());
      if (!names.insert(name_text).second) {
        return std::unexpected(Failure{ParseErrorKind::duplicate_named_argument, argument_start, name_end, name_text});
      }
      arguments.named.push_back(NamedArgument{std::move(name), std::move(*value)});
    } else {
      // Parsed before the order is checked, so that the error can cover the whole argument and a
      // mistake inside it is reported first.
      Parsed<InlineExpression> value = parse_inline_expression();
      if (!value) return std::unexpected(value.error());
      if (!arguments.named.empty()) {
        return std::unexpected(Failure{ParseErrorKind::positional_argument_after_named, argument_start, pos_, {}});
      }
      arguments.positional.push_back(std::move(*value));
    }
    pos_ = blank_end(pos_);
    if (at(',')) {
      // Returns to the loop test after the comma, which is how "(1,)" is accepted; in "(1,,2)" the
      // second comma fails as an expression.
      pos_ = blank_end(pos_ + 1);
    } else if (!at(')')) {
      return std::unexpected(fail_at(ParseErrorKind::expected_token, pos_, "\",\" or \")\""));
    }
  }
  ++pos_;
  return arguments;
}

// The text between the quotes, checked but not decoded: only \\, \", \uXXXX and \UXXXXXX escape,
// and the literal ends on its line.
Parsed<StringLiteral> SyntaxParser::parse_string_literal() {
  const std::size_t open = pos_;
  const std::size_t start = ++pos_;
  while (true) {
    if (pos_ >= text_.size() || line_end_length(text_, pos_) != 0) {
      return std::unexpected(Failure{ParseErrorKind::unterminated_string_literal, open, pos_, {}});
    }
    const char c = text_[pos_];
    if (c == '"') break;
    if (c != '\\') {
      ++pos_;
      continue;
    }
    // The null character stands in for a missing one at the end of the text; it matches no escape,
    // so a final backslash ends in the unknown escape error.
    const char escaped = pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0';
    if (escaped == '\\' || escaped == '"') {
      // Skips both characters at once, or an escaped quote would be taken for the closing one.
      pos_ += 2;
      continue;
    }
    if (escaped == 'u' || escaped == 'U') {
      const std::size_t digits = escaped == 'u' ? 4 : 6;
      std::size_t end = pos_ + 2;
      while (end < text_.size() && end < pos_ + 2 + digits && is_hex_digit(text_[end])) ++end;
      if (end < pos_ + 2 + digits) {
        return std::unexpected(
            Failure{ParseErrorKind::invalid_unicode_escape, pos_, end, text_.substr(pos_, end - pos_)});
      }
      pos_ = end;
      continue;
    }
    // Takes in the whole UTF-8 character after the backslash, so neither the range nor the quoted
    // text cuts it apart.
    const std::size_t end = pos_ + 1 < text_.size() ? pos_ + 1 + unicode::decode_at(text_, pos_ + 1).length : pos_ + 1;
    return std::unexpected(Failure{ParseErrorKind::unknown_escape_sequence, pos_, end, text_.substr(pos_, end - pos_)});
  }
  StringLiteral literal{slice(start, pos_)};
  ++pos_;
  return literal;
}

// "-"? digits ("." digits)?, at a position where `at_number` holds.
Parsed<NumberLiteral> SyntaxParser::parse_number_literal() {
  // The slice begins at the sign and keeps the digits as written, so "1.50" remains distinct from
  // "1.5".
  const std::size_t start = pos_;
  if (at('-')) ++pos_;
  while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  if (at('.')) {
    ++pos_;
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) {
      return std::unexpected(fail_at(ParseErrorKind::expected_number_digits, pos_));
    }
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
  }
  return NumberLiteral{slice(start, pos_)};
}

// Needs a digit at the position or right after a "-"; a lone "-" at the end of the text is no
// number.
bool SyntaxParser::at_number() const {
  if (pos_ >= text_.size()) return false;
  const std::size_t digit = text_[pos_] == '-' ? pos_ + 1 : pos_;
  return digit < text_.size() && is_digit(text_[digit]);
}

Parsed<Identifier> SyntaxParser::expect_identifier() {
  if (pos_ < text_.size() && is_ascii_letter(text_[pos_])) return take_identifier();
  return std::unexpected(fail_at(ParseErrorKind::expected_identifier, pos_));
}

// An optional "." and attribute name after a message or term identifier.
Parsed<std::optional<Identifier>> SyntaxParser::parse_attribute_accessor() {
  // Has to touch the identifier: a blank before the "." means no accessor, and nothing is
  // consumed.
  if (!at('.')) return std::nullopt;
  ++pos_;
  Parsed<Identifier> id = expect_identifier();
  if (!id) return std::unexpected(id.error());
  return std::optional<Identifier>(std::move(*id));
}

// The caller must have seen a letter at the position, because the first character is taken
// unchecked.
Identifier SyntaxParser::take_identifier() {
  const std::size_t start = pos_++;
  while (pos_ < text_.size() && is_identifier_char(text_[pos_])) ++pos_;
  return Identifier{slice(start, pos_)};
}

// Stops at line ends, unlike blank_end, because parse_pattern and the variant loop need to see
// them.
void SyntaxParser::skip_blank_inline() {
  while (at(' ')) ++pos_;
}

// The end of the spaces and line ends from `from`.
std::size_t SyntaxParser::blank_end(std::size_t from) const {
  // From 0 in two spaces, LF, two spaces and "x" this gives 5. Tabs and a CR without LF are not
  // blank and end the run.
  while (from < text_.size()) {
    if (text_[from] == ' ') {
      ++from;
    } else if (const std::size_t length = line_end_length(text_, from)) {
      from += length;
    } else {
      break;
    }
  }
  return from;
}

}  // namespace fluent::detail
