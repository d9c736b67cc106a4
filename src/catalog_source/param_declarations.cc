// The "@param {type} $name - description" lines of a message's comment.
#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "catalog_source/catalog_source.h"
#include "unicode/debug_escape.h"
#include "unicode/properties.h"
#include "unicode/utf8.h"

namespace catalog_source {
namespace {

// Reads the typed variable declarations from a message's comment and checks that the message uses
// them. parse_param_declarations gives each comment line to a DeclarationLine and gathers the
// results by variable name, stopping at the first refusal. collect_param_declarations reduces them
// to name and type, the form that check_unused_params compares with the variables found in the
// message's patterns. The comparison goes one way: a variable that is used but not declared is not
// refused here.
constexpr std::string_view kDirective = "@param";
constexpr std::array<std::string_view, 5> kDeclarableTypes = {"str", "int", "Slot", "Decimal", "datetime"};

// The text up to its first white-space character.
std::string_view first_word(std::string_view text) {
  // Steps by whole decoded characters, so white space of several bytes ends the word too and the
  // cut never falls inside a character.
  for (std::size_t at = 0; at < text.size();) {
    const unicode::DecodedChar c = unicode::decode_at(text, at);
    if (unicode::is_white_space(c.code_point)) return text.substr(0, at);
    at += c.length;
  }
  return text;
}

// ASCII letters, digits and underscores in any position, so "1st" passes while "user-name" and the
// empty name do not.
bool is_param_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

// One comment line read as a declaration: its variable name and declaration, a diagnostic, or
// nothing for free comment text.
class DeclarationLine {
 public:
  DeclarationLine(const fluent::Message& message, const CatalogText& catalog, const fluent::SourceSlice& line)
      : message_(message), catalog_(catalog), line_(line) {}

  using Parsed = std::optional<std::pair<std::string, ParamDeclaration>>;

  Result<Parsed> parse() const {
    const std::string_view text = unicode::trim_white_space(line_.text());
    // Only the start of the line counts: a "@param" later in the text is free comment. No blank is
    // required after the directive, so "@param{int} $n" is read, while "@parameter" is taken for a
    // declaration and refused for want of a brace.
    if (!text.starts_with(kDirective)) return Parsed();
    const std::string_view rest = unicode::trim_white_space(text.substr(kDirective.size()));
    if (rest.empty() || rest.front() != '{') return refuse_declaration(text);
    const std::size_t close = rest.find('}', 1);
    if (close == std::string_view::npos) return refuse_declaration(text);
    // `close` is counted from the opening brace: in "{int} $count" it is 4, and the type is the 3
    // characters from position 1. Nothing is trimmed and case matters, so "{ int }" and "{Int}"
    // are refused as unsupported types.
    const std::string_view type = rest.substr(1, close - 1);
    if (std::ranges::find(kDeclarableTypes, type) == kDeclarableTypes.end()) {
      return refuse("I18N_PARAM_TYPE_UNSUPPORTED", fmt::format("unsupported @param type {}", unicode::debug_quoted(type)));
    }
    const std::string_view after = unicode::trim_white_space(rest.substr(close + 1));
    const std::string_view word = first_word(after);
    // Also refuses a line that ends after the closing brace, where the word is empty.
    if (!word.starts_with('$')) return refuse_declaration(text);
    const std::string_view name = word.substr(1);
    if (!is_param_name(name)) {
      return refuse("I18N_PARAM_SYNTAX", fmt::format("invalid @param variable {}", unicode::debug_quoted(word)));
    }
    // The word ran up to the first white space, so the dash must stand apart from the name:
    // "$count -left" gives the tail "-left", but in "$count- left" the dash belongs to the word
    // and the name has already been refused.
    const std::string_view tail = unicode::trim_white_space(after.substr(word.size()));
    if (!tail.empty() && tail.front() != '-') {
      return refuse("I18N_PARAM_SYNTAX",
                    fmt::format("invalid @param description in {}; expected '-' before the description",
                                unicode::debug_quoted(text)));
    }
    // The span is that of the whole comment line, including any white space trimmed off for
    // reading.
    ParamDeclaration declaration{std::string(type), std::nullopt, line_.start(), line_.end()};
    if (!tail.empty()) {
      const std::string_view description = unicode::trim_white_space(tail.substr(1));
      // A dash with nothing after it leaves the description absent, not an empty string.
      if (!description.empty()) declaration.description = std::string(description);
    }
    return std::make_pair(std::string(name), std::move(declaration));
  }

  // Called on the reader of the later line, so the diagnostic lands on the repetition and not on
  // the declaration already held.
  I18nDiagnostic duplicate(std::string_view name) const {
    return diagnostic_at_comment_line("I18N_PARAM_DUPLICATE", fmt::format("duplicate @param for ${}", name), catalog_,
                                      message_, line_);
  }

 private:
  std::unexpected<I18nDiagnostic> refuse(std::string_view code, std::string message) const {
    return std::unexpected(diagnostic_at_comment_line(code, std::move(message), catalog_, message_, line_));
  }
  std::unexpected<I18nDiagnostic> refuse_declaration(std::string_view text) const {
    return refuse("I18N_PARAM_SYNTAX", fmt::format("invalid @param declaration {}", unicode::debug_quoted(text)));
  }

  // All three are borrowed, so a reader must not outlive them; parse_param_declarations makes a
  // new one for each line.
  const fluent::Message& message_;
  const CatalogText& catalog_;
  const fluent::SourceSlice& line_;
};

}  // namespace

Result<ParamDeclarations> parse_param_declarations(const fluent::Message& message, const CatalogText& catalog) {
  ParamDeclarations declarations;
  if (!message.comment) return declarations;
  for (const fluent::SourceSlice& line : message.comment->content) {
    const DeclarationLine reader(message, catalog, line);
    Result<DeclarationLine::Parsed> parsed = reader.parse();
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    // Free comment text may stand before, between or after the declarations.
    if (!*parsed) continue;
    auto& [name, declaration] = **parsed;
    // The first declaration is kept, and a second one for the name is refused even if it says
    // exactly the same.
    const auto [held, added] = declarations.try_emplace(std::move(name), std::move(declaration));
    if (!added) return std::unexpected(reader.duplicate(held->first));
  }
  return declarations;
}

Result<ParamTypes> collect_param_declarations(const fluent::Message& message, const CatalogText& catalog) {
  Result<ParamDeclarations> declarations = parse_param_declarations(message, catalog);
  if (!declarations) return std::unexpected(std::move(declarations.error()));
  ParamTypes types;
  // The source map is already in name order, so each name belongs at the end and the hint spares a
  // search. The type names can be moved out because the declarations are dropped on return.
  for (auto& [name, declaration] : *declarations) types.emplace_hint(types.end(), name, std::move(declaration.type_name));
  return types;
}

std::optional<I18nDiagnostic> check_unused_params(const fluent::Message& message, const ParamTypes& declarations,
                                                  const CatalogText& catalog) {
  // Without declarations nothing can be unused, so the patterns need not be walked.
  if (declarations.empty()) return std::nullopt;
  // Names as views into the tree, sorted in one array: this runs for every declaring message of
  // every compile, and a message may use thousands of variables.
  std::vector<std::string_view> used;
  const auto note_variables = [&](const fluent::Pattern& pattern) {
    // The walk goes into selectors, variants and call arguments, so a variable that appears only
    // there counts as used.
    walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
      if (const auto* variable = std::get_if<fluent::VariableReference>(&expression)) {
        used.push_back(variable->id.name.text());
      }
    });
  };
  if (message.value) note_variables(*message.value);
  for (const fluent::Attribute& attribute : message.attributes) note_variables(attribute.value);
  // The walk below needs the byte order that the declarations map has. Repeated names may stay, as
  // the walk steps over them.
  sort_source_names(used);
  // Both lists in name order: one walk along the two.
  auto next_used = used.begin();
  for (const auto& [name, type_name] : declarations) {
    while (next_used != used.end() && *next_used < name) ++next_used;
    // With a and c declared and a, b, b used, a matches at once; for c the walk passes a and both
    // b's, reaches the end, and c is reported. A match does not advance next_used; the next,
    // greater name does.
    if (next_used != used.end() && *next_used == name) continue;
    const std::string_view id = message.id.name.text();
    // Placed at the message and not at the @param line, because ParamTypes carries no spans.
    return diagnostic_at_message("I18N_PARAM_UNUSED",
                                 fmt::format("source message {} declares unused ${}", unicode::debug_quoted(id), name),
                                 catalog, id);
  }
  return std::nullopt;
}

std::vector<std::string> list_pattern_variables(const fluent::Pattern& pattern) {
  std::vector<std::string> names;
  walk_pattern_expressions(pattern, [&](const fluent::InlineExpression& expression) {
    if (const auto* variable = std::get_if<fluent::VariableReference>(&expression)) {
      names.emplace_back(variable->id.name.text());
    }
  });
  return names;
}

}  // namespace catalog_source
