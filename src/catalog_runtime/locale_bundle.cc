/*
 * Builds the Fluent bundle of one locale in a fixed order: parse the locale, create the bundle,
 * register the message functions, then parse and add the linked text. The first step that fails
 * ends the work with a diagnostic, so a caller never gets a half-built bundle.
 */
#include "catalog_runtime/locale_bundle.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "fluent/parser.h"
#include "icu_locale/canonical_locale.h"
#include "icu_locale/icu_setup.h"
#include "locale_numbers/message_functions.h"
#include "unicode/debug_escape.h"

namespace catalog_runtime {
namespace {

using i18n_common::I18nDiagnostic;
using i18n_common::make_diagnostic;

// The format is given at run time, so fmt cannot check it while compiling: it must take two
// arguments, the quoted locale first and the reason second.
std::unexpected<I18nDiagnostic> locale_error(std::string_view format, std::string_view locale, std::string_view reason) {
  return std::unexpected(make_diagnostic(
      "I18N_ARTIFACT_LOCALE", fmt::format(fmt::runtime(format), unicode::debug_quoted(locale), reason)));
}

// The language identifier of a locale (language, script, region, variants; no extensions) as
// BCP 47 text.
std::expected<std::string, std::string> language_identifier(const icu::Locale& locale) {
  // The base name leaves out the keywords that hold extensions: de-DE-u-nu-latn becomes de-DE.
  const icu::Locale identifier = icu::Locale::createFromName(locale.getBaseName());
  UErrorCode status = U_ZERO_ERROR;
  std::string tag = identifier.toLanguageTag<std::string>(status);
  // A bogus locale need not come with a failed status, so an illegal-argument error stands in to
  // give the message a reason.
  if (icu_locale::failed(status) || identifier.isBogus()) {
    return std::unexpected(icu_locale::error_text(icu_locale::failed(status) ? status : U_ILLEGAL_ARGUMENT_ERROR));
  }
  return tag;
}

}  // namespace

std::expected<fluent::Bundle, I18nDiagnostic> build_locale_bundle(std::string_view bundle_locale,
                                                                  fluent::SourceSlice::Holder linked_text,
                                                                  const format_registry::FormatRegistrySpec& registry) {
  const auto locale = icu_locale::parse_locale(bundle_locale);
  if (!locale) return locale_error("invalid artifact locale {}: {}", bundle_locale, locale.error());
  const auto language = language_identifier(*locale);
  if (!language) return locale_error("invalid Fluent locale {}: {}", bundle_locale, language.error());
  auto bundle = fluent::Bundle::create(*language);
  if (!bundle) return locale_error("invalid Fluent locale {}: {}", bundle_locale, bundle.error());
  bundle->set_isolation(false);
  // The functions get the full locale, extensions included, while the bundle itself was created
  // from the language identifier alone.
  if (auto set_up = locale_numbers::setup_locale_bundle(*bundle, *locale, registry); !set_up) {
    return std::unexpected(std::move(set_up.error()));
  }
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(std::move(linked_text)), fluent::kMaxLinkedNesting);
  if (!resource) {
    const std::vector<fluent::ParseError>& errors = resource.error().errors;
    // Running out of stack does not show that the text is invalid, so it has its own wording and
    // reports the last error only.
    if (resource.error().refused_for_stack()) {
      return std::unexpected(i18n_common::make_stack_refusal(
          "I18N_ARTIFACT_SOURCE",
          fmt::format("could not read linked artifact: {}", fluent::describe_all({errors.back()}))));
    }
    return std::unexpected(make_diagnostic(
        "I18N_ARTIFACT_SOURCE", fmt::format("invalid linked artifact: {}", fluent::describe_all(errors))));
  }
  const auto duplicates = bundle->add_resource(std::move(*resource));
  if (!duplicates.empty()) {
    return std::unexpected(make_diagnostic(
        "I18N_ARTIFACT_CONFLICT", fmt::format("artifact resource conflict: {}", fluent::describe_all(duplicates))));
  }
  // The value is moved out of its expected, whose error type is not the one returned here.
  return std::move(*bundle);
}

}  // namespace catalog_runtime
