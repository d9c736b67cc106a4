/*
 * Turns a locale and a Fluent source into a catalog of plain-text messages and formats them by
 * identifier. create makes a bundle for the locale, then parses and checks the source into a
 * resource and an entry table, and last moves the resource into the bundle; the first failure ends
 * the work, so a bad locale hides a bad source. format consults both the table, which says what a
 * message has, and the bundle, which holds the patterns. Its binary searches depend on the sorted
 * order that read_entries gives to identifiers and attribute names.
 */
#include "i18n_common/text_catalog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "fluent/parser.h"
#include "i18n_common/text_checks.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/data_load_room.h"
#include "unicode/debug_escape.h"

namespace i18n_common {
namespace {

using unicode::debug_quoted;
using Kind = TextCatalogErrorKind;

std::unexpected<TextCatalogError> error(Kind kind, std::string message) {
  return std::unexpected(TextCatalogError{kind, std::move(message)});
}

// A locale the library refused, with its reason.
std::unexpected<TextCatalogError> invalid_locale(std::string_view locale, std::string_view reason) {
  return error(Kind::invalid_locale, fmt::format("invalid Fluent locale {}: {}", debug_quoted(locale), reason));
}

// The refusal of a locale whose reading or data the calling thread's stack has no room to load.
std::unexpected<TextCatalogError> locale_too_deep(std::string_view locale, std::string_view reason) {
  return error(Kind::too_deep_for_stack,
               fmt::format("could not read Fluent locale {}: {}", debug_quoted(locale), reason));
}

// "" for a value, ".name" for an attribute.
std::string attribute_suffix(std::optional<std::string_view> attribute) {
  // The attribute "title" gives ".title", which the callers put straight after the quoted message
  // identifier.
  return attribute ? fmt::format(".{}", *attribute) : std::string();
}

// The language identifier of a canonical BCP 47 tag: its subtags up to the first extension
// singleton.
std::string_view language_identifier(std::string_view tag) {
  std::size_t start = 0;
  while (start < tag.size()) {
    // The last subtag has no "-" after it; the minimum turns npos into the end of the tag, and the
    // next start then lies past it and ends the loop.
    const std::size_t end = std::min(tag.find('-', start), tag.size());
    // In "ar-EG-u-nu-latn" the subtag "u" starts at 6, so the first 5 bytes, "ar-EG", are returned
    // without the "-" before it. A tag that opens with a one-letter subtag gives the empty text;
    // without that case, start - 1 would wrap round and return the whole tag.
    if (end - start == 1) return tag.substr(0, start == 0 ? 0 : start - 1);
    start = end + 1;
  }
  return tag;
}

// A message's attribute names with their places, in ascending byte order of names.
std::vector<std::pair<std::string_view, std::size_t>> sorted_attribute_names(
    const std::vector<fluent::Attribute>& attributes) {
  std::vector<std::pair<std::string_view, std::size_t>> named;
  named.reserve(attributes.size());
  // The names are views into the parsed attributes, which must outlive this list.
  for (std::size_t i = 0; i < attributes.size(); ++i) named.emplace_back(attributes[i].id.name.text(), i);
  // Pairs compare by name and then by place, so equal names stand together with their places in
  // source order. first_repeated_attribute relies on both.
  std::sort(named.begin(), named.end());
  return named;
}

// The place of the first attribute whose name an earlier one already has, or SIZE_MAX. Found by
// sorting, so that a message with many attributes costs no more than n log n.
std::size_t first_repeated_attribute(const std::vector<std::pair<std::string_view, std::size_t>>& sorted) {
  std::size_t first = SIZE_MAX;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    // The names b, a, b, a sort to a1, a3, b0, b2. The later one of each equal pair has place 3 or
    // 2, and the minimum, 2, is the first repeat in source order.
    if (sorted[i].first == sorted[i - 1].first) first = std::min(first, sorted[i].second);
  }
  return first;
}

// Step 5 of construction: the entry table, or the first entry TextCatalog cannot hold.
std::expected<std::vector<TextCatalogEntry>, TextCatalogError> read_entries(const fluent::Resource& resource,
                                                                            std::string_view origin) {
  // The map keeps identifiers in byte order, which becomes the order of the returned table.
  // std::less<> lets contains look up a string_view without building a string.
  std::map<std::string, TextCatalogEntry, std::less<>> table;
  for (const auto& entry : resource.body) {
    if (const auto* term = std::get_if<fluent::Term>(&entry)) {
      return error(Kind::unsupported_term,
                   fmt::format("unsupported Fluent term {} in {}; use CatalogCompiler for linked terms",
                               debug_quoted(term->id.name.text()), origin));
    }
    if (std::holds_alternative<fluent::Junk>(entry)) {
      return error(Kind::invalid_source,
                   fmt::format("invalid Fluent source in {}: source contains a Junk entry", origin));
    }
    const auto* message = std::get_if<fluent::Message>(&entry);
    // What is left besides messages, such as comments, adds nothing to the table.
    if (!message) continue;
    const std::string_view id = message->id.name.text();
    // Tested before the patterns, so a second definition is reported as a duplicate even when its
    // own text would be refused too.
    if (table.contains(id)) {
      return error(Kind::duplicate_message,
                   fmt::format("duplicate Fluent message ID {} in {}", debug_quoted(id), origin));
    }
    if (message->value) {
      if (auto checked = check_text_catalog_pattern(*message->value, origin, id, std::nullopt); !checked) {
        return std::unexpected(std::move(checked.error()));
      }
    }
    const auto sorted = sorted_attribute_names(message->attributes);
    // Found ahead but reported inside the loop below, so that errors keep source order: an
    // unsupported pattern in attribute 0 is reported before a repeated name at place 2. SIZE_MAX
    // equals no index and so means no repeat.
    const std::size_t repeated = first_repeated_attribute(sorted);
    for (std::size_t i = 0; i < message->attributes.size(); ++i) {
      const std::string_view name = message->attributes[i].id.name.text();
      if (i == repeated) {
        return error(Kind::duplicate_attribute, fmt::format("duplicate Fluent attribute {} on message {} in {}",
                                                            debug_quoted(name), debug_quoted(id), origin));
      }
      if (auto checked = check_text_catalog_pattern(message->attributes[i].value, origin, id, name); !checked) {
        return std::unexpected(std::move(checked.error()));
      }
    }
    // Taken from the sorted list, because format searches these names by halving. No repeats can
    // be left, since the loop above returns at the first one.
    std::vector<std::string> attributes;
    attributes.reserve(sorted.size());
    for (const auto& [name, place] : sorted) attributes.emplace_back(name);
    // A message with attributes only is kept with has_value false, so that format can tell a
    // missing value from an unknown identifier. The entry owns copies of its strings and does not
    // depend on the resource, which is moved later.
    table.emplace(std::string(id), TextCatalogEntry{std::string(id), message->value.has_value(), std::move(attributes)});
  }
  std::vector<TextCatalogEntry> entries;
  entries.reserve(table.size());
  for (auto& [id, entry] : table) entries.push_back(std::move(entry));
  return entries;
}

// Steps 1 to 3, and the bundle of step 6 without its resource. This and read_source are out of
// line: the room for ICU's reading of the locale is asked below a small frame of create, which
// holds nothing of the source's reading.
[[gnu::noinline]] std::expected<fluent::Bundle, TextCatalogError> locale_bundle(
    std::string_view locale, const CardinalRulesSource& cardinal_rules) {
  // ICU reads a locale text with tables it loads on their first use; a text refused before ICU
  // reads it is refused as invalid.
  if (icu_locale::reaches_icu(locale) && icu_locale::lacks_room_to_load(icu_locale::kLocaleTextRoom)) {
    return locale_too_deep(locale, icu_locale::load_too_deep_reason());
  }
  const auto canonical = icu_locale::canonicalize(locale);
  if (!canonical) return invalid_locale(locale, canonical.error());
  // The rules are asked for with the whole canonical locale, while the bundle below gets only the
  // language identifier, without extensions.
  auto rules = cardinal_rules(canonical->locale);
  if (!rules) {
    // A failure for lack of stack is no verdict on the locale, so it keeps its own kind; any other
    // failure to get the rules counts as an invalid locale.
    return rules.error().for_stack ? locale_too_deep(locale, rules.error().reason)
                                   : invalid_locale(locale, rules.error().reason);
  }
  auto bundle = fluent::Bundle::create(language_identifier(canonical->tag), std::move(*rules));
  if (!bundle) return invalid_locale(locale, bundle.error());
  // Fluent can wrap placeables in directional isolate characters. The patterns accepted here have
  // no placeables, and the setting keeps such characters out of the text in any case.
  bundle->set_isolation(false);
  // The value is moved out by itself because the bundle's error type differs from the one returned
  // here.
  return std::move(*bundle);
}

// Carries both results of reading to create, which moves the resource into the bundle and the
// entries into the catalog.
struct ReadSource {
  fluent::Resource resource;
  std::vector<TextCatalogEntry> entries;
};

// Steps 4 and 5. A parse the calling thread's stack could not finish is refused for the stack,
// whatever errors it found before.
[[gnu::noinline]] std::expected<ReadSource, TextCatalogError> read_source(std::string_view source,
                                                                        std::string_view origin) {
  // The parser is given its own copy of the text, since the source is only a view of the caller's.
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(std::string(source)));
  if (!resource) {
    const std::vector<fluent::ParseError>& errors = resource.error().errors;
    // Tested before the general case, because errors found before the parse was cut short must not
    // make the source count as invalid. Only the last error of the list goes into the message.
    if (resource.error().refused_for_stack()) {
      return error(Kind::too_deep_for_stack, fmt::format("could not read Fluent source in {}: {}", origin,
                                                         fluent::describe_all({errors.back()})));
    }
    return error(Kind::invalid_source,
                 fmt::format("invalid Fluent source in {}: {}", origin, fluent::describe_all(errors)));
  }
  auto entries = read_entries(*resource, origin);
  if (!entries) return std::unexpected(std::move(entries.error()));
  return ReadSource{std::move(*resource), std::move(*entries)};
}

}  // namespace

const std::string& text_catalog_error_message(const TextCatalogError& error) { return error.message; }

std::expected<void, TextCatalogError> check_text_catalog_pattern(const fluent::Pattern& pattern,
                                                                  std::string_view origin,
                                                                  std::string_view message_id,
                                                                  std::optional<std::string_view> attribute) {
  for (const auto& element : pattern.elements) {
    if (std::holds_alternative<fluent::Placeable>(element)) {
      return error(Kind::unsupported_expression,
                   fmt::format("unsupported Fluent expression in {}, message {}{}; TextCatalog accepts only text "
                               "values and attributes",
                               origin, debug_quoted(message_id), attribute_suffix(attribute)));
    }
    // std::get relies on an element that is not a placeable being text; the branch above has
    // already returned for placeables.
    if (contains_bidi_control(std::get<fluent::TextElement>(element).value.text())) {
      return error(Kind::bidi_control, fmt::format("authored bidi-control character in {}, message {}{}", origin,
                                                   debug_quoted(message_id), attribute_suffix(attribute)));
    }
  }
  return {};
}

std::expected<TextCatalog, TextCatalogError> TextCatalog::create(std::string_view locale, std::string_view source,
                                                                 std::string origin,
                                                                 const CardinalRulesSource& cardinal_rules) {
  auto bundle = locale_bundle(locale, cardinal_rules);
  if (!bundle) return std::unexpected(std::move(bundle.error()));
  auto read = read_source(source, origin);
  if (!read) return std::unexpected(std::move(read.error()));
  // read_entries has already refused repeated identifiers, so errors that still come back here are
  // reported as a failure to install, not as a duplicate message.
  const auto duplicates = bundle->add_resource(std::move(read->resource));
  if (!duplicates.empty()) {
    return error(Kind::install_failed, fmt::format("could not install Fluent source {}: {}", origin,
                                                   fluent::describe_all(duplicates)));
  }
  // origin is moved only here, since the error messages above still need it.
  return TextCatalog(std::move(origin), std::move(*bundle), std::move(read->entries));
}

std::expected<std::string, TextCatalogError> TextCatalog::format(std::string_view message_id,
                                                                 std::optional<std::string_view> attribute) const {
  const auto by_id = [](const TextCatalogEntry& entry, std::string_view id) { return entry.id < id; };
  // lower_bound gives the first entry not below the identifier, which may be another one: with "a"
  // and "c" in the table, "b" lands on "c". Hence the test for equality below, made after the test
  // for the end.
  const auto entry = std::lower_bound(entries_.begin(), entries_.end(), message_id, by_id);
  const fluent::Message* message = bundle_.message(message_id);
  if (entry == entries_.end() || entry->id != message_id || message == nullptr) {
    return error(Kind::unknown_message, fmt::format("unknown Fluent message ID {}", debug_quoted(message_id)));
  }
  const fluent::Pattern* pattern = nullptr;
  // Presence decides, not content: an empty but present name is looked up as an attribute and does
  // not fall back to the value.
  if (attribute) {
    const auto missing_attribute = [&] {
      return error(Kind::missing_part, fmt::format("message {} has no attribute {}", debug_quoted(message_id),
                                                   debug_quoted(*attribute)));
    };
    if (!std::binary_search(entry->attributes.begin(), entry->attributes.end(), *attribute)) return missing_attribute();
    const auto named = [&](const fluent::Attribute& candidate) { return candidate.id.name.text() == *attribute; };
    // The entry's sorted names carry no patterns, so the pattern itself is sought in the parsed
    // message, whose attributes are not sorted.
    const auto found = std::find_if(message->attributes.begin(), message->attributes.end(), named);
    if (found == message->attributes.end()) return missing_attribute();
    pattern = &found->value;
  } else {
    if (!entry->has_value || !message->value) {
      return error(Kind::missing_part, fmt::format("message {} has no main value", debug_quoted(message_id)));
    }
    pattern = &*message->value;
  }
  // The pattern is formatted without arguments, and errors are collected in this list. A single
  // one discards the text, so a caller never gets a partly formatted message.
  std::vector<fluent::ResolveError> errors;
  std::string text = bundle_.format_pattern(*pattern, {}, errors);
  if (!errors.empty()) {
    return error(Kind::format_failed, fmt::format("could not format Fluent message {}: {}", debug_quoted(message_id),
                                                  fluent::describe_all(errors)));
  }
  return text;
}

}  // namespace i18n_common
