// Formatting a pattern: text as written, placeables resolved to values and shown, every failure
// recorded and shown as "{...}", the whole walk bounded by the placeable budget.
#include <fmt/format.h>

#include <algorithm>

#include "fluent/bundle.h"
#include "fluent/bundle_state.h"
#include "fluent/characters.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/plural_category.h"
#include "stack_guard/stack_guard.h"
#include "unicode/utf8.h"

namespace fluent {

std::string describe(const ResolveError& error) {
  switch (error.kind) {
    case ResolveErrorKind::unknown_message:
      return fmt::format("unknown message {}", error.id);
    case ResolveErrorKind::unknown_term:
      return fmt::format("unknown term -{}", error.id);
    case ResolveErrorKind::unknown_function:
      return fmt::format("unknown function {}()", error.id);
    case ResolveErrorKind::unknown_variable:
      return fmt::format("unknown variable ${}", error.id);
    case ResolveErrorKind::unknown_attribute:
      return fmt::format("unknown attribute {}", error.id);
    case ResolveErrorKind::no_value:
      return fmt::format("message {} has no value", error.id);
    case ResolveErrorKind::no_default_variant:
      return "select expression has no default variant";
    case ResolveErrorKind::cyclic_reference:
      return fmt::format("cyclic reference to {}", error.id);
    case ResolveErrorKind::function_failed:
      return fmt::format("function {}() failed", error.id);
    case ResolveErrorKind::too_many_placeables:
      return fmt::format("too many placeables (more than {})", kMaxPlaceables);
    case ResolveErrorKind::too_deep_for_stack:
      if (error.id.empty()) return fmt::format("placeables are {}", stack_guard::kTooDeepForStack);
      return fmt::format("placeables in {} are {}", error.id, stack_guard::kTooDeepForStack);
  }
  return "";
}

std::string describe_all(const std::vector<ResolveError>& errors) {
  std::string out;
  for (const auto& error : errors) {
    if (!out.empty()) out += "; ";
    out += describe(error);
  }
  return out;
}

namespace {

constexpr std::string_view kErrorText = "{...}";
constexpr std::string_view kIsolateStart = "\u2068";
constexpr std::string_view kIsolateEnd = "\u2069";

// The variables a pattern sees: the message arguments, or a term call's named arguments.
struct Variables {
  std::span<const Argument> message_arguments;
  const std::vector<std::pair<std::string, Value>>* term_arguments = nullptr;

  std::optional<Value> find(std::string_view name) const {
    if (term_arguments) {
      for (const auto& [key, value] : *term_arguments) {
        if (key == name) return value;
      }
      return std::nullopt;
    }
    const auto found = std::lower_bound(message_arguments.begin(), message_arguments.end(), name,
                                        [](const auto& argument, std::string_view key) { return argument.first < key; });
    if (found == message_arguments.end() || found->first != name) return std::nullopt;
    return Value(std::string(found->second));
  }
};

// A string literal's text with its escapes decoded; the parser has checked them. A code point
// that is no character (a surrogate, or past U+10FFFF) becomes U+FFFD.
std::string decode_string_literal(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 >= raw.size()) {
      out += raw[i];
      continue;
    }
    const char escaped = raw[++i];
    if (escaped != 'u' && escaped != 'U') {
      out += escaped;
      continue;
    }
    const std::size_t digits = escaped == 'u' ? 4 : 6;
    char32_t code_point = 0;
    for (std::size_t k = 0; k < digits && i + 1 < raw.size(); ++k) {
      const char c = raw[++i];
      const int digit = detail::is_digit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
      code_point = code_point * 16 + static_cast<char32_t>(digit);
    }
    const bool is_char = code_point <= 0x10FFFF && (code_point < 0xD800 || code_point > 0xDFFF);
    unicode::append_utf8(out, is_char ? code_point : U'\uFFFD');
  }
  return out;
}

// Line ends inside text are LF, whatever the source used. Inlined: a pattern without placeables
// takes no frame below write_pattern's.
[[gnu::always_inline]] inline void append_text(std::string& out, std::string_view text) {
  std::size_t start = 0;
  for (std::size_t cr = text.find("\r\n"); cr != std::string_view::npos; cr = text.find("\r\n", start)) {
    out.append(text.substr(start, cr - start));
    start = cr + 1;  // the LF begins the next run
  }
  out.append(text.substr(start));
}

class Resolver {
 public:
  Resolver(const Bundle::State& bundle, bool isolation, std::vector<ResolveError>& errors)
      : bundle_(bundle), isolation_(isolation), errors_(errors) {}

  // The pattern of a format call. Its first placeable asks the guard below write_pattern's
  // frame; a stack without the margin here has none there either, and the refusal it would make
  // is made here, above that frame: a refusal needs no more room than a pattern without placeables.
  void write_root_pattern(std::string& out, const Pattern& pattern, const Variables& variables) {
    if (stack_guard::exhausted() && refused_before_placeables(out, pattern)) [[unlikely]] return;
    write_pattern(out, pattern, variables);
  }

  void write_pattern(std::string& out, const Pattern& pattern, const Variables& variables) {
    for (const ActivePattern* outer = active_; outer != nullptr; outer = outer->outer) {
      if (outer->pattern != &pattern) continue;
      fail({ResolveErrorKind::cyclic_reference, std::string(pattern_owner_)});
      out += kErrorText;
      return;
    }
    const ActivePattern here{&pattern, active_};
    active_ = &here;
    const bool isolate = isolation_ && pattern.elements.size() > 1;
    for (const auto& element : pattern.elements) {
      if (exhausted_) break;
      if (const auto* text = std::get_if<TextElement>(&element)) {
        append_text(out, text->value.text());
        continue;
      }
      const Placeable& placeable = std::get<Placeable>(element);
      const std::size_t mark = out.size();
      if (write_in_place(out, placeable, variables, isolate)) {
        if (exhausted_) {
          out.resize(mark);  // as a value resolved past the limit, it writes nothing
          break;
        }
        continue;
      }
      const Value value = resolve_placeable(placeable, variables);
      if (exhausted_) break;
      if (isolate) out += kIsolateStart;
      write_value(out, value);
      if (isolate) out += kIsolateEnd;
    }
    active_ = here.outer;
  }

 private:
  void fail(ResolveError error) { errors_.push_back(std::move(error)); }

  void write_value(std::string& out, const Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      out += *text;
    } else if (const auto* number = std::get_if<NumberValue>(&value)) {
      out += display_number(*number);
    } else {
      out += kErrorText;
    }
  }

  // A literal shows its written fraction digits with the locale's grouping and symbols.
  std::string display_number(const NumberValue& number) const {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatter = bundle_.number_display.precision(
        icu::number::Precision::minFraction(icu_locale::visible_fraction_digits(number.written)));
    const auto formatted = formatter.formatDecimal(
        icu::StringPiece(number.written.data(), static_cast<int32_t>(number.written.size())), status);
    icu::UnicodeString text = formatted.toString(status);
    if (icu_locale::failed(status)) return number.written;
    return icu_locale::to_utf8(text);
  }

  // Counts one more placeable; false, with the error recorded once, past the limit or where the
  // thread's stack has no room for one more level.
  bool count_placeable() {
    if (++placeables_ > kMaxPlaceables) return give_up({ResolveErrorKind::too_many_placeables, {}});
    return room_to_go_deeper();
  }

  // True, with what write_pattern would write and record, when `pattern` has a placeable for
  // the guard to refuse: the text before the first one. Out of line: none of its frame is taken
  // by a format that goes on.
  [[gnu::cold, gnu::noinline]] bool refused_before_placeables(std::string& out, const Pattern& pattern) {
    const auto is_placeable = [](const PatternElement& element) { return std::holds_alternative<Placeable>(element); };
    if (std::ranges::none_of(pattern.elements, is_placeable)) return false;
    for (const auto& element : pattern.elements) {
      const auto* text = std::get_if<TextElement>(&element);
      if (text == nullptr) break;
      append_text(out, text->value.text());
    }
    give_up({ResolveErrorKind::too_deep_for_stack, std::string(pattern_owner_)});
    return true;
  }

  // Every recursive step passes here (a placeable, or a call whose arguments are calls).
  bool room_to_go_deeper() {
    if (!stack_guard::exhausted()) [[likely]] return true;
    return give_up({ResolveErrorKind::too_deep_for_stack, std::string(pattern_owner_)});
  }

  // Stops the walk, with the first reason recorded.
  bool give_up(ResolveError error) {
    if (!exhausted_) fail(std::move(error));
    exhausted_ = true;
    return false;
  }

  // A select expression, message reference or term reference placed in a pattern writes its
  // pattern straight into `out`, the same text its value would hold without a string of its
  // own; false, with nothing done, for any other placeable.
  bool write_in_place(std::string& out, const Placeable& placeable, const Variables& variables, bool isolate) {
    const Expression& expression = *placeable.expression;
    const auto* select = std::get_if<SelectExpression>(&expression);
    const auto* inline_expression = std::get_if<InlineExpression>(&expression);
    const auto* message = inline_expression ? std::get_if<MessageReference>(inline_expression) : nullptr;
    const auto* term = inline_expression ? std::get_if<TermReference>(inline_expression) : nullptr;
    if (!select && !message && !term) return false;
    if (!count_placeable()) return true;
    if (isolate) out += kIsolateStart;
    if (select) {
      const Pattern* pattern = selected_pattern(*select, variables);
      if (pattern) {
        write_pattern(out, *pattern, variables);
      } else {
        out += kErrorText;
      }
    } else if (message) {
      const Message* found = referenced_message(*message);
      const Pattern* pattern = found ? entry_pattern(*found, message->attribute) : nullptr;
      if (pattern) {
        write_entry_pattern(out, found->id.name.text(), *pattern, variables);
      } else {
        out += kErrorText;
      }
    } else if (const Term* found = referenced_term(*term)) {
      const auto arguments = term_arguments(*term, variables);
      const Pattern* pattern = entry_pattern(*found, term->attribute);
      if (pattern) {
        write_entry_pattern(out, found->id.name.text(), *pattern, Variables{{}, &arguments});
      } else {
        out += kErrorText;
      }
    } else {
      out += kErrorText;
    }
    if (isolate) out += kIsolateEnd;
    return true;
  }

  Value resolve_placeable(const Placeable& placeable, const Variables& variables) {
    if (!count_placeable()) return ErrorValue{};
    const Expression& expression = *placeable.expression;
    if (const auto* select = std::get_if<SelectExpression>(&expression)) return resolve_select(*select, variables);
    return resolve_inline(std::get<InlineExpression>(expression), variables);
  }

  // The pattern of the variant a select expression chooses; nothing, with the error recorded,
  // when it has none to choose.
  const Pattern* selected_pattern(const SelectExpression& select, const Variables& variables) {
    const Value selector = resolve_inline(select.selector, variables);
    const Variant* chosen = match_variant(select, selector);
    if (!chosen) {
      const auto is_default = [](const Variant& variant) { return variant.is_default; };
      const auto found = std::find_if(select.variants.begin(), select.variants.end(), is_default);
      if (found == select.variants.end()) {
        fail({ResolveErrorKind::no_default_variant, {}});
        return nullptr;
      }
      chosen = &*found;
    }
    return &chosen->value;
  }

  Value resolve_select(const SelectExpression& select, const Variables& variables) {
    const Pattern* pattern = selected_pattern(select, variables);
    if (!pattern) return ErrorValue{};
    return write_to_text(*pattern, variables);
  }

  // A text selector matches an identifier key of the same text; a number matches a number key
  // of equal value, else the key naming its cardinal plural category.
  const Variant* match_variant(const SelectExpression& select, const Value& selector) const {
    if (const auto* text = std::get_if<std::string>(&selector)) {
      for (const auto& variant : select.variants) {
        const auto* key = std::get_if<Identifier>(&variant.key);
        if (key && key->name.text() == *text) return &variant;
      }
      return nullptr;
    }
    const auto* number = std::get_if<NumberValue>(&selector);
    if (!number) return nullptr;
    for (const auto& variant : select.variants) {
      const auto* key = std::get_if<NumberLiteral>(&variant.key);
      if (!key) continue;
      const auto key_number = number_from_literal(key->value.text());
      if (key_number && key_number->value == number->value) return &variant;
    }
    const auto category = icu_locale::plural_category(*bundle_.cardinal_rules, number->written);
    if (!category) return nullptr;
    for (const auto& variant : select.variants) {
      const auto* key = std::get_if<Identifier>(&variant.key);
      if (key && key->name.text() == *category) return &variant;
    }
    return nullptr;
  }

  Value write_to_text(const Pattern& pattern, const Variables& variables) {
    std::string out;
    write_pattern(out, pattern, variables);
    return out;
  }

  Value resolve_inline(const InlineExpression& expression, const Variables& variables) {
    return std::visit([&](const auto& node) { return resolve(node, variables); }, expression);
  }

  Value resolve(const StringLiteral& literal, const Variables&) { return decode_string_literal(literal.value.text()); }

  Value resolve(const NumberLiteral& literal, const Variables&) {
    auto number = number_from_literal(literal.value.text());
    if (!number) return ErrorValue{};
    return *std::move(number);
  }

  Value resolve(const VariableReference& reference, const Variables& variables) {
    auto value = variables.find(reference.id.name.text());
    if (!value) {
      fail({ResolveErrorKind::unknown_variable, std::string(reference.id.name.text())});
      return ErrorValue{};
    }
    return *std::move(value);
  }

  Value resolve(const Placeable& placeable, const Variables& variables) {
    return resolve_placeable(placeable, variables);
  }

  const Definition* definition(std::string_view id) const {
    return bundle_.definitions.find(id);
  }

  // The value or the named attribute of a message or term; nothing, with the error recorded,
  // when it has none.
  template <class Entry>
  const Pattern* entry_pattern(const Entry& entry, const std::optional<Identifier>& attribute) {
    const std::string_view owner = entry.id.name.text();
    if (attribute) {
      const auto named = [&](const Attribute& candidate) { return candidate.id.name.text() == attribute->name.text(); };
      const auto found = std::find_if(entry.attributes.begin(), entry.attributes.end(), named);
      if (found == entry.attributes.end()) {
        fail({ResolveErrorKind::unknown_attribute, fmt::format("{}.{}", owner, attribute->name.text())});
        return nullptr;
      }
      return &found->value;
    } else if constexpr (std::is_same_v<Entry, Message>) {
      if (!entry.value) {
        fail({ResolveErrorKind::no_value, std::string(owner)});
        return nullptr;
      }
      return &*entry.value;
    } else {
      return &entry.value;
    }
  }

  // Writes a message's or term's pattern with `owner` as the entry being written.
  void write_entry_pattern(std::string& out, std::string_view owner, const Pattern& pattern,
                           const Variables& variables) {
    const std::string_view outer_owner = std::exchange(pattern_owner_, owner);
    write_pattern(out, pattern, variables);
    pattern_owner_ = outer_owner;
  }

  // The value or the named attribute of a message or term, written with `variables`.
  template <class Entry>
  Value write_entry(const Entry& entry, const std::optional<Identifier>& attribute, const Variables& variables) {
    const Pattern* pattern = entry_pattern(entry, attribute);
    if (!pattern) return ErrorValue{};
    std::string out;
    write_entry_pattern(out, entry.id.name.text(), *pattern, variables);
    return out;
  }

  const Message* referenced_message(const MessageReference& reference) {
    const Definition* found = definition(reference.id.name.text());
    const auto* message = found ? std::get_if<const Message*>(found) : nullptr;
    if (!message) {
      fail({ResolveErrorKind::unknown_message, std::string(reference.id.name.text())});
      return nullptr;
    }
    return *message;
  }

  Value resolve(const MessageReference& reference, const Variables& variables) {
    const Message* message = referenced_message(reference);
    if (!message) return ErrorValue{};
    return write_entry(*message, reference.attribute, variables);
  }

  std::vector<std::pair<std::string, Value>> resolve_named(const std::vector<NamedArgument>& named,
                                                           const Variables& variables) {
    std::vector<std::pair<std::string, Value>> values;
    values.reserve(named.size());
    for (const auto& argument : named) {
      values.emplace_back(std::string(argument.name.name.text()), resolve_inline(argument.value, variables));
    }
    return values;
  }

  const Term* referenced_term(const TermReference& reference) {
    const Definition* found = definition(reference.id.name.text());
    const auto* term = found ? std::get_if<const Term*>(found) : nullptr;
    if (!term) {
      fail({ResolveErrorKind::unknown_term, std::string(reference.id.name.text())});
      return nullptr;
    }
    return *term;
  }

  // A term sees only the named arguments of its call; positional ones are ignored.
  std::vector<std::pair<std::string, Value>> term_arguments(const TermReference& reference,
                                                            const Variables& variables) {
    return reference.arguments ? resolve_named((*reference.arguments)->named, variables)
                               : std::vector<std::pair<std::string, Value>>{};
  }

  Value resolve(const TermReference& reference, const Variables& variables) {
    const Term* term = referenced_term(reference);
    if (!term) return ErrorValue{};
    const auto arguments = term_arguments(reference, variables);
    return write_entry(*term, reference.attribute, Variables{{}, &arguments});
  }

  Value resolve(const FunctionReference& reference, const Variables& variables) {
    const std::string_view name = reference.id.name.text();
    const Definition* found = definition(name);
    const auto* function = found ? std::get_if<Function>(found) : nullptr;
    if (!function) {
      fail({ResolveErrorKind::unknown_function, std::string(name)});
      return ErrorValue{};
    }
    if (!room_to_go_deeper()) return ErrorValue{};
    FunctionArguments arguments;
    arguments.positional.reserve(reference.arguments->positional.size());
    for (const auto& positional : reference.arguments->positional) {
      arguments.positional.push_back(resolve_inline(positional, variables));
    }
    arguments.named = resolve_named(reference.arguments->named, variables);
    if (exhausted_) return ErrorValue{};
    Value result = (*function)(arguments);
    if (std::holds_alternative<ErrorValue>(result)) fail({ResolveErrorKind::function_failed, std::string(name)});
    return result;
  }

  const Bundle::State& bundle_;
  const bool isolation_;
  std::vector<ResolveError>& errors_;
  // The patterns being written, innermost first, each on the stack of its own write_pattern
  // call: a cycle is found without any allocation.
  struct ActivePattern {
    const Pattern* pattern;
    const ActivePattern* outer;
  };
  const ActivePattern* active_ = nullptr;
  std::string_view pattern_owner_;      // the message or term whose pattern is being written (its own text)
  std::size_t placeables_ = 0;
  bool exhausted_ = false;
};

}  // namespace

std::string Bundle::format_pattern(const Pattern& pattern, const Arguments& arguments,
                                   std::vector<ResolveError>& errors) const {
  std::string out;
  format_pattern_into(out, pattern, arguments, errors);
  return out;
}

void Bundle::format_pattern_into(std::string& out, const Pattern& pattern, std::span<const Argument> arguments,
                                 std::vector<ResolveError>& errors) const {
  Resolver(*state_, isolation_, errors).write_root_pattern(out, pattern, Variables{arguments, nullptr});
}

}  // namespace fluent
