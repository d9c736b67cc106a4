// Writing and reading back package link units: catalogs of generated Fluent (selects, variables,
// term references, attributes, comments, non-ASCII text) parsed and put in a unit of about the
// size asked for, then the unit written as JSON and read back, each run until half a second has
// passed (at least three times).
// Usage: link_unit_bench [--dump FILE] MEGABYTES...
// Prints one line per size: unit_bytes write_milliseconds read_milliseconds
// With --dump, also writes the unit of the last size to FILE (for the driver's anchor).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include "bench_support.h"
#include "catalog_records/link_unit.h"
#include "fluent/parser.h"
#include "i18n_common/sha256.h"

namespace {

using catalog_records::LinkCatalog;
using catalog_records::LinkUnit;

constexpr const char* kWords[] = {"order", "total", "cart", "shipping", "zurück", "größe", "café", "出荷", "合計", "name"};

std::string fluent_source(int catalog, int messages) {
  std::string source = "## Messages of catalog " + std::to_string(catalog) + "\n\n-brand = Nelvo\n    .short = N\n\n";
  for (int index = 0; index < messages; ++index) {
    const std::string word = kWords[(index * 7 + catalog) % 10];
    const std::string id = "msg-" + std::to_string(index);
    source += "# @param count int - how many " + word + "s\n# @param name str - who\n";
    source += id + " = { $count ->\n    [one] One \"" + word + "\" for { $name }\n";
    source += "   *[other] { NUMBER($count, profile: \"plain\") } " + word + "s from { -brand }\n}\n";
    source += "    .title = " + word + " " + std::to_string(index) + " of { msg-0 }\n\n";
  }
  return source;
}

LinkCatalog link_catalog(int catalog, int messages) {
  const std::string source = fluent_source(catalog, messages);
  LinkCatalog link;
  link.path = "catalogs/" + std::to_string(catalog) + "/en.ftl";
  link.package = "app";
  link.locale = "en";
  link.source_digest = i18n_common::sha256_hex(source);
  link.diagnostic_layout = catalog_records::diagnostic_layout(source);
  auto parsed = std::make_shared<catalog_records::ParsedCatalog>();
  parsed->digest = link.source_digest;
  auto resource = fluent::parse_resource(fluent::SourceSlice::whole(source));
  if (!resource) {
    std::fprintf(stderr, "generated source does not parse\n");
    std::exit(1);
  }
  for (auto& entry : resource->body) {
    if (auto* message = std::get_if<fluent::Message>(&entry)) {
      parsed->messages.emplace(std::string(message->id.name.text()), std::move(*message));
    } else if (auto* term = std::get_if<fluent::Term>(&entry)) {
      parsed->terms.emplace(std::string(term->id.name.text()), std::move(*term));
    }
  }
  link.parsed = std::move(parsed);
  return link;
}

// A unit of about `bytes` of JSON, in catalogs of 200 messages.
LinkUnit make_unit(std::size_t bytes) {
  LinkUnit unit;
  unit.packages = {{"app", "en", {}}};
  for (std::size_t size = 0, catalog = 0; size < bytes; ++catalog) {
    unit.catalogs.push_back(link_catalog(static_cast<int>(catalog), 200));
    std::string written;
    catalog_records::write_link_catalog_json(unit.catalogs.back(), written);
    size += written.size();
  }
  unit.revision = catalog_records::compute_link_unit_revision(unit.packages, unit.catalogs);
  return unit;
}

}  // namespace

int main(int argc, char** argv) {
  const char* dump = nullptr;
  for (int arg = 1; arg < argc; ++arg) {
    if (std::string_view(argv[arg]) == "--dump" && arg + 1 < argc) {
      dump = argv[++arg];
      continue;
    }
    const LinkUnit unit = make_unit(static_cast<std::size_t>(std::atof(argv[arg]) * 1e6));
    std::string text;
    const double write = bench::best_seconds([&] {
      text = catalog_records::write_link_unit_json(unit);
      return true;
    });
    const double read = bench::best_seconds([&] {
      auto read_back = catalog_records::read_link_unit(text);
      if (!read_back) std::fprintf(stderr, "read failed: %s\n", read_back.error().text().c_str());
      return read_back.has_value();
    });
    std::printf("%zu %.3f %.3f\n", text.size(), write * 1e3, read * 1e3);
    if (dump) std::ofstream(dump, std::ios::binary) << text;
  }
  return 0;
}
