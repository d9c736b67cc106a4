// The JSON reader and writer on a compile request: a syntax-only pass (every value skipped), the
// catalog compiler's typed read of the whole request into its records, and the canonical writing
// of those records.
// Usage: json_bench FILE...   Each step runs until half a second has passed (at least three
// times); before that, one typed read measures the heap memory its result holds.
// Prints one line per file:
//   bytes skip_milliseconds read_milliseconds write_milliseconds written_bytes held_bytes

#include <cstdio>
#include <string>
#include <vector>

#include "bench_support.h"
#include "catalog_records/compile_request.h"
#include "json/records.h"
#include "json/writer.h"

namespace {

void write_list(std::string& out, const std::vector<std::string>& strings) {
  json::ArrayWriter array(out);
  for (const auto& text : strings) json::write_string(array.element(), text);
  array.close();
}

void write_request(std::string& out, const catalog_records::CompileRequest& request) {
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
  json::ArrayWriter catalog_list(object.member("catalogs"));
  for (const auto& catalog : request.catalogs) {
    json::ObjectWriter record(catalog_list.element());
    json::write_string(record.member("path"), catalog.path);
    json::write_string(record.member("package"), catalog.package);
    json::write_string(record.member("layer"), catalog.layer);
    json::write_integer(record.member("precedence"), catalog.precedence);
    json::write_string(record.member("locale"), catalog.locale);
    json::write_string(record.member("source"), catalog.source);
    json::write_string(record.member("missing_param_type"),
                       catalog_records::missing_param_policy_name(catalog.missing_param_type));
    record.close();
  }
  catalog_list.close();
  object.close();
}

}  // namespace

int main(int argc, char** argv) {
  return bench::for_each_file(argc, argv, [](const char* path, const std::string& text) {
    const auto report = [&](const json::Error& error) {
      std::fprintf(stderr, "%s: %s\n", path, error.text().c_str());
      return false;
    };
    const long before = bench::allocated_bytes();
    auto once = catalog_records::read_compile_request(text);
    if (!once) return report(once.error());
    const long held = bench::allocated_bytes() - before;
    once = catalog_records::CompileRequest();
    const double skip = bench::best_seconds([&] {
      auto read = json::read_document(text, [](json::Reader& reader) { return reader.skip_value(); });
      return read ? true : report(read.error());
    });
    catalog_records::CompileRequest kept;
    const double read = bench::best_seconds([&] {
      auto request = catalog_records::read_compile_request(text);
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
    if (skip < 0 || read < 0) return false;
    std::printf("%zu %.3f %.3f %.3f %zu %ld\n", text.size(), skip * 1e3, read * 1e3, write * 1e3, written.size(),
                held);
    return true;
  });
}
