/*
 * Turns parsed Fluent patterns into runtime Fluent text, with segments that tie generated calls
 * and ids to their authored spans. lower_pattern walks the elements, copying text with new
 * indentation and handing placeables to append_placeable, which calls lower_inline_expression or
 * the select lowering; nested placeables lead back into the same functions. LoweringContext
 * supplies the catalogs, chosen outputs, parameter types and locale throughout. The first
 * diagnostic ends the walk and the partly built fragment is dropped. A separate check looks for
 * bidi controls without producing text.
 */
#include <fmt/format.h>
#include <algorithm>
#include <utility>
#include <variant>

#include "catalog_lowering/internal_ids.h"
#include "catalog_lowering/lowering_support.h"
#include "catalog_lowering/pattern_lowering.h"
#include "i18n_common/text_checks.h"
#include "unicode/debug_escape.h"

namespace catalog_lowering {
namespace detail {

// The span must belong to the source of the context's current catalog, since that text is used to
// place it.
i18n_common::I18nDiagnostic located_diagnostic(std::string_view code, std::string message,
                                              const LoweringContext& context, catalog_source::SourceSpan span) {
  const catalog_source::CatalogText catalog = catalog_text(context);
  auto diagnostic = i18n_common::locate_diagnostic(i18n_common::make_diagnostic(code, std::move(message)), catalog.path,
                                                  catalog.source, span.start, span.end);
  i18n_common::set_diagnostic_message_id(diagnostic, context.key.message_id);
  return diagnostic;
}

// The result points into the context's own map and is usable as long as that entry exists.
const std::string* parameter_type(const LoweringContext& context, std::string_view name) {
  const auto found = context.parameter_types.find(name);
  return found == context.parameter_types.end() ? nullptr : &found->second;
}

}  // namespace detail

namespace {

using detail::located_diagnostic;
using detail::parameter_type;
using i18n_common::I18nDiagnostic;
using Lowered = std::expected<LoweredFragment, I18nDiagnostic>;

// Continuation lines of a bundle entry must be indented, or the runtime reads them as new
// entries; the runtime's dedent takes the indent off again.
constexpr std::string_view kContinuationIndent = "    ";

// Accepts non-empty names of ASCII letters, digits, `_` and `-`: "short-date" passes, "short date"
// does not. Quotes, backslashes and braces are excluded, so lower_function can put the name
// between quotes without escaping it.
bool is_profile_name(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
    if (!allowed) return false;
  }
  return true;
}

// "{ ", the expression, " }".
std::expected<void, I18nDiagnostic> append_placeable(LoweredFragment& fragment, const fluent::Expression& expression,
                                                     const LoweringContext& context) {
  // On failure the fragment is left with this opening brace and no closing one. Both callers
  // return the error and discard the fragment.
  fragment.text.append("{ ");
  if (const auto* select = std::get_if<fluent::SelectExpression>(&expression)) {
    // The select lowering writes straight into this fragment, so it gets the text already present
    // and needs no shift afterwards.
    if (auto lowered = append_select_expression(fragment, select->selector, select->variants, context); !lowered) {
      return lowered;
    }
  } else {
    auto inner = lower_inline_expression(std::get<fluent::InlineExpression>(expression), context);
    if (!inner) return std::unexpected(std::move(inner.error()));
    // The inner fragment counts its offsets from 0 and is shifted here. In an empty outer
    // fragment, "SLOT($name)" covers 0 to 11 and moves to 2 to 13, behind the opening brace and
    // blank.
    append_lowered_fragment(fragment, std::move(*inner));
  }
  fragment.text.append(" }");
  return {};
}

// Checks the function name, operand, operand type and profile in that order, then writes the call
// anew from the checked parts. Authored spacing is lost, so NUMBER( $total,profile:"compact" )
// becomes NUMBER($total, profile: "compact").
Lowered lower_function(const fluent::FunctionReference& function, catalog_source::SourceSpan span,
                       const LoweringContext& context) {
  const std::string_view name = function.id.name.text();
  const bool number = name == "NUMBER";
  if (!number && name != "DATETIME") {
    return std::unexpected(located_diagnostic("I18N_FUNCTION_UNSUPPORTED",
                                              fmt::format("authored function {} is not supported",
                                                          unicode::debug_quoted(name)),
                                              context, span));
  }
  const fluent::CallArguments& arguments = *function.arguments;
  // Null stands for a wrong number of operands as well as for an operand that is no variable, so
  // NUMBER(), NUMBER(3) and NUMBER($a, $b) end in the same diagnostic.
  const auto* operand = arguments.positional.size() == 1
                            ? std::get_if<fluent::VariableReference>(&arguments.positional.front())
                            : nullptr;
  if (operand == nullptr) {
    return std::unexpected(located_diagnostic(
        "I18N_FORMAT_OPERAND", fmt::format("{} requires exactly one variable operand", name), context, span));
  }
  const std::string_view variable = operand->id.name.text();
  const std::string* type = parameter_type(context, variable);
  // NUMBER takes int or Decimal, DATETIME takes datetime. A variable without a declared type fails
  // too and is reported as "unknown".
  const bool type_fits = type != nullptr && (number ? (*type == "int" || *type == "Decimal") : *type == "datetime");
  if (!type_fits) {
    return std::unexpected(located_diagnostic(
        "I18N_FORMAT_TYPE",
        fmt::format("{} cannot format ${} with type {}", name, variable, type != nullptr ? *type : "unknown"),
        context, span));
  }
  const auto profile_error = [&](std::string message) {
    return std::unexpected(located_diagnostic("I18N_FORMAT_PROFILE", std::move(message), context, span));
  };
  // Must come before front() below, which needs a non-empty list. A second option is refused even
  // when a valid profile is present.
  if (arguments.named.size() != 1) {
    return profile_error(fmt::format("{} requires one literal profile and no other options", name));
  }
  const fluent::NamedArgument& option = arguments.named.front();
  if (option.name.name.text() != "profile") return profile_error(fmt::format("{} requires a literal profile", name));
  const auto* literal = std::get_if<fluent::StringLiteral>(&option.value);
  if (literal == nullptr) return profile_error(fmt::format("{} profile must be a string literal", name));
  const std::string_view profile = literal->value.text();
  if (!is_profile_name(profile)) {
    return profile_error(fmt::format("invalid formatter profile {}", unicode::debug_quoted(profile)));
  }
  LoweredFragment fragment;
  // The segment covers the call without its braces, which append_placeable adds, and carries the
  // profile as its detail.
  push_lowered_segment(fragment, fmt::format("{}(${}, profile: \"{}\")", name, variable, profile),
                       number ? kNumberSegment : kDatetimeSegment, std::string(profile), {span.start, span.end});
  return fragment;
}

// A bare variable is wrapped according to its declared type. Text types and Slot have a wrapper of
// their own; other types are refused, so $count as int has to be written with NUMBER and a
// profile.
Lowered lower_variable(const fluent::VariableReference& reference, catalog_source::SourceSpan span,
                       const LoweringContext& context) {
  const std::string_view name = reference.id.name.text();
  const std::string* type = parameter_type(context, name);
  // The missing type is reported as an internal fault, without a source position, unlike the
  // authoring error further down.
  if (type == nullptr) {
    return std::unexpected(
        i18n_common::make_diagnostic("I18N_INTERNAL_CONTRACT", fmt::format("no source type for ${}", name)));
  }
  LoweredFragment fragment;
  if (*type == "str" || *type == "scalar") {
    push_lowered_segment(fragment, fmt::format("NELVO_TEXT(${})", name), kScalarSegment, std::string(name),
                         {span.start, span.end});
  } else if (*type == "Slot") {
    push_lowered_segment(fragment, fmt::format("SLOT(${})", name), kSlotSegment, std::string(name),
                         {span.start, span.end});
  } else {
    return std::unexpected(located_diagnostic(
        "I18N_FORMAT_REQUIRED", fmt::format("${} has type {} and must use NUMBER or DATETIME", name, *type), context,
        span));
  }
  return fragment;
}

// Replaces the whole reference, attribute included, by the internal id of the output it names. The
// id depends on the catalog chosen for that output, which may differ from the one holding the
// reference.
Lowered lower_message_reference(const fluent::MessageReference& reference, catalog_source::SourceSpan span,
                                const LoweringContext& context) {
  catalog_records::OutputKey key{std::string(reference.id.name.text()), std::nullopt};
  if (reference.attribute) key.attribute = std::string(reference.attribute->name.text());
  std::string key_text = catalog_records::output_key_text(key);
  const auto selected = context.outputs.find(key);
  // The index is tested together with the lookup, since it is used on context.catalogs just below.
  if (selected == context.outputs.end() || selected->second >= context.catalogs.size()) {
    return std::unexpected(i18n_common::make_diagnostic(
        "I18N_INTERNAL_GRAPH",
        fmt::format("linked graph omitted public reference {}", unicode::debug_quoted(key_text))));
  }
  LoweredFragment fragment;
  const catalog_records::CatalogInput& catalog = context.catalogs[selected->second];
  // Ids come from the shared table when the context has one and are computed on the spot
  // otherwise. The readable key is kept as the segment's detail, because the generated text holds
  // the internal id instead.
  push_lowered_segment(fragment,
                       context.ids ? context.ids->message(context.locale, key, catalog)
                                   : message_internal_id(context.locale, key, catalog),
                       kPublicReferenceSegment, std::move(key_text), {span.start, span.end});
  return fragment;
}

// Terms are resolved in the context's current catalog, not through the chosen outputs as messages
// are, so a reference stays with the term of its own catalog. The detail keeps the authored form,
// such as "-brand".
Lowered lower_term_reference(const fluent::TermReference& reference, catalog_source::SourceSpan span,
                             const LoweringContext& context) {
  if (reference.attribute || reference.arguments) {
    return std::unexpected(located_diagnostic("I18N_PHASE0_SUBSET_EXPRESSION",
                                              "term attributes and term arguments are outside this compiler slice",
                                              context, span));
  }
  const std::string_view term = reference.id.name.text();
  LoweredFragment fragment;
  const catalog_records::CatalogInput& catalog = context.catalogs[context.catalog];
  push_lowered_segment(fragment,
                       context.ids ? context.ids->term(context.locale, term, catalog)
                                   : term_internal_id(context.locale, term, catalog),
                       kPrivateTermSegment, "-" + std::string(term), {span.start, span.end});
  return fragment;
}

// Looks at the pattern's own text elements. A line feed inside a variant of a nested select does
// not make the outer pattern multi-line.
bool spans_lines(const fluent::Pattern& pattern) {
  return std::ranges::any_of(pattern.elements, [](const fluent::PatternElement& element) {
    const auto* text = std::get_if<fluent::TextElement>(&element);
    return text != nullptr && text->value.text().contains('\n');
  });
}

// A placeable gives an empty view, which makes the first-character and last-character tests below
// come out false for it.
std::string_view text_of(const fluent::PatternElement& element) {
  const auto* text = std::get_if<fluent::TextElement>(&element);
  return text == nullptr ? std::string_view{} : text->value.text();
}

// The first line of a multi-line value moves onto a line of its own, where a leading `.`, `[`
// or `*` would read as an attribute or a variant.
bool leads_with_entry_mark(const fluent::Pattern& pattern) {
  // A result of 0 means the first character is one of the marks. ".5 l\nleft" qualifies; ".5 l"
  // alone does not, because a single-line value stays behind the equals sign.
  return !pattern.elements.empty() && text_of(pattern.elements.front()).find_first_of(".[*") == 0 &&
         spans_lines(pattern);
}

// A lone CR that ends a pattern would meet the line feed written after the entry and read back
// as a CRLF line end, which the runtime drops.
bool ends_with_carriage_return(const fluent::Pattern& pattern) {
  return !pattern.elements.empty() && text_of(pattern.elements.back()).ends_with('\r');
}

}  // namespace

// The span is found first because the diagnostics and segments of the branches below use it.
// String and number literals come back without segments, since they are neither calls nor
// references.
Lowered lower_inline_expression(const fluent::InlineExpression& expression, const LoweringContext& context) {
  auto span = catalog_source::expression_source_span(expression, detail::catalog_text(context));
  if (!span) return std::unexpected(std::move(span.error()));
  if (const auto* literal = std::get_if<fluent::StringLiteral>(&expression)) {
    const std::string_view raw = literal->value.text();
    if (catalog_source::literal_has_bidi_control(raw)) {
      return std::unexpected(located_diagnostic("I18N_BIDI_CONTROL_CATALOG",
                                                "decoded Fluent string contains a prohibited bidi-control character",
                                                context, *span));
    }
    // The text goes between the quotes unchanged, so it must still hold its escapes as authored; a
    // decoded quote or backslash would alter the literal.
    return LoweredFragment{"\"" + std::string(raw) + "\"", {}};
  }
  if (const auto* number = std::get_if<fluent::NumberLiteral>(&expression)) {
    // Copied as text, not converted to a number, so digits such as a trailing zero in 1.50
    // survive.
    return LoweredFragment{std::string(number->value.text()), {}};
  }
  if (const auto* function = std::get_if<fluent::FunctionReference>(&expression)) {
    return lower_function(*function, *span, context);
  }
  if (const auto* message = std::get_if<fluent::MessageReference>(&expression)) {
    return lower_message_reference(*message, *span, context);
  }
  if (const auto* term = std::get_if<fluent::TermReference>(&expression)) {
    return lower_term_reference(*term, *span, context);
  }
  if (const auto* variable = std::get_if<fluent::VariableReference>(&expression)) {
    return lower_variable(*variable, *span, context);
  }
  // A nested placeable is the alternative left over. Its braces are written again, so each
  // authored level stays a level in the output. An alternative added to the variant needs its own
  // branch above, or std::get throws here.
  LoweredFragment fragment;
  if (auto placed = append_placeable(fragment, *std::get<fluent::Placeable>(expression).expression, context);
      !placed) {
    return std::unexpected(std::move(placed.error()));
  }
  return fragment;
}

// Counts the placeables lower_pattern adds on its own, from 0 to 2, for this pattern and not for
// nested variants. It uses the same two tests as lower_pattern and must change with it, or
// placeable counts no longer match the text. ".a\nb\r" gives 2.
std::size_t literal_placeables(const fluent::Pattern& pattern) {
  return (leads_with_entry_mark(pattern) ? 1 : 0) + (ends_with_carriage_return(pattern) ? 1 : 0);
}

// A single-line pattern stays as it is, while "Hi\nyou" becomes a line feed, four blanks, "Hi", a
// line feed, four blanks and "you". Both escape decisions are made on the whole pattern before the
// loop, as they depend on its first and last elements.
Lowered lower_pattern(const fluent::Pattern& pattern, const LoweringContext& context) {
  const bool multi_line = spans_lines(pattern);
  const bool escape_first = leads_with_entry_mark(pattern);
  const bool escape_last = ends_with_carriage_return(pattern);
  LoweredFragment fragment;
  // The first line must be indented like the others: after "id = " the runtime would take it
  // as inline text, leave it out of the common indent and drop its leading blanks.
  if (multi_line) fragment.text.append("\n").append(kContinuationIndent);
  for (std::size_t index = 0; index < pattern.elements.size(); ++index) {
    const fluent::PatternElement& element = pattern.elements[index];
    if (const auto* text = std::get_if<fluent::TextElement>(&element)) {
      std::string_view value = text->value.text();
      if (i18n_common::contains_bidi_control(value)) {
        return std::unexpected(located_diagnostic("I18N_BIDI_CONTROL_CATALOG",
                                                  "decoded catalog text contains a prohibited bidi-control character",
                                                  context, {text->value.start(), text->value.end()}));
      }
      // Such a character goes into a string literal placeable, which reads back as the same text.
      if (escape_first && index == 0) {
        // The test behind escape_first found a mark at position 0, so front() has a character to
        // read. Doubled braces are how fmt writes single ones: a leading `.` comes out as { "." }.
        fragment.text.append(fmt::format("{{ \"{}\" }}", value.front()));
        value.remove_prefix(1);
      }
      const bool last_text = escape_last && index + 1 == pattern.elements.size();
      // One element may need both escapes. The mark and the CR are different characters, so
      // removing the first still leaves the CR to remove here.
      if (last_text) value.remove_suffix(1);
      for (const char c : value) {
        fragment.text.push_back(c);
        if (c != '\n') continue;
        // Added after a line feed at the end of the text too, so a placeable that follows also
        // starts on an indented line.
        fragment.text.append(kContinuationIndent);
      }
      // Written as a Unicode escape that the runtime decodes, so no raw CR stands before the line
      // feed after the entry.
      if (last_text) fragment.text.append("{ \"\\u000D\" }");
      continue;
    }
    if (auto placed = append_placeable(fragment, *std::get<fluent::Placeable>(element).expression, context); !placed) {
      return std::unexpected(std::move(placed.error()));
    }
  }
  return fragment;
}

// Searches the pattern and, by recursion, the variants of its selects, and reports the first hit
// under `message`. Text positions refer to the given catalog's source, so the pattern must have
// been parsed from it.
std::expected<void, I18nDiagnostic> check_compiled_text_bidi(const fluent::Pattern& pattern,
                                                             const catalog_records::CatalogInput& catalog,
                                                             std::string_view message) {
  const catalog_source::CatalogText text = catalog_source::CatalogText::of(catalog);
  for (const fluent::PatternElement& element : pattern.elements) {
    if (const auto* text_element = std::get_if<fluent::TextElement>(&element)) {
      if (!i18n_common::contains_bidi_control(text_element->value.text())) continue;
      auto diagnostic = i18n_common::locate_diagnostic(
          i18n_common::make_diagnostic("I18N_BIDI_CONTROL_CATALOG",
                                      "compiled Fluent text contains a prohibited bidi-control character"),
          text.path, text.source, text_element->value.start(), text_element->value.end());
      i18n_common::set_diagnostic_message_id(diagnostic, message);
      return std::unexpected(std::move(diagnostic));
    }
    const auto* select = std::get_if<fluent::SelectExpression>(&*std::get<fluent::Placeable>(element).expression);
    // Other placeables hold no text elements of their own to look at here; string literals are
    // left to the check after the loop.
    if (select == nullptr) continue;
    for (const fluent::Variant& variant : select->variants) {
      if (auto checked = check_compiled_text_bidi(variant.value, catalog, message); !checked) return checked;
    }
  }
  // Here a value means failure, the reverse of the expected results used above. It runs after the
  // loop, so a hit in text is reported before one in a literal of the same pattern.
  if (auto literal = catalog_source::check_literal_bidi(pattern, text, message)) {
    return std::unexpected(std::move(*literal));
  }
  return {};
}

}  // namespace catalog_lowering
