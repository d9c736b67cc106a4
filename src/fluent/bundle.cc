/*
 * Creates message bundles and keeps the table that maps identifiers to messages, terms and
 * functions. `create` parses the language, obtains the plural rules and hands both to `of_locale`,
 * which builds the bundle's state. Functions and resources then enter one table through
 * `Definitions::add`, where the first definition of an identifier wins and later ones are reported
 * back as duplicates. Lookups go through `Definitions::find`.
 */
#include "fluent/bundle.h"

#include <fmt/format.h>

#include "fluent/bundle_state.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/icu_setup.h"
#include "icu_locale/locale_parts_read.h"
#include "keyed_hash/keyed_hash.h"

namespace fluent {

std::string_view entry_kind_name(EntryKind kind) {
  switch (kind) {
    case EntryKind::message:
      return "message";
    case EntryKind::term:
      return "term";
    case EntryKind::function:
      return "function";
  }
  return "";
}

std::string describe(const DuplicateEntry& duplicate) {
  return fmt::format("{} {}{} is already defined", entry_kind_name(duplicate.kind),
                     duplicate.kind == EntryKind::term ? "-" : "", duplicate.id);
}

std::string describe_all(const std::vector<DuplicateEntry>& duplicates) {
  std::string out;
  for (const auto& duplicate : duplicates) {
    if (!out.empty()) out += "; ";
    out += describe(duplicate);
  }
  return out;
}

std::expected<Bundle, std::string> Bundle::create(std::string_view language) {
  auto locale = icu_locale::parse_locale(language);
  if (!locale) return std::unexpected(std::move(locale.error()));
  UErrorCode status = U_ZERO_ERROR;
  // The pointer owns the rules before the status is read, so an early return on failure still
  // frees them.
  std::shared_ptr<const icu::PluralRules> rules(icu::PluralRules::forLocale(*locale, UPLURAL_TYPE_CARDINAL, status));
  if (icu_locale::failed(status) || !rules) return std::unexpected(icu_locale::error_text(status));
  return of_locale(*locale, std::move(rules));
}

std::expected<Bundle, std::string> Bundle::create(std::string_view language,
                                                  std::shared_ptr<const icu::PluralRules> cardinal_rules) {
  auto locale = icu_locale::parse_locale(language);
  if (!locale) return std::unexpected(std::move(locale.error()));
  return of_locale(*locale, std::move(cardinal_rules));
}

Bundle Bundle::of_locale(const icu::Locale& locale, std::shared_ptr<const icu::PluralRules> cardinal_rules) {
  auto display = icu::number::NumberFormatter::withLocale(icu_locale::locale_read_for(
      icu_locale::keep_what_formatters_read(locale), icu_locale::LocaleData::numbers));
  return Bundle(std::make_shared<State>(State{locale, std::move(cardinal_rules), std::move(display), {}, {}}));
}

const Definition* Definitions::find(std::string_view id) const {
  // The index works on hashes; comparing the stored text rules out another identifier with the
  // same hash.
  const std::uint32_t position =
      positions_.find(keyed_hash::hash_text(id), [&](std::uint32_t at) { return ids_[at] == id; });
  return position == hash_index::HashIndex::kAbsent ? nullptr : &definitions_[position];
}

bool Definitions::add(std::string_view id, Definition definition) {
  const auto same = [&](std::uint32_t at) { return ids_[at] == id; };
  // The new entry is given the position `ids_` is about to fill: with two identifiers held it is
  // 2, and both pushes below then land at 2. The two lists must grow together for `find` to stay
  // right.
  if (!positions_.try_insert(keyed_hash::hash_text(id), static_cast<std::uint32_t>(ids_.size()), same).second) {
    return false;
  }
  ids_.emplace_back(id);
  definitions_.push_back(std::move(definition));
  return true;
}

std::expected<void, DuplicateEntry> Bundle::add_function(std::string name, Function function) {
  if (!state_->definitions.add(name, std::move(function))) {
    return std::unexpected(DuplicateEntry{EntryKind::function, std::move(name)});
  }
  return {};
}

std::vector<DuplicateEntry> Bundle::add_resource(Resource resource) {
  std::vector<DuplicateEntry> duplicates;
  // The resource moves to its own heap object before its entries are defined. The table stores
  // pointers into it, and these stay valid when `resources` grows, as only the unique pointers are
  // moved.
  const auto& held = *state_->resources.emplace_back(std::make_unique<const Resource>(std::move(resource)));
  const auto define = [&](EntryKind kind, const Identifier& id, Definition definition) {
    // Terms are entered without their `-`, so `-brand` and a message `brand` compete for the same
    // identifier.
    const std::string_view name = id.name.text();
    if (!state_->definitions.add(name, std::move(definition))) duplicates.push_back({kind, std::string(name)});
  };
  for (const auto& entry : held.body) {
    if (const auto* message = std::get_if<Message>(&entry)) define(EntryKind::message, message->id, message);
    if (const auto* term = std::get_if<Term>(&entry)) define(EntryKind::term, term->id, term);
  }
  return duplicates;
}

std::span<const std::unique_ptr<const Resource>> Bundle::resources() const { return state_->resources; }

const Message* Bundle::message(std::string_view id) const {
  const Definition* found = state_->definitions.find(id);
  if (found == nullptr) return nullptr;
  // The identifier may belong to a term or a function, for which `get_if` gives null.
  const auto* message = std::get_if<const Message*>(found);
  return message ? *message : nullptr;
}

}  // namespace fluent
