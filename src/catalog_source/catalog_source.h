#pragma once
// One authored catalog as the catalog compiler reads it: the checked parse into a ParsedCatalog,
// the @param declarations of its messages, the byte spans of whole expressions, the one walk
// over the expressions of a pattern and the collectors built on it, the diagnostics placed in
// catalog text, and the definitions-and-references analysis that editors ask for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "catalog_records/catalog_input.h"
#include "catalog_records/compile_request.h"
#include "catalog_records/parsed_catalog.h"
#include "fluent/syntax_tree.h"
#include "i18n_common/diagnostic.h"
#include "json/writer.h"

namespace catalog_source {

using catalog_records::CatalogInput;
using catalog_records::CatalogSpec;
using catalog_records::ParsedCatalog;
using i18n_common::I18nDiagnostic;

template <class T>
using Result = std::expected<T, I18nDiagnostic>;

// A byte range of a catalog source: start inclusive, end exclusive.
struct SourceSpan {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

// What the diagnostics and spans of one catalog read of it. Borrowed: the catalog must outlive
// the view. `layout` marks a linked catalog, whose source is its diagnostic layout: the same
// lines, columns and character lengths as the authored text, but none of its characters.
struct CatalogText {
  std::string_view path;
  std::string_view source;
  // Where identifiers are placed by their definitions; none: every identifier is looked for by line.
  const ParsedCatalog* parsed = nullptr;
  bool layout = false;

  static CatalogText of(const CatalogInput& input) {
    return {input.path, input.source ? std::string_view(*input.source) : std::string_view(), input.parsed.get(),
            input.linked};
  }
};

// ---- Diagnostics placed in catalog text ----

// Located at the identifier (a term's written with its "-"): its definition's span in the parse, else
// the first line that begins with it followed by blanks and "=", else bytes 0 to its length;
// `message_id` is the identifier.
I18nDiagnostic diagnostic_at_message(std::string_view code, std::string message, const CatalogText& catalog,
                                     std::string_view identifier);
// `diagnostic`, met while reading the pattern of `identifier`, placed as `diagnostic_at_message`
// places one when it has no place of its own (a refusal for the thread's stack has none). A fault of
// the compiler's own (I18N_INTERNAL_*) is left as it is.
I18nDiagnostic placed_at_message(I18nDiagnostic diagnostic, const CatalogText& catalog, std::string_view identifier);
// Located at one line of the message's comment (its text after "# "), `message_id` the
// message's identifier.
I18nDiagnostic diagnostic_at_comment_line(std::string_view code, std::string message, const CatalogText& catalog,
                                          const fluent::Message& message_entry, const fluent::SourceSlice& line);

// ---- The walk over the expressions of a pattern ----
//
// Every walk over patterns in the compiler goes through here, so they all agree on the order:
// the elements in order, a text element contributing nothing and a placeable its expression; a
// select expression its selector, then each variant's pattern in variant order; a function
// reference, and a term reference with arguments, themselves first, then their positional
// arguments in order, then the values of their named arguments in order; a nested placeable
// itself, then its expression. `visit` sees every inline expression in that order; it returns
// nothing, or a bool that is false to stop the walk. The walks return false when stopped.
// Recursion is bounded: parsed and read-back trees nest at most about a hundred levels.

namespace walk_detail {

template <class Visit>
bool visit_one(Visit& visit, const fluent::InlineExpression& expression) {
  if constexpr (std::is_void_v<std::invoke_result_t<Visit&, const fluent::InlineExpression&>>) {
    visit(expression);
    return true;
  } else {
    return static_cast<bool>(visit(expression));
  }
}

template <class Visit>
bool walk_inline(const fluent::InlineExpression& expression, Visit& visit);
template <class Visit>
bool walk_pattern(const fluent::Pattern& pattern, Visit& visit);

template <class Visit>
bool walk_arguments(const fluent::CallArguments& arguments, Visit& visit) {
  for (const fluent::InlineExpression& argument : arguments.positional) {
    if (!walk_inline(argument, visit)) return false;
  }
  for (const fluent::NamedArgument& argument : arguments.named) {
    if (!walk_inline(argument.value, visit)) return false;
  }
  return true;
}

template <class Visit>
bool walk_expression(const fluent::Expression& expression, Visit& visit) {
  if (const auto* select = std::get_if<fluent::SelectExpression>(&expression)) {
    if (!walk_inline(select->selector, visit)) return false;
    for (const fluent::Variant& variant : select->variants) {
      if (!walk_pattern(variant.value, visit)) return false;
    }
    return true;
  }
  return walk_inline(std::get<fluent::InlineExpression>(expression), visit);
}

template <class Visit>
bool walk_inline(const fluent::InlineExpression& expression, Visit& visit) {
  if (!visit_one(visit, expression)) return false;
  if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
    return walk_arguments(*function->arguments, visit);
  }
  if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
    return !term->arguments || walk_arguments(**term->arguments, visit);
  }
  if (const auto* placeable = std::get_if<fluent::Placeable>(&expression)) {
    return walk_expression(*placeable->expression, visit);
  }
  return true;
}

template <class Visit>
bool walk_pattern(const fluent::Pattern& pattern, Visit& visit) {
  for (const fluent::PatternElement& element : pattern.elements) {
    if (const auto* placeable = std::get_if<fluent::Placeable>(&element)) {
      if (!walk_expression(*placeable->expression, visit)) return false;
    }
  }
  return true;
}

}  // namespace walk_detail

template <class Visit>
bool walk_pattern_expressions(const fluent::Pattern& pattern, Visit&& visit) {
  return walk_detail::walk_pattern(pattern, visit);
}
template <class Visit>
bool walk_expression_expressions(const fluent::Expression& expression, Visit&& visit) {
  return walk_detail::walk_expression(expression, visit);
}
template <class Visit>
bool walk_inline_expressions(const fluent::InlineExpression& expression, Visit&& visit) {
  return walk_detail::walk_inline(expression, visit);
}

// ---- Spans of whole expressions ----
//
// The tree spans identifiers without their sigils and string literals without their quotes;
// these widen them to the whole expression. Failures (a tree that does not fit its source) are
// I18N_INTERNAL_SOURCE_MAP diagnostics without a location.

// A string literal with both quotes, a term from its "-", a variable from its "$", a message
// reference with its attribute, a call up to its closing parenthesis (over a layout, where no
// parenthesis is left, up to the end of its last argument, else its callee's name). The span
// must lie in the source on character boundaries.
Result<SourceSpan> expression_source_span(const fluent::InlineExpression& expression, const CatalogText& catalog);
// A select runs from its selector to the last token of its last variant (a closing quote, an
// argument list and a closing brace left outside); not range-checked.
Result<SourceSpan> select_source_span(const fluent::Expression& expression, const CatalogText& catalog);
// Just after the ")" that closes the call whose "(" follows `offset` (after blanks and line
// ends), skipping parentheses inside string literals.
Result<std::uint64_t> call_parenthesis_end(std::string_view source, std::uint64_t offset);

// ---- Bidi controls in string literals ----

// True when the raw literal text (escapes not decoded) holds a bidi control, or one of its
// \uXXXX or \UXXXXXX escapes decodes to one.
bool literal_has_bidi_control(std::string_view raw);
// The span (quotes included) of the first string literal of the pattern, in walk order, that
// holds a bidi control.
std::optional<SourceSpan> find_bidi_literal(const fluent::Pattern& pattern, const CatalogText& catalog);
// I18N_BIDI_CONTROL_CATALOG at that literal, with `message_id`; nothing when there is none.
std::optional<I18nDiagnostic> check_literal_bidi(const fluent::Pattern& pattern, const CatalogText& catalog,
                                                 std::string_view message_id);

// ---- The checked parse of an authored catalog ----

// The catalog's source, refused for a bidi control anywhere, a syntax error, Junk, a bidi control
// decoded from a string literal or an entry defined twice (first failure wins, in that order
// per entry); otherwise its digest and its messages and terms, whose slices share one copy of
// the source. Reads only the catalog's path and source.
Result<ParsedCatalog> parse_authored_catalog(const CatalogSpec& spec);
Result<ParsedCatalog> parse_authored_catalog(std::string_view path, std::string_view source);
// ---- @param declarations ----

// One "@param {type} $name - description" line of a message's comment.
struct ParamDeclaration {
  std::string type_name;  // "str", "int", "Slot", "Decimal" or "datetime"
  std::optional<std::string> description;
  std::uint64_t start = 0;  // the comment line's text
  std::uint64_t end = 0;
  friend bool operator==(const ParamDeclaration&, const ParamDeclaration&) = default;
};
using ParamDeclarations = std::map<std::string, ParamDeclaration>;  // by variable name, without "$"
using ParamTypes = std::map<std::string, std::string>;              // variable name -> type name

Result<ParamDeclarations> parse_param_declarations(const fluent::Message& message, const CatalogText& catalog);
Result<ParamTypes> collect_param_declarations(const fluent::Message& message, const CatalogText& catalog);
// I18N_PARAM_UNUSED for the first declared name (byte order) that no pattern of the message uses.
std::optional<I18nDiagnostic> check_unused_params(const fluent::Message& message, const ParamTypes& declarations,
                                                  const CatalogText& catalog);

// The variables a pattern references, in walk order with repeats.
std::vector<std::string> list_pattern_variables(const fluent::Pattern& pattern);

// Sorts names met in source order ($v1 ... $v9, $v10 ...). They come in long sorted runs, where a
// merge sort compares little (9 times a name at ten thousand such names) and the quicksort's
// comparisons per name nearly doubled from a thousand names to ten thousand. A few names are
// sorted in place, without the merge's buffer.
template <class Name>
void sort_source_names(std::vector<Name>& names) {
  constexpr std::size_t kMergedFrom = 64;
  if (names.size() < kMergedFrom) {
    std::sort(names.begin(), names.end());
  } else {
    std::stable_sort(names.begin(), names.end());
  }
}

// ---- Definitions and references ----

// One definition or reference: kind "message", "attribute" or "term"; the span of one identifier.
struct AnalysisToken {
  std::string_view kind;  // a constant of the program
  std::string token;      // "id", "id.attribute" or "-id"
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const AnalysisToken&, const AnalysisToken&) = default;
};

// Appends the message and term references, in walk order: a message reference as its identifier
// (with ".attribute" when it names one) at the identifier's span; a term reference as "-" and its
// identifier (never its attribute) at the identifier's span, then what its arguments hold.
void collect_expression_references(const fluent::InlineExpression& expression, std::vector<AnalysisToken>& references);
void walk_pattern_references(const fluent::Pattern& pattern, std::vector<AnalysisToken>& references);
// Inserts the identifier (no attribute) of every message reference in the pattern. It walks with
// a stack of its own, so a deep tree needs no more of the thread's stack than a flat one.
void collect_referenced_messages(const fluent::Pattern& pattern, std::set<std::string>& identifiers);

// Writes `key` and the tokens as [{"kind":..,"token":..,"start":..,"end":..},...].
void write_analysis_tokens_json(json::ObjectWriter& object, std::string_view key,
                                const std::vector<AnalysisToken>& tokens);

// The analysis of one source: {"schema_version":1,"definitions":[...],"references":[...]}, after
// the checks a compile makes of it (parse, @param declarations, unused declarations).
Result<std::string> analyze_source(std::string_view path, std::string_view source);

}  // namespace catalog_source
