// Fluent catalogs and compile requests through the catalog compiler, as CatalogCompiler.compile
// and compile_link_unit run them, then every output of a compile that succeeds formatted.
//
// The first byte chooses the road. Raw mode (bit 0) hands the rest to the compiler as the request
// text itself. Otherwise the rest is up to four Fluent sources cut at NUL bytes, filed as the
// English and French catalogs of a package, an English catalog of a second package and an
// overriding layer's English catalog; bit 1 passes the first package's base catalogs through a
// link unit of their own first, bit 2 adds a locale that falls back to French, then English. A
// second compile on the same compiler reuses the parsed catalogs and must agree with the first.
// A unit that compile_link_unit writes must link, and its messages format as the direct compile
// of its catalogs formats them.
#include <string>
#include <string_view>
#include <vector>

#include "catalog_driver/catalog_driver.h"
#include "catalog_runtime/catalog_runtime.h"
#include "catalog_runtime/message_resolution.h"
#include "fuzz/fuzz_support.h"
#include "json/writer.h"

namespace {

constexpr std::string_view kFormats =
    R"({"number":{"plain":{},"sci":{"input":{"notation":"decimal_or_scientific"}}},)"
    R"("percent":{"pct":{"input":{"affix":"required"}}},)"
    R"("date":{"medium":{"length":"medium","input":{"mode":"strict_text"}}},)"
    R"("datetime":{"short":{"length":"short","time_zone_name":"none"}},)"
    R"("list":{"and":{"kind":"and","length":"wide"}}})";

struct Catalog {
  std::string_view package;
  std::string_view layer;
  int precedence;
  std::string_view locale;
  std::string_view path;
};

constexpr Catalog kCatalogs[] = {
    {"app", "base", 0, "en", "app/en.ftl"},
    {"app", "base", 0, "fr", "app/fr.ftl"},
    {"lib", "base", 0, "en", "lib/en.ftl"},
    {"app", "site", 1, "en", "site/en.ftl"},
};

void append_catalog(std::string& out, const Catalog& catalog, std::string_view source) {
  out += R"({"path":)";
  json::write_string(out, catalog.path);
  out += R"(,"package":)";
  json::write_string(out, catalog.package);
  out += R"(,"layer":)";
  json::write_string(out, catalog.layer);
  out += R"(,"precedence":)";
  json::write_integer(out, catalog.precedence);
  out += R"(,"locale":)";
  json::write_string(out, catalog.locale);
  out += R"(,"source":)";
  json::write_string(out, source);
  out += '}';
}

struct Source {
  const Catalog* catalog;
  std::string_view text;
};

// A request of `sources`, after the link unit `unit` when there is one, which brings the
// packages with it.
std::string request_json(const std::vector<Source>& sources, bool fallback_locale, const std::string* unit) {
  std::string out = R"({"schema_version":1,"active_locales":)";
  out += fallback_locale ? R"(["en","fr","fr-CA"],"fallbacks":{"fr-CA":["fr","en"]})" : R"(["en","fr"])";
  out += unit ? R"(,"packages":[)"
              : R"(,"packages":[{"name":"app","source_locale":"en"},{"name":"lib","source_locale":"en"})";
  out += R"(],"catalogs":[)";
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (i > 0) out += ',';
    append_catalog(out, *sources[i].catalog, sources[i].text);
  }
  out += ']';
  if (unit) {
    out += R"(,"link_units":[{"artifact_json":)";
    json::write_string(out, *unit);
    out += R"(,"layer":"vendor","precedence":-1}])";
  }
  out += R"(,"formats":)";
  out += kFormats;
  out += '}';
  return out;
}

// One argument for each parameter of an output's contract, of its declared type.
std::string arguments_of(const compiled_artifact::ManifestEntry& entry, std::uint8_t variant) {
  static constexpr std::string_view kInts[] = {"0", "1", "2", "-7", "1000000", "21"};
  static constexpr std::string_view kDecimals[] = {"1.5", "-0.25", "0", "12345.678"};
  std::string out = "{";
  for (const auto& [name, type] : entry.contract) {
    if (out.size() > 1) out += ',';
    json::write_string(out, name);
    if (type == "int") {
      out += R"(["int",")";
      out += kInts[variant % std::size(kInts)];
      out += "\"]";
    } else if (type == "Decimal") {
      out += R"(["decimal",")";
      out += kDecimals[variant % std::size(kDecimals)];
      out += "\"]";
    } else if (type == "datetime") {
      out += R"(["datetime","1987-11-23T13:47:59+00:00"])";
    } else if (type == "Slot") {
      out += R"(["slot",""])";
    } else {
      out += R"(["str","one"])";
    }
  }
  out += '}';
  return out;
}

// Every output of the artifact, formatted and resolved with rich segments; failures are answers.
// Returns the formatted texts, or the failures' codes and messages, one a line.
std::string format_every_output(const std::string& artifact, std::uint8_t variant) {
  auto runtime = catalog_runtime::load_compiled_artifact(artifact);
  if (!runtime) fuzz::broken("a compiled artifact loads: " + std::string(runtime.error().code) + " " + runtime.error().message);
  std::string transcript;
  unsigned char next = 0;  // marker bytes counted, so that a run repeats
  const catalog_runtime::RandomBytes counting = [&next](std::span<unsigned char> bytes)
      -> std::expected<void, std::string> {
    for (auto& byte : bytes) byte = next++;
    return {};
  };
  for (const auto& [locale, outputs] : runtime->manifest) {
    for (const auto& [output, entry] : outputs) {
      const auto args = arguments_of(entry, variant);
      const auto dot = output.find('.');
      const std::string_view id = std::string_view(output).substr(0, dot);
      std::optional<std::string_view> attribute;
      if (dot != std::string::npos) attribute = std::string_view(output).substr(dot + 1);
      const auto formatted = catalog_runtime::format_catalog_message(*runtime, locale, id, args, attribute);
      transcript += locale + ' ' + output + ": ";
      transcript += formatted ? formatted->text : std::string(formatted.error().code) + ' ' + formatted.error().message;
      transcript += '\n';
      std::string slots = "[";
      for (const auto& [name, type] : entry.contract) {
        if (type != "Slot") continue;
        if (slots.size() > 1) slots += ',';
        json::write_string(slots, name);
      }
      slots += ']';
      if (slots.size() > 2) {
        (void)catalog_runtime::resolve_rich_message(*runtime, locale, id, args, slots, attribute, counting);
      }
    }
  }
  return transcript;
}

// Compiles twice on one compiler: the second compile reuses the cache and must agree.
void compile_and_format(std::string_view request, std::uint8_t variant) {
  catalog_driver::CompilerState compiler;
  auto first = compiler.compile_artifact(request);
  auto second = compiler.compile_artifact(request);
  if (first.has_value() != second.has_value()) fuzz::broken("a warm compile agrees with the cold one");
  if (!first) return;
  (void)format_every_output(*first, variant);
}

// The unit of `sources` that compile_link_unit wrote, linked into a compile of nothing else:
// refused only as the direct compile of `sources` is, and formatting every output alike.
void check_unit_links(const std::vector<Source>& sources, const std::string& unit, bool fallback,
                      std::uint8_t variant) {
  catalog_driver::CompilerState direct_compiler;
  catalog_driver::CompilerState linked_compiler;
  const auto direct = direct_compiler.compile_artifact(request_json(sources, fallback, nullptr));
  const auto linked = linked_compiler.compile_artifact(request_json({}, fallback, &unit));
  if (!linked && linked.error().code.starts_with("I18N_LINK_UNIT")) {
    fuzz::broken("a written unit links: " + linked.error().message);
  }
  if (direct.has_value() != linked.has_value()) {
    fuzz::broken("a linked unit compiles as its catalogs do: " +
                 (direct ? std::string(linked.error().code) + " " + linked.error().message
                         : std::string(direct.error().code) + " " + direct.error().message));
  }
  if (!direct) return;
  if (format_every_output(*direct, variant) != format_every_output(*linked, variant)) {
    fuzz::broken("a linked unit formats as its catalogs do");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return -1;
  const std::uint8_t flags = data[0];
  const auto text = fuzz::python_text(data + 1, size - 1);
  if (!text) return -1;
  const std::string_view rest = *text;
  if (flags & 1) {
    compile_and_format(rest, flags >> 3);
    catalog_driver::CompilerState compiler;
    (void)compiler.compile_link_unit(rest);
    return 0;
  }
  std::vector<Source> sources;
  std::size_t start = 0;
  for (const auto& catalog : kCatalogs) {
    if (start > rest.size()) break;
    const auto end = std::min(rest.find('\0', start), rest.size());
    sources.push_back({&catalog, rest.substr(start, end - start)});
    start = end + 1;
  }
  const bool through_unit = flags & 2;
  const bool fallback = flags & 4;
  if (!through_unit) {
    compile_and_format(request_json(sources, fallback, nullptr), flags >> 3);
    return 0;
  }
  // The unit holds the base layer of "app": one layer, as a unit linked under one layer has.
  std::vector<Source> unit_sources, others;
  for (const auto& source : sources) {
    const bool in_unit = source.catalog->package == "app" && source.catalog->layer == "base";
    (in_unit ? unit_sources : others).push_back(source);
  }
  catalog_driver::CompilerState compiler;
  auto unit = compiler.compile_link_unit(request_json(unit_sources, fallback, nullptr));
  if (!unit) return 0;
  check_unit_links(unit_sources, *unit, fallback, flags >> 3);
  compile_and_format(request_json(others, fallback, &*unit), flags >> 3);
  return 0;
}
