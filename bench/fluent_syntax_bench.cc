// The Fluent resource parser alone: a fresh shared copy of the source, the parse and the
// destruction of the tree.
// Usage: fluent_syntax_bench FILE...   Prints one line per file:
//   bytes first_run_milliseconds best_milliseconds megabytes_per_second tree_kilobytes
// where the first run is timed on its own and tree_kilobytes is what the heap holds for the
// first tree and its copy of the source.

#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "fluent/parser.h"

namespace {

bool parses(const std::string& text, const char* path) {
  if (fluent::parse_resource(fluent::SourceSlice::whole(text))) return true;
  std::fprintf(stderr, "%s: not parsed\n", path);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  return bench::for_each_file(argc, argv, [](const char* path, const std::string& text) {
    const long heap_before = bench::allocated_bytes();
    const auto start = std::chrono::steady_clock::now();
    const auto first = fluent::parse_resource(fluent::SourceSlice::whole(text));
    const double first_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!first) {
      std::fprintf(stderr, "%s: not parsed\n", path);
      return false;
    }
    const long tree_kilobytes = (bench::allocated_bytes() - heap_before) / 1024;
    const double best = bench::best_seconds([&] { return parses(text, path); });
    if (best < 0) return false;
    std::printf("%zu %.3f %.3f %.1f %ld\n", text.size(), first_seconds * 1e3, best * 1e3, text.size() / best / 1e6,
                tree_kilobytes);
    return true;
  });
}
