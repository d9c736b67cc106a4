/*
 * Turns the attributes of one start tag into source edits. Each attribute that has an inner value
 * gets a rule from the tag name, its key and its kind; the value is laid out by that rule in the
 * width left on its line, and the result becomes an edit over the span of the inner value. No edit
 * is made for a value that overlaps a protected range, that the layouts leave as written, or whose
 * new text would not fit its quoting. A layout error ends the walk, and edits appended before it
 * stay in `edits`.
 */
#include "template_formatter/attribute_values.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string>

#include "template_formatter/python_expressions.h"
#include "template_formatter/start_tag_layout.h"
#include "template_formatter/text_layout.h"
#include "template_formatter/tree_access.h"
#include "unicode/ascii.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace template_formatter {
namespace {

enum class ValueRule : std::uint8_t { Skip, Clause, Fill, Expression };

// The tests on names come before the test on kind, so an `n-for` attribute is a clause whatever
// its kind. Names compare without regard to ASCII case.
ValueRule value_rule(std::string_view tag, const template_tree::HtmlAttr& attribute) {
  const std::string_view key = token_text(attribute.key);
  if (unicode::equals_ascii_case_insensitive(key, "n-for") ||
      (unicode::equals_ascii_case_insensitive(tag, "n-for") && unicode::equals_ascii_case_insensitive(key, "each"))) {
    return ValueRule::Clause;
  }
  if (unicode::equals_ascii_case_insensitive(tag, "n-fill") && unicode::equals_ascii_case_insensitive(key, "data")) {
    // Returning here in both cases keeps `data` without a parsed pattern from reaching the
    // Expression test below, and lets `rewrite_value` dereference the pattern under Fill.
    return attribute.fill_data_pattern ? ValueRule::Fill : ValueRule::Skip;
  }
  if (attribute.kind == template_tree::HtmlAttrKind::Expression || unicode::equals_ascii_case_insensitive(key, "#n-key")) {
    return ValueRule::Expression;
  }
  return ValueRule::Skip;
}

// Whether `text` can stand between the value's quotes, or unquoted. A backslash escapes
// nothing in an HTML attribute value, so any quote character of the value's kind would end it.
bool fits_value_quotes(std::string_view text, std::optional<char32_t> quote) {
  if (quote) {
    std::string quote_text;
    // The quote is searched for as its UTF-8 bytes. With a double quote, `a['b']` fits and
    // `a["b"]` does not.
    unicode::append_utf8(quote_text, *quote);
    return text.find(quote_text) == std::string_view::npos;
  }
  // Unquoted text is read by code point, so multi-byte white space counts too. `a+b` fits and `a +
  // b` fails at its first space; a layout with a line break can never fit.
  for (std::size_t i = 0; i < text.size();) {
    const auto decoded = unicode::decode_at(text, i);
    const char32_t c = decoded.code_point;
    if (unicode::is_white_space(c) || c == U'/' || c == U'=' || c == U'>') return false;
    i += decoded.length;
  }
  return true;
}

// Continuation lines of `text` start two columns deeper than the tag's line.
std::string indent_continuation(std::string_view text, std::uint64_t column, std::string_view line_ending) {
  const auto normalized = normalize_newlines(text);
  std::string_view rest = normalized.text();
  std::string out;
  out.reserve(rest.size());
  const std::string indent(column + 2, ' ');
  // The first line gets no indent because it follows what stands before the value. With `column`
  // 4, `a\nb` becomes `a`, the document's line ending, six spaces and `b`.
  for (bool first = true;; first = false) {
    const auto end = rest.find('\n');
    if (!first) {
      out += line_ending;
      out += indent;
    }
    out += rest.substr(0, end);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

// Gives an error, the new text, or nothing when the value is to stay as it is. The attribute must
// have an inner value.
FormatResult<std::optional<std::string>> rewrite_value(ValueRule rule, const template_tree::HtmlAttr& attribute,
                                                       std::uint64_t width, std::string_view line_ending,
                                                       ExpressionLayouts& layouts) {
  const std::string_view value = token_text(*attribute.inner_value);
  switch (rule) {
    case ValueRule::Clause:
      // The condition holds for an error and for a clause to be left alone; the body tells them
      // apart. The question is put for the wrapped clause, while the layout gets the bare value.
      if (auto left = layouts.left_as_written(loop_clause_wrapper(value, line_ending)); !left || *left) {
        if (!left) return std::unexpected(std::move(left.error()));
        return std::nullopt;
      }
      return layouts.loop_clause(value, width, line_ending);
    case ValueRule::Fill:
      return layout_fill_pattern(*attribute.fill_data_pattern, width);
    case ValueRule::Expression:
      if (auto left = layouts.left_as_written(value); !left || *left) {
        if (!left) return std::unexpected(std::move(left.error()));
        return std::nullopt;
      }
      return layouts.expression(value, width, line_ending);
    case ValueRule::Skip:
      break;
  }
  return std::nullopt;
}

}  // namespace

std::string layout_fill_pattern(const template_tree::FillDataPattern& pattern, std::uint64_t width) {
  // A whole pattern is returned as written, whatever the width.
  if (pattern.whole) return std::string(token_text(*pattern.whole));
  std::vector<std::string> pieces;
  for (const auto& field : pattern.fields) {
    const std::string_view source = token_text(field.source);
    const std::string_view target = token_text(field.target);
    pieces.push_back(source == target ? std::string(source) : fmt::format("{} as {}", source, target));
  }
  if (pattern.rest) pieces.push_back(fmt::format("**{}", token_text(*pattern.rest)));
  std::string one_line = fmt::format("{{{}}}", fmt::join(pieces, ", "));
  // `{a, b as c, **rest}` has 19 characters, so it stays on one line at width 19 and breaks at 18.
  if (unicode::count_chars(one_line) <= width) return one_line;
  return fmt::format("{{\n  {},\n}}", fmt::join(pieces, ",\n  "));
}

FormatResult<void> format_template_attributes(std::string_view line_ending, std::uint64_t base_offset,
                                              const template_tree::HtmlStartTag& start_tag, std::uint64_t column,
                                              std::span<const ProtectedRange> protected_ranges,
                                              ExpressionLayouts& layouts, std::vector<SourceEdit>& edits) {
  for (const auto& attribute : start_tag.attrs) {
    if (!attribute.inner_value) continue;
    const ByteRange span = token_span(*attribute.inner_value, base_offset);
    // Both ranges exclude their end, so touching is no overlap: a protected 10..20 leaves a value
    // at 20..25 free.
    const bool protected_value = std::ranges::any_of(protected_ranges, [&](const ProtectedRange& range) {
      return range.start < span.end && span.start < range.end;
    });
    if (protected_value) continue;
    const ValueRule rule = value_rule(token_text(start_tag.name), attribute);
    if (rule == ValueRule::Skip) continue;
    const std::uint64_t used = column + 5 + unicode::count_chars(token_text(attribute.key));
    // The comparison keeps the unsigned subtraction from wrapping. At width 0 a fill pattern with
    // fields takes its broken form.
    const std::uint64_t width = used < kLineWidth ? kLineWidth - used : 0;
    auto text = rewrite_value(rule, attribute, width, line_ending, layouts);
    if (!text) {
      return std::unexpected(placed_at(std::move(text.error()), trimmed_span(*attribute.inner_value, base_offset)));
    }
    if (!*text || !fits_value_quotes(**text, attribute.quote_char)) continue;
    edits.push_back(SourceEdit{indent_continuation(**text, column, line_ending), span.start, span.end});
  }
  return {};
}

}  // namespace template_formatter
