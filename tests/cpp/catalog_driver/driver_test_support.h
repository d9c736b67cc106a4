/*
 * Describes a compile request as plain structs and turns it into JSON text. The defaults fit
 * together: the package "app" with source locale "en" is also what a catalog falls back to, so a
 * test sets only what it cares about. Request::json validates nothing, which lets tests produce
 * requests that must be refused.
 */
#pragma once
// Compile requests for the driver's tests, written with the canonical JSON writer.
#include <cstdint>
#include <string>
#include <vector>

#include "json/writer.h"

namespace driver_test {

// Tests fill this with designated initializers, which must follow declaration order, so moving a
// field can break them.
struct Catalog {
  std::string path;
  std::string package = "app";
  std::string layer = "base";
  std::int32_t precedence = 0;
  std::string locale = "en";
  std::string source;
};

struct Package {
  std::string name = "app";
  std::string source_locale = "en";
};

struct LinkUnitUse {
  std::string artifact_json;
  std::string layer = "linked";
  std::int32_t precedence = 0;
};

struct Request {
  std::uint32_t schema_version = 1;
  std::vector<std::string> active_locales{"en"};
  std::vector<Package> packages{Package{}};
  std::vector<Catalog> catalogs;
  std::vector<LinkUnitUse> link_units;
  std::string formats_json;  // empty: no `formats` member

  std::string json() const {
    std::string out;
    json::ObjectWriter object(out);
    json::write_integer(object.member("schema_version"), schema_version);
    // Each nested writer is closed before the next member begins, because they all build the same
    // text in sequence.
    json::ArrayWriter locales(object.member("active_locales"));
    for (const auto& locale : active_locales) json::write_string(locales.element(), locale);
    locales.close();
    json::ArrayWriter package_list(object.member("packages"));
    for (const auto& package : packages) {
      json::ObjectWriter record(package_list.element());
      json::write_string(record.member("name"), package.name);
      json::write_string(record.member("source_locale"), package.source_locale);
      record.close();
    }
    package_list.close();
    json::ArrayWriter catalog_list(object.member("catalogs"));
    for (const auto& catalog : catalogs) {
      json::ObjectWriter record(catalog_list.element());
      json::write_string(record.member("path"), catalog.path);
      json::write_string(record.member("package"), catalog.package);
      json::write_string(record.member("layer"), catalog.layer);
      json::write_integer(record.member("precedence"), catalog.precedence);
      json::write_string(record.member("locale"), catalog.locale);
      json::write_string(record.member("source"), catalog.source);
      record.close();
    }
    catalog_list.close();
    json::ArrayWriter unit_list(object.member("link_units"));
    for (const auto& unit : link_units) {
      json::ObjectWriter record(unit_list.element());
      // The unit's JSON goes in as a string value and is therefore escaped, not nested as an
      // object.
      json::write_string(record.member("artifact_json"), unit.artifact_json);
      json::write_string(record.member("layer"), unit.layer);
      json::write_integer(record.member("precedence"), unit.precedence);
      record.close();
    }
    unit_list.close();
    // Appended as it stands, without escaping, so the text must already be one complete JSON
    // value.
    if (!formats_json.empty()) object.member("formats").append(formats_json);
    object.close();
    return out;
  }
};

}  // namespace driver_test
