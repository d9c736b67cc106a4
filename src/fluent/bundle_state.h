#pragma once
// What a bundle holds, shared by its building and its resolver.
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include "fluent/bundle.h"
#include "hash_index/hash_index.h"

namespace fluent {

using Definition = std::variant<const Message*, const Term*, Function>;

// The definitions of a bundle by identifier, in flat arrays found through a hash index: a
// compiled bundle may hold a hundred thousand entries, and every reference looks one up.
class Definitions {
 public:
  // Null for an unknown identifier.
  const Definition* find(std::string_view id) const;
  // Adds the definition unless `id` has one; whether it was added.
  bool add(std::string_view id, Definition definition);

 private:
  std::vector<std::string> ids_;
  std::vector<Definition> definitions_;  // at the position of their identifier
  hash_index::HashIndex positions_;
};

struct Bundle::State {
  icu::Locale locale;
  std::shared_ptr<const icu::PluralRules> cardinal_rules;  // selects on numbers
  icu::number::LocalizedNumberFormatter number_display;    // number literals shown in text
  std::vector<std::unique_ptr<const Resource>> resources;  // what the definitions point into
  Definitions definitions;
};

}  // namespace fluent
