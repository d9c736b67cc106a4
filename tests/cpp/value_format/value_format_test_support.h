#pragma once
#include <gtest/gtest.h>

#include <string>

#include "value_format/value_format.h"

namespace value_format_test {

// A registry with one profile of each option the formatters read.
inline format_registry::FormatRegistrySpec test_registry() {
  using namespace format_registry;
  FormatRegistrySpec registry;
  registry.number["plain"] = {};
  registry.percent["share"] = {};
  registry.currency["money"] = {};
  registry.date["short"] = {TemporalLength::short_, std::nullopt};
  registry.date["medium"] = {TemporalLength::medium, std::nullopt};
  registry.date["long"] = {TemporalLength::long_, std::nullopt};
  registry.time["short"] = {TemporalLength::short_, std::nullopt};
  registry.time["medium"] = {TemporalLength::medium, std::nullopt};
  registry.time["long"] = {TemporalLength::long_, std::nullopt};
  registry.datetime["plain"] = {TemporalLength::medium, TimeZoneNameStyle::none, std::nullopt};
  registry.datetime["zone"] = {TemporalLength::short_, TimeZoneNameStyle::short_, std::nullopt};
  registry.datetime["zone-long"] = {TemporalLength::long_, TimeZoneNameStyle::long_, std::nullopt};
  registry.relative_time["days"] = {};
  for (const auto kind : {ListKind::and_, ListKind::or_}) {
    for (const auto length : {ListLength::wide, ListLength::short_, ListLength::narrow}) {
      registry.list[std::string(enum_text(kind)) + "-" + std::string(enum_text(length))] = {kind, length};
    }
  }
  registry.unit["long"] = {UnitWidth::long_};
  registry.unit["short"] = {UnitWidth::short_};
  registry.unit["narrow"] = {UnitWidth::narrow};
  return registry;
}

inline const format_registry::FormatRegistrySpec& registry() {
  static const format_registry::FormatRegistrySpec value = test_registry();
  return value;
}

// The text of a result, or the code and message of its diagnostic.
inline std::string shown(const value_format::FormatResult& result) {
  if (result) return *result;
  return std::string(result.error().code) + ": " + result.error().message;
}

}  // namespace value_format_test
