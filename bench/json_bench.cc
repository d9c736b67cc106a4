// The JSON reader and writer on a compile-request-shaped document: a syntax-only pass (every
// value skipped), a typed read of the whole request into records with the record helpers, and
// the canonical writing of those records.
// Usage: json_bench FILE...   Each step runs until half a second has passed (at least three
// times); before that, one typed read measures the heap memory its result holds.
// Prints one line per file:
//   bytes skip_milliseconds read_milliseconds write_milliseconds written_bytes held_bytes

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "json/records.h"
#include "json/writer.h"

namespace {

struct Package {
  std::string name;
  std::string source_locale;
  std::vector<std::string> exports;
};

struct Catalog {
  std::string path;
  std::string package;
  std::string layer;
  std::int32_t precedence = 0;
  std::string locale;
  std::string source;
  std::size_t missing_param_type = 1;
};

struct Request {
  std::uint32_t schema_version = 0;
  std::vector<std::string> active_locales;
  std::map<std::string, std::vector<std::string>> fallbacks;
  std::vector<Package> packages;
  std::vector<Catalog> catalogs;
};

constexpr json::Field kPackageFields[] = {{"name"}, {"source_locale"}, {"exports", json::Presence::optional}};
constexpr json::RecordShape kPackage{"PackageSpec", kPackageFields};
constexpr json::Field kCatalogFields[] = {{"path"},   {"package"}, {"layer"}, {"precedence"},
                                          {"locale"}, {"source"},  {"missing_param_type", json::Presence::optional}};
constexpr json::RecordShape kCatalog{"CatalogSpec", kCatalogFields};
constexpr json::Field kRequestFields[] = {{"schema_version"}, {"active_locales"}, {"fallbacks", json::Presence::optional},
                                          {"packages"},       {"catalogs"}};
constexpr json::RecordShape kRequest{"CompileRequest", kRequestFields};
constexpr std::string_view kPolicies[] = {"ignore", "warning", "error"};

json::Result<Package> read_package(json::Reader& reader) {
  Package package;
  auto read = json::read_record(reader, kPackage, [&](std::size_t field) -> json::Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_string(reader), package.name);
      case 1: return json::store(json::read_json_string(reader), package.source_locale);
      default: return json::store(json::read_json_string_list(reader), package.exports);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return package;
}

json::Result<Catalog> read_catalog(json::Reader& reader) {
  Catalog catalog;
  auto read = json::read_record(reader, kCatalog, [&](std::size_t field) -> json::Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_string(reader), catalog.path);
      case 1: return json::store(json::read_json_string(reader), catalog.package);
      case 2: return json::store(json::read_json_string(reader), catalog.layer);
      case 3: return json::store(json::read_json_i32(reader), catalog.precedence);
      case 4: return json::store(json::read_json_string(reader), catalog.locale);
      case 5: return json::store(json::read_json_string(reader), catalog.source);
      default: return json::store(json::read_enum(reader, kPolicies), catalog.missing_param_type);
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return catalog;
}

json::Result<Request> read_request(json::Reader& reader) {
  Request request;
  auto read = json::read_record(reader, kRequest, [&](std::size_t field) -> json::Result<void> {
    switch (field) {
      case 0: return json::store(json::read_json_u32(reader), request.schema_version);
      case 1: return json::store(json::read_json_string_list(reader), request.active_locales);
      case 2:
        return json::read_map(reader, [&](std::string key) {
          return json::store(json::read_json_string_list(reader), request.fallbacks[std::move(key)]);
        });
      case 3:
        return json::read_sequence(reader, [&] {
          auto package = read_package(reader);
          if (!package) return json::Result<void>(std::unexpected(std::move(package.error())));
          request.packages.push_back(std::move(*package));
          return json::Result<void>();
        });
      default:
        return json::read_sequence(reader, [&] {
          auto catalog = read_catalog(reader);
          if (!catalog) return json::Result<void>(std::unexpected(std::move(catalog.error())));
          request.catalogs.push_back(std::move(*catalog));
          return json::Result<void>();
        });
    }
  });
  if (!read) return std::unexpected(std::move(read.error()));
  return request;
}

void write_list(std::string& out, const std::vector<std::string>& strings) {
  json::ArrayWriter array(out);
  for (const auto& text : strings) json::write_string(array.element(), text);
  array.close();
}

void write_request(std::string& out, const Request& request) {
  json::ObjectWriter object(out);
  json::write_integer(object.member("schema_version"), request.schema_version);
  write_list(object.member("active_locales"), request.active_locales);
  json::ObjectWriter fallbacks(object.member("fallbacks"));
  for (const auto& [locale, list] : request.fallbacks) write_list(fallbacks.member(locale), list);
  fallbacks.close();
  json::ArrayWriter packages(object.member("packages"));
  for (const auto& package : request.packages) {
    json::ObjectWriter record(packages.element());
    json::write_string(record.member("name"), package.name);
    json::write_string(record.member("source_locale"), package.source_locale);
    write_list(record.member("exports"), package.exports);
    record.close();
  }
  packages.close();
  json::ArrayWriter catalogs(object.member("catalogs"));
  for (const auto& catalog : request.catalogs) {
    json::ObjectWriter record(catalogs.element());
    json::write_string(record.member("path"), catalog.path);
    json::write_string(record.member("package"), catalog.package);
    json::write_string(record.member("layer"), catalog.layer);
    json::write_integer(record.member("precedence"), catalog.precedence);
    json::write_string(record.member("locale"), catalog.locale);
    json::write_string(record.member("source"), catalog.source);
    json::write_string(record.member("missing_param_type"), kPolicies[catalog.missing_param_type]);
    record.close();
  }
  catalogs.close();
  object.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  for (int arg = 1; arg < argc; ++arg) {
    const std::string text = bench::read_file(argv[arg]);
    const auto report = [&](const json::Error& error) {
      std::fprintf(stderr, "%s: %s\n", argv[arg], error.text().c_str());
      return false;
    };
    const long before = bench::allocated_bytes();
    auto once = json::read_document(text, read_request);
    if (!once) return report(once.error()) ? 0 : 1;
    const long held = bench::allocated_bytes() - before;
    once = Request();
    const double skip = bench::best_seconds([&] {
      auto read = json::read_document(text, [](json::Reader& reader) { return reader.skip_value(); });
      return read ? true : report(read.error());
    });
    Request kept;
    const double read = bench::best_seconds([&] {
      auto request = json::read_document(text, read_request);
      if (!request) return report(request.error());
      kept = std::move(*request);
      return true;
    });
    std::string written;
    const double write = bench::best_seconds([&] {
      written.clear();
      write_request(written, kept);
      return true;
    });
    if (skip < 0 || read < 0) return 1;
    std::printf("%zu %.3f %.3f %.3f %zu %ld\n", text.size(), skip * 1e3, read * 1e3, write * 1e3, written.size(),
                held);
  }
  return 0;
}
