// Spans of whole expressions, widened from the identifier and literal spans the tree keeps.
#include <fmt/format.h>

#include "catalog_source/catalog_source.h"
#include "fluent/parse_error.h"
#include "stack_guard/stack_guard.h"
#include "unicode/utf8.h"

namespace catalog_source {
namespace {

// Maps expressions of a parsed Fluent tree back to byte ranges of the catalog source, and fails
// with a diagnostic where tree and text do not agree. expression_source_span is the way in: it
// guards the stack, lets unchecked_span work out the range by kind of expression, and passes on
// what checked_span accepts. The functions recurse into one another, because a placeable, a
// selector or, under a diagnostic layout, a last argument leads back to expression_source_span. A
// call's end is otherwise found by rescanning the source for its closing parenthesis, and a
// select's end by following its last variant with last_token_end.
constexpr std::string_view kSourceMapCode = "I18N_INTERNAL_SOURCE_MAP";

std::unexpected<I18nDiagnostic> source_map_error(std::string message) {
  return std::unexpected(i18n_common::make_diagnostic(kSourceMapCode, std::move(message)));
}

Result<SourceSpan> checked_span(SourceSpan span, std::string_view source) {
  // The range tests come first, so that both offsets are known to lie within the source before the
  // text is looked at. An empty range passes, and so does one that ends exactly at the end of the
  // source.
  const bool fits = span.end <= source.size() && span.start <= span.end &&
                    unicode::is_char_boundary(source, span.start) && unicode::is_char_boundary(source, span.end);
  if (!fits) return source_map_error(fmt::format("invalid operation range {}..{}", span.start, span.end));
  return span;
}

const fluent::InlineExpression* last_argument(const fluent::CallArguments& arguments) {
  // Fluent requires positional arguments to precede named ones, so the last named argument, if
  // there is one, is also the last in the text. A null result means the call has no arguments.
  if (!arguments.named.empty()) return &arguments.named.back().value;
  if (!arguments.positional.empty()) return &arguments.positional.back();
  return nullptr;
}

// Where a call whose callee ends at `callee_end` ends. A diagnostic layout keeps no parenthesis,
// so there the call ends with its last argument, or with its callee when it has none.
Result<std::uint64_t> call_end(std::uint64_t callee_end, const fluent::CallArguments& arguments,
                               const CatalogText& catalog) {
  if (!catalog.layout) return call_parenthesis_end(catalog.source, callee_end);
  const fluent::InlineExpression* last = last_argument(arguments);
  if (last == nullptr) return callee_end;
  const Result<SourceSpan> span = expression_source_span(*last, catalog);
  if (!span) return std::unexpected(span.error());
  return span->end;
}

// In `msg.attr` the attribute follows the identifier, so its end is the end of the whole
// reference.
std::uint64_t reference_end(const fluent::Identifier& id, const std::optional<fluent::Identifier>& attribute) {
  return attribute ? attribute->name.end() : id.name.end();
}

Result<SourceSpan> unchecked_span(const fluent::InlineExpression& expression, const CatalogText& catalog) {
  if (const auto* literal = std::get_if<fluent::StringLiteral>(&expression)) {
    // The kept span covers the text between the quotes, so one byte is added on each side. With
    // the opening quote at byte 10 and the text ab, the value is 11..13 and the result 10..14. A
    // start of 0 leaves no room for the quote, and the unsigned subtraction would wrap round.
    if (literal->value.start() == 0) return source_map_error("string literal has no opening quote");
    return SourceSpan{literal->value.start() - 1, literal->value.end() + 1};
  }
  if (const auto* number = std::get_if<fluent::NumberLiteral>(&expression)) {
    return SourceSpan{number->value.start(), number->value.end()};
  }
  if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
    const Result<std::uint64_t> end = call_end(function->id.name.end(), *function->arguments, catalog);
    if (!end) return std::unexpected(end.error());
    return SourceSpan{function->id.name.start(), *end};
  }
  if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
    return SourceSpan{message->id.name.start(), reference_end(message->id, message->attribute)};
  }
  if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
    if (term->id.name.start() == 0) return source_map_error("term has no leading hyphen");
    // The hyphen is not part of the identifier's span. For `-brand.case` with the hyphen at byte
    // 4, brand is 5..10 and case 11..15, which gives 4..15.
    const SourceSpan name{term->id.name.start() - 1, reference_end(term->id, term->attribute)};
    if (!term->arguments) return name;
    // The parenthesis is looked for after the attribute if the term has one, since name.end
    // already takes it into account.
    const Result<std::uint64_t> end = call_end(name.end, **term->arguments, catalog);
    if (!end) return std::unexpected(end.error());
    return SourceSpan{name.start, *end};
  }
  if (const auto* variable = std::get_if<fluent::VariableReference>(&expression)) {
    if (variable->id.name.start() == 0) return source_map_error("variable has no dollar sign");
    return SourceSpan{variable->id.name.start() - 1, variable->id.name.end()};
  }
  // A placeable is the one alternative left here, so std::get cannot throw. The result is the
  // range of the inner expression, without the braces around it.
  return select_source_span(*std::get<fluent::Placeable>(expression).expression, catalog);
}

// Declared ahead because patterns, inline expressions and whole expressions call each other's
// overloads in a circle.
std::uint64_t last_token_end(const fluent::Expression& expression);

std::uint64_t last_token_end(const fluent::Pattern& pattern) {
  // 0 stands for a pattern without tokens. select_source_span tests the last variant for emptiness
  // itself, so that this 0 is not taken for the end of an outer select.
  if (pattern.elements.empty()) return 0;
  const fluent::PatternElement& element = pattern.elements.back();
  if (const auto* text = std::get_if<fluent::TextElement>(&element)) return text->value.end();
  return last_token_end(*std::get<fluent::Placeable>(element).expression);
}

std::uint64_t last_token_end(const fluent::InlineExpression& expression) {
  struct End {
    // The ends here are those of the kept spans: a string's closing quote is not added, and a call
    // counts up to its callee, without its arguments.
    std::uint64_t operator()(const fluent::StringLiteral& literal) const { return literal.value.end(); }
    std::uint64_t operator()(const fluent::NumberLiteral& number) const { return number.value.end(); }
    std::uint64_t operator()(const fluent::VariableReference& variable) const { return variable.id.name.end(); }
    std::uint64_t operator()(const fluent::MessageReference& message) const {
      return reference_end(message.id, message.attribute);
    }
    std::uint64_t operator()(const fluent::TermReference& term) const { return reference_end(term.id, term.attribute); }
    std::uint64_t operator()(const fluent::FunctionReference& function) const { return function.id.name.end(); }
    std::uint64_t operator()(const fluent::Placeable& placeable) const { return last_token_end(*placeable.expression); }
  };
  return std::visit(End{}, expression);
}

std::uint64_t last_token_end(const fluent::Expression& expression) {
  if (const auto* select = std::get_if<fluent::SelectExpression>(&expression)) {
    return select->variants.empty() ? 0 : last_token_end(select->variants.back().value);
  }
  return last_token_end(std::get<fluent::InlineExpression>(expression));
}

}  // namespace

Result<SourceSpan> expression_source_span(const fluent::InlineExpression& expression, const CatalogText& catalog) {
  // Each nested placeable or selector comes through here again, so the depth of the recursion
  // follows the depth of the catalog's nesting. The test must stay ahead of the recursive call, so
  // that deep input ends in a syntax diagnostic and not in a stack overflow.
  if (stack_guard::exhausted()) {
    return std::unexpected(i18n_common::make_stack_refusal(
        "I18N_FTL_SYNTAX", fluent::describe_parse_error(fluent::ParseErrorKind::too_deep_for_stack, {})));
  }
  const Result<SourceSpan> span = unchecked_span(expression, catalog);
  if (!span) return span;
  return checked_span(*span, catalog.source);
}

Result<SourceSpan> select_source_span(const fluent::Expression& expression, const CatalogText& catalog) {
  const auto* select = std::get_if<fluent::SelectExpression>(&expression);
  if (select == nullptr) return expression_source_span(std::get<fluent::InlineExpression>(expression), catalog);
  Result<SourceSpan> selector = expression_source_span(select->selector, catalog);
  if (!selector) return selector;
  if (select->variants.empty() || select->variants.back().value.elements.empty()) {
    return source_map_error("select has no variants");
  }
  // The range runs from the start of the selector to the last token of the last variant. When the
  // select sits in a placeable, expression_source_span checks this range after it is returned.
  return SourceSpan{selector->start, last_token_end(select->variants.back().value)};
}

Result<std::uint64_t> call_parenthesis_end(std::string_view source, std::uint64_t offset) {
  std::uint64_t at = offset;
  while (at < source.size() && (source[at] == ' ' || source[at] == '\t' || source[at] == '\n' ||
                                source[at] == '\r' || source[at] == '\f')) {
    ++at;
  }
  // Only blanks may stand between the callee and its parenthesis; anything else, or the end of the
  // source, is an error that names the offset the caller passed.
  if (at >= source.size() || source[at] != '(') {
    return source_map_error(fmt::format("expected call parenthesis after byte {}", offset));
  }
  std::uint64_t depth = 0;
  bool in_string = false;
  // The scan starts on the opening parenthesis, so depth is 1 after the first step, and the result
  // is the offset just past the match. In `NUMBER($n, x: ")")` with offset 6, the parenthesis at
  // byte 15 is inside a string and is passed over, the one at 17 closes the call, and 18 is
  // returned.
  for (; at < source.size(); ++at) {
    const char c = source[at];
    if (in_string) {
      if (c == '\\') {
        // Steps over the escaped character, so that an escaped quote does not end the string. A
        // backslash as the last byte moves past the end, which stops the loop and gives the
        // unterminated error.
        ++at;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth == 0) return source_map_error("unbalanced call parenthesis");
      if (depth == 1) return at + 1;
      --depth;
    } else if (c == '"') {
      in_string = true;
    }
  }
  return source_map_error(fmt::format("unterminated call after byte {}", offset));
}

}  // namespace catalog_source
