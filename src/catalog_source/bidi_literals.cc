// Bidi controls that a string literal spells as an escape, which the whole-source scan cannot see.
#include "catalog_source/catalog_source.h"
#include "i18n_common/text_checks.h"
#include "unicode/ascii.h"
#include "unicode/utf8.h"

namespace catalog_source {
namespace {

bool is_bidi_control(char32_t code_point) {
  const bool scalar = code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
  if (!scalar) return false;
  std::string encoded;
  unicode::append_utf8(encoded, code_point);
  return i18n_common::contains_bidi_control(encoded);
}

}  // namespace

bool literal_has_bidi_control(std::string_view raw) {
  if (i18n_common::contains_bidi_control(raw)) return true;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    if (raw[at] != '\\' || at + 1 == raw.size()) continue;
    const char kind = raw[at + 1];
    const std::size_t digits = kind == 'u' ? 4 : kind == 'U' ? 6 : 0;
    if (digits == 0) {
      ++at;  // \\ or \": the escaped character is plain text
      continue;
    }
    const std::optional<char32_t> code_point = unicode::read_ascii_hex(raw, at + 2, digits);
    if (!code_point) continue;
    if (is_bidi_control(*code_point)) return true;
    at += 1 + digits;
  }
  return false;
}

std::optional<SourceSpan> find_bidi_literal(const fluent::Pattern& pattern, const CatalogText& catalog) {
  std::optional<SourceSpan> found;
  walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    const auto* literal = std::get_if<fluent::StringLiteral>(&expression);
    if (literal == nullptr || !literal_has_bidi_control(literal->value.text())) return true;
    // A tree parsed from this source always has its quotes; should it not, the refusal still
    // stands, placed at the literal's text.
    found = expression_source_span(expression, catalog)
                .value_or(SourceSpan{literal->value.start(), literal->value.end()});
    return false;
  });
  return found;
}

std::optional<I18nDiagnostic> check_literal_bidi(const fluent::Pattern& pattern, const CatalogText& catalog,
                                                 std::string_view message_id) {
  const std::optional<SourceSpan> literal = find_bidi_literal(pattern, catalog);
  if (!literal) return std::nullopt;
  I18nDiagnostic diagnostic = i18n_common::locate_diagnostic(
      i18n_common::make_diagnostic("I18N_BIDI_CONTROL_CATALOG",
                                  "decoded Fluent string contains a prohibited bidi-control character"),
      catalog.path, catalog.source, literal->start, literal->end);
  i18n_common::set_diagnostic_message_id(diagnostic, message_id);
  return diagnostic;
}

}  // namespace catalog_source
