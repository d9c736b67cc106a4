// Loading a compiled artifact: the read, both revision checks, the manifest passes and one
// Fluent bundle per locale.
// Usage: artifact_load_bench FILE...   Each file is a compile result whose revisions may be
// stale; it is sealed first (both revisions recomputed). Prints one line per file:
//   bytes first_run_milliseconds best_milliseconds milliseconds_per_megabyte runtime_kilobytes
// where runtime_kilobytes is what the heap holds for the first loaded runtime.
// and, with --write DIR first, also writes each sealed artifact to DIR/<file name>.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "catalog_runtime/catalog_runtime.h"
#include "compiled_artifact/artifact_json.h"
#include "format_registry/format_registry_json.h"
#include "i18n_common/sha256.h"
#include "json/records.h"

namespace {

// The artifact text of `draft` with its two revisions recomputed; empty when it does not read.
std::string sealed(const std::string& draft, const char* path) {
  auto result = json::read_document(draft, compiled_artifact::read_compile_result);
  if (!result) {
    std::fprintf(stderr, "%s: %s\n", path, result.error().text().c_str());
    return {};
  }
  std::string registry;
  format_registry::write_format_registry_json(result->formats, registry);
  result->formats_revision = i18n_common::sha256_hex(registry);
  result->revision = compiled_artifact::artifact_revision(*result);
  return compiled_artifact::write_compile_result_json(*result);
}

bool loads(const std::string& text, const char* path) {
  const auto runtime = catalog_runtime::load_compiled_artifact(text);
  if (runtime) return true;
  std::fprintf(stderr, "%s: %s %s\n", path, std::string(runtime.error().code).c_str(), runtime.error().message.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string write_dir;
  if (argc > 2 && std::string(argv[1]) == "--write") {
    write_dir = argv[2];
    argv += 2;
    argc -= 2;
  }
  return bench::for_each_file(argc, argv, [&](const char* path, const std::string& draft) {
    const std::string text = sealed(draft, path);
    if (text.empty()) return false;
    if (!write_dir.empty()) {
      const std::string name(path);
      std::ofstream(write_dir + "/" + name.substr(name.find_last_of('/') + 1), std::ios::binary) << text;
    }
    const long heap_before = bench::allocated_bytes();
    const auto start = std::chrono::steady_clock::now();
    const auto runtime = catalog_runtime::load_compiled_artifact(text);
    const double first = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!runtime) return loads(text, path);
    const long runtime_kilobytes = (bench::allocated_bytes() - heap_before) / 1024;
    const double best = bench::best_seconds([&] { return loads(text, path); });
    if (best < 0) return false;
    std::printf("%zu %.3f %.3f %.2f %ld\n", text.size(), first * 1e3, best * 1e3, best * 1e3 / (text.size() / 1e6),
                runtime_kilobytes);
    return true;
  });
}
