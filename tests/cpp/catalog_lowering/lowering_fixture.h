#pragma once
// Shared helpers of the catalog_lowering suites: catalogs parsed from text, lowering contexts
// over them, and the check every bundle text of these suites goes through: it must parse with
// the Fluent parser the runtime uses, without a syntax error or Junk.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "catalog_lowering/pattern_lowering.h"
#include "catalog_records/catalog_input.h"
#include "catalog_source/catalog_source.h"
#include "compiled_artifact/compile_result.h"
#include "fluent/parser.h"
#include "i18n_common/diagnostic_json.h"

namespace lowering_fixture {

using catalog_records::CatalogInput;
using catalog_records::OutputKey;

// A catalog input parsed from `source`; an unparsable source fails the test.
inline CatalogInput catalog(std::string_view path, std::string_view source, std::string_view locale = "en",
                            std::string_view package = "app", std::string_view layer = "base") {
  CatalogInput input;
  input.path = path;
  input.package = package;
  input.layer = layer;
  input.locale = locale;
  input.source = std::make_shared<const std::string>(source);
  auto parsed = catalog_source::parse_authored_catalog(path, source);
  if (!parsed) {
    ADD_FAILURE() << "did not parse: " << i18n_common::write_diagnostic_json(parsed.error());
    input.parsed = std::make_shared<const catalog_records::ParsedCatalog>();
    return input;
  }
  input.parsed = std::make_shared<const catalog_records::ParsedCatalog>(std::move(*parsed));
  return input;
}

// A catalog input straight from the Fluent parser, without the compiler's checks of authored
// text: what a link unit could carry.
inline CatalogInput unchecked_catalog(std::string_view path, std::string_view source, std::string_view locale = "en") {
  CatalogInput input;
  input.path = path;
  input.package = "app";
  input.layer = "base";
  input.locale = locale;
  input.source = std::make_shared<const std::string>(source);
  catalog_records::ParsedCatalog parsed;
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(std::string(source)));
  if (!resource) {
    ADD_FAILURE() << "did not parse: " << source;
  } else {
    for (fluent::Entry& entry : resource->body) {
      if (auto* message = std::get_if<fluent::Message>(&entry)) {
        parsed.messages.emplace(std::string(message->id.name.text()), std::move(*message));
      } else if (auto* term = std::get_if<fluent::Term>(&entry)) {
        parsed.terms.emplace(std::string(term->id.name.text()), std::move(*term));
      }
    }
  }
  input.parsed = std::make_shared<const catalog_records::ParsedCatalog>(std::move(parsed));
  return input;
}

inline const fluent::Message& message(const CatalogInput& input, const std::string& id) {
  return input.parsed->messages.at(id);
}

template <class T>
std::string diagnostic_or(const std::expected<T, i18n_common::I18nDiagnostic>& result, std::string_view success = "ok") {
  return result ? std::string(success) : i18n_common::write_diagnostic_json(result.error());
}

// A diagnostic's JSON: located in a catalog with a message identifier, or with no location.
inline std::string located(std::string_view code, std::string_view message, int start, int end, int line, int column,
                           std::string_view id = "m", std::string_view path = "app/en.ftl") {
  return fmt::format(
      R"({{"code":"{}","message":"{}","path":"{}","start":{},"end":{},"line":{},"column":{},"message_id":"{}",)"
      R"("related":[]}})",
      code, message, path, start, end, line, column, id);
}

inline std::string unlocated(std::string_view code, std::string_view message) {
  return fmt::format(R"({{"code":"{}","message":"{}","path":null,"start":null,"end":null,"line":null,"column":null,)"
                     R"("message_id":null,"related":[]}})",
                     code, message);
}

// A source-map entry in one line: output id path authored(line:col) locale generated(line:col) kind detail.
inline std::string describe(const compiled_artifact::SourceMapEntry& e) {
  return std::string(e.output) + " " + e.internal_id + " " + e.authored_path + " " + std::to_string(e.authored_start) +
         "-" + std::to_string(e.authored_end) + "(" + std::to_string(e.authored_line) + ":" +
         std::to_string(e.authored_column) + ") " + e.generated_locale + " " + std::to_string(e.generated_start) + "-" +
         std::to_string(e.generated_end) + "(" + std::to_string(e.generated_line) + ":" +
         std::to_string(e.generated_column) + ") " + e.kind + " " + e.detail.value_or("-");
}

// Parses a whole bundle text as the runtime does; fails the test on any syntax error or Junk
// and returns the parsed resource.
inline fluent::Resource expect_bundle_parses(const std::string& text) {
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(text));
  if (!resource) {
    ADD_FAILURE() << "bundle text does not parse:\n" << text;
    return std::move(resource.error().resource);
  }
  for (const fluent::Entry& entry : resource->body) {
    if (std::holds_alternative<fluent::Junk>(entry)) ADD_FAILURE() << "bundle text has Junk:\n" << text;
  }
  return std::move(*resource);
}

// A lowered value as the one entry of a bundle: must parse; returns the runtime's pattern.
inline fluent::Pattern expect_value_parses(const std::string& value) {
  const std::string text = "nelvo-00000000000000000000 = " + value + "\n";
  fluent::Resource resource = expect_bundle_parses(text);
  for (fluent::Entry& entry : resource.body) {
    if (auto* parsed = std::get_if<fluent::Message>(&entry); parsed && parsed->value) return std::move(*parsed->value);
  }
  ADD_FAILURE() << "bundle text has no message:\n" << text;
  return {};
}

// The text elements of a pattern joined, each placeable written as "{}".
inline std::string pattern_shape(const fluent::Pattern& pattern) {
  std::string shape;
  for (const fluent::PatternElement& element : pattern.elements) {
    if (const auto* text = std::get_if<fluent::TextElement>(&element)) {
      shape.append(text->value.text());
    } else {
      shape.append("{}");
    }
  }
  return shape;
}

}  // namespace lowering_fixture
