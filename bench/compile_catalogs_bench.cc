// A whole catalog compile of one request to its artifact text, cold (empty cache) and warm
// (every catalog reused), with the time of each phase.
// Usage: compile_catalogs_bench REQUEST_FILE
// Prints for each run ("cold", then "warm") one line per phase: run phase milliseconds, then
// "run total milliseconds" and "run artifact_bytes N".

#include <chrono>
#include <cstdio>

#include "bench_support.h"
#include "catalog_driver/catalog_driver.h"

namespace {

bool run(const char* name, catalog_driver::CatalogCache& cache, const std::string& request_json) {
  auto request = catalog_records::read_compile_request(request_json);
  if (!request) {
    std::fprintf(stderr, "request: %s\n", request.error().text().c_str());
    return false;
  }
  catalog_driver::PhaseTimings timings;
  const auto start = std::chrono::steady_clock::now();
  auto artifact = catalog_driver::compile_artifact_text(cache, std::move(*request), &timings);
  if (!artifact) {
    std::fprintf(stderr, "compile: %.*s %s\n", static_cast<int>(artifact.error().code.size()),
                 artifact.error().code.data(), artifact.error().message.c_str());
    return false;
  }
  const auto written = std::chrono::steady_clock::now();
  for (const auto& [phase, milliseconds] : timings) {
    std::printf("%s %.*s %.3f\n", name, static_cast<int>(phase.size()), phase.data(), milliseconds);
  }
  std::printf("%s total %.3f\n", name, std::chrono::duration<double, std::milli>(written - start).count());
  std::printf("%s artifact_bytes %zu\n", name, artifact->size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s REQUEST_FILE\n", argv[0]);
    return 2;
  }
  const std::string request_json = bench::read_file(argv[1]);
  catalog_driver::CatalogCache cache;
  return run("cold", cache, request_json) && run("warm", cache, request_json) ? 0 : 1;
}
