// The source analysis of one catalog: the checked parse, the @param checks of every message
// and the JSON of its definitions and references.
// Usage: catalog_analysis_bench FILE...   Prints one line per file:
//   bytes first_run_milliseconds best_milliseconds megabytes_per_second
// where the first run is timed on its own.

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "catalog_source/catalog_source.h"

namespace {

bool analyses(const std::string& text, const char* path) {
  const auto analysis = catalog_source::analyze_source(path, text);
  if (analysis) return true;
  std::fprintf(stderr, "%s: %s\n", path, analysis.error().message.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::for_each_file(argc, argv, [](const char* path, const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    if (!analyses(text, path)) return false;
    const double first_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double best = bench::best_seconds([&] { return analyses(text, path); });
    if (best < 0) return false;
    std::printf("%zu %.3f %.3f %.1f\n", text.size(), first_seconds * 1e3, best * 1e3, text.size() / best / 1e6);
    return true;
  });
}
