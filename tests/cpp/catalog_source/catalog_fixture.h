#pragma once
// Shared helpers of the catalog_source suites: parse a source that must parse, and name a
// result (a diagnostic as its full JSON) so tables can compare it as text.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "catalog_source/catalog_source.h"
#include "i18n_common/diagnostic_json.h"

namespace catalog_fixture {

inline constexpr std::string_view kPath = "app/en.ftl";

inline catalog_source::ParsedCatalog parse_ok(std::string_view source) {
  auto parsed = catalog_source::parse_authored_catalog(kPath, source);
  if (!parsed) {
    ADD_FAILURE() << "did not parse: " << i18n_common::write_diagnostic_json(parsed.error());
    return {};
  }
  return std::move(*parsed);
}

template <class T>
std::string diagnostic_or(const catalog_source::Result<T>& result, std::string_view success = "ok") {
  return result ? std::string(success) : i18n_common::write_diagnostic_json(result.error());
}

inline std::string diagnostic_or(const std::optional<i18n_common::I18nDiagnostic>& diagnostic) {
  return diagnostic ? i18n_common::write_diagnostic_json(*diagnostic) : "ok";
}

// The first placeable's expression of a pattern.
inline const fluent::Expression& first_expression(const fluent::Pattern& pattern) {
  for (const fluent::PatternElement& element : pattern.elements) {
    if (const auto* placeable = std::get_if<fluent::Placeable>(&element)) return *placeable->expression;
  }
  throw std::logic_error("pattern has no placeable");
}

}  // namespace catalog_fixture
