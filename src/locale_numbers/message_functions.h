#pragma once
// The four functions that every catalog bundle registers and compiled messages call. None
// fails: a call that cannot be served returns the error value, which the resolver records.
#include <expected>
#include <memory>
#include <string>

#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include "fluent/bundle.h"
#include "fluent/value.h"
#include "format_registry/format_registry.h"
#include "i18n_common/diagnostic.h"

namespace locale_numbers {

using format_registry::FormatRegistrySpec;
using i18n_common::I18nDiagnostic;

// NELVO_TEXT(value): the text between U+2068 and U+2069; refused when it holds a bidi control
// or a paragraph boundary.
fluent::Value nelvo_text_function(const fluent::FunctionArguments& arguments);

// SLOT(value): a Slot marker passed through unchanged.
fluent::Value slot_function(const fluent::FunctionArguments& arguments);

struct NumberFunctionState {
  FormatRegistrySpec registry;
  std::string locale;  // the full bundle locale as BCP 47 text
};

// NUMBER(value, profile: name): the value written by the number profile, isolated.
fluent::Value number_function(const NumberFunctionState& state, const fluent::FunctionArguments& arguments);

struct PluralFunctionState {
  std::unique_ptr<const icu::PluralRules> cardinal;
  std::unique_ptr<const icu::PluralRules> ordinal;
};

// NELVO_PLURAL(value, mode: m, exact: list): the key of an `exact` piece ("1:one,2:two") whose
// decimal equals the value, else the value's plural category by the `mode` rules ("cardinal"
// unless given).
fluent::Value plural_function(const PluralFunctionState& state, const fluent::FunctionArguments& arguments);

// Registers NELVO_TEXT, SLOT, NUMBER and NELVO_PLURAL, in this order, with their state.
// I18N_PLURAL_DATA when the locale's plural rules cannot be built; "I18N_ARTIFACT_CONFLICT" when
// a name is already defined.
std::expected<void, I18nDiagnostic> setup_locale_bundle(fluent::Bundle& bundle, const icu::Locale& locale,
                                                        const FormatRegistrySpec& registry);

}  // namespace locale_numbers
