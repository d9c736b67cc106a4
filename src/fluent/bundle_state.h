#pragma once
// What a bundle holds, shared by its building and its resolver.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>

#include "fluent/bundle.h"

namespace fluent {

using Definition = std::variant<const Message*, const Term*, Function>;

struct Bundle::State {
  icu::Locale locale;
  std::unique_ptr<const icu::PluralRules> cardinal_rules;  // selects on numbers
  icu::number::LocalizedNumberFormatter number_display;    // number literals shown in text
  std::vector<std::unique_ptr<const Resource>> resources;  // what the definitions point into
  std::map<std::string, Definition, std::less<>> definitions;
};

}  // namespace fluent
