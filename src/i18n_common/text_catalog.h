#pragma once
// TextCatalog: one locale's Fluent source of plain-text messages, checked when built, formatted
// by identifier.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "fluent/bundle.h"
#include "fluent/syntax_tree.h"
#include "icu_locale/data_load_room.h"

namespace i18n_common {

enum class TextCatalogErrorKind : std::uint8_t {
  invalid_locale,          // 0
  invalid_source,          // 1
  unsupported_expression,  // 2
  unsupported_term,        // 3
  duplicate_message,       // 4
  duplicate_attribute,     // 5
  bidi_control,            // 6
  install_failed,          // 7
  unknown_message,         // 8
  missing_part,            // 9
  format_failed,           // 10
  // No verdict on the locale or the source: reading them, or loading the locale's data, found too
  // little of the calling thread's stack left ("... too deep for this thread's stack").
  too_deep_for_stack,
};

// The kind and its rendered message (text_catalog_error_message).
struct TextCatalogError {
  TextCatalogErrorKind kind;
  std::string message;
};

// Where a catalog takes the cardinal plural rules of its language from: rules shared between
// catalogs (and other users of them), which ICU builds only where no one has yet, asking for room
// to load first.
using CardinalRulesSource = std::function<std::expected<std::shared_ptr<const icu::PluralRules>,
                                                        icu_locale::LoadFailure>(const icu::Locale&)>;

const std::string& text_catalog_error_message(const TextCatalogError& error);

struct TextCatalogEntry {
  std::string id;
  bool has_value = false;
  std::vector<std::string> attributes;  // ascending byte order, no repeats
};

// Kind 2 at the first placeable, kind 6 at the first bidi control of a text, whichever comes
// first. `attribute` is absent for a message's value.
std::expected<void, TextCatalogError> check_text_catalog_pattern(const fluent::Pattern& pattern,
                                                                  std::string_view origin,
                                                                  std::string_view message_id,
                                                                  std::optional<std::string_view> attribute);

class TextCatalog {
 public:
  // Reads the locale, then the source; errors of kinds 0 to 7, or a refusal for the stack.
  static std::expected<TextCatalog, TextCatalogError> create(std::string_view locale, std::string_view source,
                                                             std::string origin,
                                                             const CardinalRulesSource& cardinal_rules);

  const std::string& origin() const { return origin_; }
  // Ascending byte order of identifiers.
  const std::vector<TextCatalogEntry>& entries() const { return entries_; }

  // The text of a message's value, or of its attribute; errors of kinds 8 to 10.
  std::expected<std::string, TextCatalogError> format(std::string_view message_id,
                                                      std::optional<std::string_view> attribute) const;

 private:
  TextCatalog(std::string origin, fluent::Bundle bundle, std::vector<TextCatalogEntry> entries)
      : origin_(std::move(origin)), bundle_(std::move(bundle)), entries_(std::move(entries)) {}

  std::string origin_;
  fluent::Bundle bundle_;
  std::vector<TextCatalogEntry> entries_;
};

}  // namespace i18n_common
