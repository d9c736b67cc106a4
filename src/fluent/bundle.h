#pragma once
// A message bundle: the messages and terms of one locale's resources, the functions their
// patterns call, and the resolver that formats a pattern into text.
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "fluent/syntax_tree.h"
#include "fluent/value.h"

namespace fluent {

// A function that patterns may call. Its state is whatever it captures; it must not change.
using Function = std::function<Value(const FunctionArguments&)>;

enum class EntryKind { message, term, function };

// "message", "term" or "function".
std::string_view entry_kind_name(EntryKind kind);

// An identifier that was already defined when an entry of `kind` tried to define it again.
struct DuplicateEntry {
  EntryKind kind;
  std::string id;  // a term's without its "-"
  friend bool operator==(const DuplicateEntry&, const DuplicateEntry&) = default;
};

// "{kind} {id} is already defined" ("term -brand" for a term).
std::string describe(const DuplicateEntry& duplicate);

enum class ResolveErrorKind {
  unknown_message,
  unknown_term,
  unknown_function,
  unknown_variable,
  unknown_attribute,  // id is "message.attribute"
  no_value,
  no_default_variant,
  cyclic_reference,
  function_failed,
  too_many_placeables,
  too_deep_for_stack,  // id is the message or term whose placeable was refused; empty for the one formatted
};

struct ResolveError {
  ResolveErrorKind kind;
  std::string id;  // what was named; empty for too_many_placeables
  friend bool operator==(const ResolveError&, const ResolveError&) = default;
};

// One line of English per error ("unknown variable $count").
std::string describe(const ResolveError& error);

// Each error described, joined by "; ".
std::string describe_all(const std::vector<ResolveError>& errors);
std::string describe_all(const std::vector<DuplicateEntry>& duplicates);

// A message argument: name (without "$") and text, both borrowed for one format call.
using Argument = std::pair<std::string_view, std::string_view>;
// Message arguments, sorted by name.
using Arguments = std::vector<Argument>;

// Placeables expanded in one format call, message and term references included; the next one
// records too_many_placeables and expands nothing. Also bounds the resolver's recursion.
inline constexpr std::size_t kMaxPlaceables = 100;

class Bundle {
 public:
  // A bundle for one language identifier (language, script, region, variants). The error is the
  // reason text when `language` is not one or its plural rules cannot be loaded.
  static std::expected<Bundle, std::string> create(std::string_view language);
  // The same with the language's cardinal plural rules given, which the caller may share between
  // bundles: ICU then loads no plural data.
  static std::expected<Bundle, std::string> create(std::string_view language,
                                                   std::shared_ptr<const icu::PluralRules> cardinal_rules);

  // A bundle owns its definitions: it moves, it is not copied.
  Bundle(Bundle&&) noexcept = default;
  Bundle& operator=(Bundle&&) noexcept = default;
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // Whether placeables of patterns of more than one element are wrapped in U+2068 and U+2069.
  // On when created.
  void set_isolation(bool on) { isolation_ = on; }

  // Functions share one identifier space with messages and terms.
  std::expected<void, DuplicateEntry> add_function(std::string name, Function function);

  // Installs every message and term of `resource` whose identifier is still free and reports
  // the others, in source order. Comments and junk are ignored.
  std::vector<DuplicateEntry> add_resource(Resource resource);

  // The message called `id`; nothing for an unknown identifier, a term or a function.
  const Message* message(std::string_view id) const;

  // The resources added, in the order added, every entry kept (duplicates, comments and junk too).
  std::span<const std::unique_ptr<const Resource>> resources() const;

  // The text of `pattern` (of a message of this bundle) with `arguments`, sorted by name. Every
  // piece that cannot be resolved appends to `errors` and shows as "{...}".
  std::string format_pattern(const Pattern& pattern, const Arguments& arguments,
                             std::vector<ResolveError>& errors) const;

  // The same text appended to `out`: a caller that formats often keeps one buffer and reuses
  // its storage.
  void format_pattern_into(std::string& out, const Pattern& pattern, std::span<const Argument> arguments,
                           std::vector<ResolveError>& errors) const;

  struct State;

 private:
  explicit Bundle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  static Bundle of_locale(const icu::Locale& locale, std::shared_ptr<const icu::PluralRules> cardinal_rules);

  std::shared_ptr<State> state_;
  bool isolation_ = true;
};

}  // namespace fluent
