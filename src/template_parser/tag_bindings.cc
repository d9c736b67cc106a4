/*
 * Finds the variables a start tag introduces and records on its attributes what their expressions
 * read. The entry point refuses a spread on a fixed set of tags, then passes the attributes to one
 * of three binders: for the loop tag, the fill tag, or any other. The loop tag and the loop
 * attribute share one helper, so both forms yield targets in the same way. Attributes are updated
 * in place, and after an error some of them may already have been changed.
 */
#include "template_parser/tag_bindings.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <unordered_set>

#include "keyed_hash/keyed_hash.h"
#include "tag_vocabulary/white_space.h"
#include "template_parser/conversion.h"
#include "template_parser/expression_analysis.h"
#include "unicode/properties.h"

namespace template_parser {

using tag_vocabulary::is_blank;
using template_grammar::Rule;
using template_grammar::grammar_parse;
using template_tree::FillDataField;
using template_tree::FillDataPattern;
using template_tree::HtmlAttrKind;

namespace {

// Tags on which a spread cannot stand.
constexpr std::array<std::string_view, 6> kSpreadlessTags = {"n-if", "n-elif", "n-else", "n-for", "n-empty", "n-raw"};

ParseError error_at_attr(const ParserContext& context, const HtmlAttr& attr, std::string message) {
  return error_at_token(context.source, attr.token, std::move(message));
}

// Requires `attr` to have an inner value, which it dereferences unchecked; both callers test for
// one first. The attribute is changed only once the clause has parsed.
ParseResult<std::vector<Token>> bind_loop_clause(HtmlAttr& attr, const ParserContext& context) {
  auto clause = parse_each_clause(*attr.inner_value, context);
  if (!clause) return std::unexpected(std::move(clause.error()));
  attr.used_variables = std::move(clause->used_variables);
  attr.kind = HtmlAttrKind::Expression;
  // The targets are a member of a local, not a local themselves, so they would be copied without
  // the explicit move.
  return std::move(clause->loop_targets);
}

ParseResult<std::vector<Token>> bind_n_for_tag(const Token& start_tag, std::vector<HtmlAttr>& attrs,
                                               const ParserContext& context) {
  // The first `each` is the one bound. Only a missing value is refused here; a blank one is left
  // for the clause parser to judge.
  auto each = std::ranges::find_if(attrs, [](const HtmlAttr& attr) { return attr.key.content == "each"; });
  if (each == attrs.end()) {
    return std::unexpected(error_at_token(context.source, start_tag, "Tag '<n-for>' must have an 'each' attribute."));
  }
  if (!each->inner_value) {
    return std::unexpected(error_at_attr(context, *each, "Tag '<n-for>' attribute 'each' must have a value."));
  }
  return bind_loop_clause(*each, context);
}

// The variables of a `data` binding, read with the fill-data grammar from the value alone.
ParseResult<std::vector<Token>> bind_fill_data(HtmlAttr& attr, const ParserContext& context) {
  const Token& value = *attr.inner_value;
  const auto invalid = [&] {
    return error_at_token(context.source, value,
                          "Invalid <n-fill> data binding. Use a variable name or one-level destructuring such as "
                          "'{ root_attrs, table_attrs as inner_table_attrs, **rest }'.");
  };
  auto recognized = grammar_parse(Rule::fill_data_pattern, value.content);
  if (!recognized || recognized->top_level().empty()) return std::unexpected(invalid());
  const GrammarNode root = recognized->top_level().front();
  if (!root.has_children()) return std::unexpected(invalid());
  TokenMaker tokens(value.content, SourceOffsets::of(value));

  FillDataPattern pattern{value, std::nullopt, {}, std::nullopt};
  std::vector<Token> introduced;
  const GrammarNode shape = root.children().front();
  if (shape.rule() == Rule::fill_data_identifier) {
    Token whole = tokens.make(shape);
    if (auto r = validate_fill_identifier(whole, context.source); !r) return std::unexpected(std::move(r.error()));
    // Copied here, because the next line moves the token into the pattern.
    introduced.push_back(whole);
    pattern.whole = std::move(whole);
  } else if (shape.rule() == Rule::fill_data_destructure) {
    // Fields and variables are tracked apart, since either may repeat without the other. `{ a as
    // x, a as y }` reads the field `a` twice, and `{ a, b as a }` defines the variable `a` twice;
    // both are refused. Fields are compared as written, variables in NFKC form, so two spellings
    // of one identifier collide.
    std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> sources;
    std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> defined;
    const auto define = [&](const Token& variable) -> ParseResult<void> {
      if (!defined.insert(unicode::nfkc(variable.content)).second) {
        return std::unexpected(error_at_token(
            context.source, variable,
            fmt::format("Cannot define variable '{}' more than once in a <n-fill> data binding.", variable.content)));
      }
      return {};
    };
    auto items = shape.children();
    // An explicit iterator, because the rest binding has to look at what follows it.
    for (auto item = items.begin(); item != items.end(); ++item) {
      if ((*item).rule() != Rule::fill_data_item || !(*item).has_children()) continue;
      const GrammarNode entry = (*item).children().front();
      // Holds the identifiers of one item in source order: the field first, then the variable it
      // is renamed to, if there is one.
      std::vector<GrammarNode> names;
      for (GrammarNode name : entry.children()) {
        if (name.rule() == Rule::fill_data_identifier) names.push_back(name);
      }
      if (names.empty()) return std::unexpected(invalid());
      if (entry.rule() == Rule::fill_data_rest) {
        Token rest = tokens.make(names.front());
        if (auto r = validate_fill_identifier(rest, context.source); !r) return std::unexpected(std::move(r.error()));
        // Whatever child follows counts, not only another item. The name has been validated by
        // now, so a bad identifier is reported before a bad position.
        if (std::next(item) != items.end()) {
          return std::unexpected(error_at_token(
              context.source, rest, "The '**rest' binding must be the last item in a <n-fill> data binding."));
        }
        if (auto r = define(rest); !r) return std::unexpected(std::move(r.error()));
        // The rest variable takes part in the duplicate test for variables but not in the one for
        // fields, as it names no single field.
        pattern.rest = std::move(rest);
        continue;
      }
      Token source = tokens.make(names.front());
      // `table_attrs as inner_table_attrs` gives two different tokens. A lone `root_attrs` is both
      // the field and the variable.
      Token target = names.size() > 1 ? tokens.make(names[1]) : source;
      if (auto r = validate_fill_identifier(source, context.source); !r) return std::unexpected(std::move(r.error()));
      if (auto r = validate_fill_identifier(target, context.source); !r) return std::unexpected(std::move(r.error()));
      if (!sources.emplace(source.content).second) {
        return std::unexpected(error_at_token(
            context.source, source,
            fmt::format("Cannot read slot-data field '{}' more than once in a <n-fill> data binding.",
                        source.content)));
      }
      if (auto r = define(target); !r) return std::unexpected(std::move(r.error()));
      pattern.fields.push_back(FillDataField{std::move(source), std::move(target)});
    }
    // Only the variables are introduced, not the fields they are read from: `{ a, b as c, **rest
    // }` yields `a`, `c` and `rest`, in that order.
    for (const FillDataField& field : pattern.fields) introduced.push_back(field.target);
    if (pattern.rest) introduced.push_back(*pattern.rest);
  } else {
    return std::unexpected(invalid());
  }
  attr.fill_data_pattern = std::move(pattern);
  return introduced;
}

// Collects the variables of `data` and `fallback`, keeping the last usable occurrence of each. An
// attribute without a value introduces nothing and leaves an earlier record in place.
ParseResult<std::vector<Token>> bind_n_fill_tag(std::vector<HtmlAttr>& attrs, const ParserContext& context) {
  struct Recorded {
    std::size_t position;
    std::vector<Token> variables;
  };
  std::optional<Recorded> data;
  std::optional<Recorded> fallback;
  for (std::size_t i = 0; i < attrs.size(); ++i) {
    HtmlAttr& attr = attrs[i];
    const std::string_view name = attr.key.content;
    if (name == "n-bind") {
      // A spread discards what was recorded before it, so only attributes after the last spread
      // introduce variables. With `data`, `n-bind`, `fallback` in that order, just the fallback
      // variable remains.
      data.reset();
      fallback.reset();
    } else if (name == "fallback" && attr.inner_value) {
      // The whole value token is taken as the variable; unlike `data`, it is not validated at this
      // point.
      fallback = Recorded{i, {*attr.inner_value}};
    } else if (name == "data" && attr.inner_value) {
      auto variables = bind_fill_data(attr, context);
      if (!variables) return std::unexpected(std::move(variables.error()));
      data = Recorded{i, std::move(*variables)};
    }
  }
  std::vector<Token> introduced;
  std::array<Recorded*, 2> recorded = {data ? &*data : nullptr, fallback ? &*fallback : nullptr};
  // Puts the variables in source order: with `fallback` at position 0 and `data` at position 2 the
  // entries are swapped. The pointers lead into the two optionals, which must not be reset from
  // here on.
  if (recorded[0] && recorded[1] && recorded[1]->position < recorded[0]->position) std::swap(recorded[0], recorded[1]);
  for (Recorded* entry : recorded) {
    if (entry) introduced.insert(introduced.end(), entry->variables.begin(), entry->variables.end());
  }
  return introduced;
}

// Handles conditions and the loop attribute. The condition adds reads to its attribute but
// introduces no variables; only `n-for` does.
ParseResult<std::vector<Token>> bind_other_tag(std::string_view tag_name, std::vector<HtmlAttr>& attrs,
                                               const ParserContext& context) {
  const bool has_condition = tag_name == "n-if" || tag_name == "n-elif";
  std::vector<Token> introduced;
  for (HtmlAttr& attr : attrs) {
    const std::string_view name = attr.key.content;
    // A missing or blank value is passed over without an error, and the attribute keeps its kind.
    const bool has_text = attr.inner_value && !is_blank(attr.inner_value->content);
    if (has_condition && name == "cond" && has_text) {
      auto use = analyze_attribute_expression(*attr.inner_value, std::nullopt, context);
      if (!use) return std::unexpected(std::move(use.error()));
      attr.used_variables = std::move(use->used_variables);
      attr.comments.append(use->comments);
      attr.kind = HtmlAttrKind::Expression;
    } else if (name == "n-for" && has_text) {
      auto targets = bind_loop_clause(attr, context);
      if (!targets) return std::unexpected(std::move(targets.error()));
      // Assigned, not appended: if several `n-for` attributes reach this point, the targets of the
      // last one are returned.
      introduced = std::move(*targets);
    }
  }
  return introduced;
}

}  // namespace

// The spread test comes before any binder runs, so a tag refused for its spread has unchanged
// attributes. Tag names are compared exactly, and a name in another case goes to the general
// binder.
ParseResult<std::vector<Token>> resolve_tag_bindings(std::string_view tag_name, const Token& start_tag,
                                                     std::vector<HtmlAttr>& attrs, const ParserContext& context) {
  if (std::ranges::find(kSpreadlessTags, tag_name) != kSpreadlessTags.end()) {
    auto spread = std::ranges::find_if(attrs, [](const HtmlAttr& attr) { return attr.key.content == "n-bind"; });
    if (spread != attrs.end()) {
      return std::unexpected(error_at_attr(
          context, *spread,
          fmt::format("'n-bind' is not supported directly on '<{}>'. Put the spread on an element or component "
                      "inside it, or write control flow on the spread host (for example, '<div n-if=\"...\" "
                      "n-bind=\"...\">').",
                      tag_name)));
    }
  }
  if (tag_name == "n-for") return bind_n_for_tag(start_tag, attrs, context);
  if (tag_name == "n-fill") return bind_n_fill_tag(attrs, context);
  return bind_other_tag(tag_name, attrs, context);
}

}  // namespace template_parser
