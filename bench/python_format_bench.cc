// Speed and peak memory of the Python expression formatter.
// Usage: python_format_bench FILE   FILE holds expressions separated by NUL bytes. Formats each
// once at width 98 to measure the most heap memory one call holds at a time, then all of them
// in rounds until half a second has passed, and prints: expressions nanoseconds peak_bytes
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "python_syntax/formatter.h"

// Every allocation is counted, so that the peak of one call can be read.
namespace {
std::size_t live_bytes = 0;
std::size_t peak_bytes = 0;
}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  live_bytes += malloc_usable_size(block);
  peak_bytes = std::max(peak_bytes, live_bytes);
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  live_bytes -= malloc_usable_size(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::vector<std::string> expressions = bench::read_nul_separated(argv[1]);
  std::size_t most = 0;
  for (const std::string& text : expressions) {
    const std::size_t before = live_bytes;
    peak_bytes = live_bytes;
    const auto result = python_syntax::format_expression(text, 98, python_syntax::LineEnding::Lf);
    most = std::max(most, peak_bytes - before);
  }
  std::size_t sink = 0;
  const double best = bench::best_seconds([&] {
    for (const std::string& text : expressions) {
      const auto result = python_syntax::format_expression(text, 98, python_syntax::LineEnding::Lf);
      if (!result) {
        std::fprintf(stderr, "refused at step %d: %s: %s\n", static_cast<int>(result.error().step), text.c_str(),
                     result.error().detail.c_str());
        return false;
      }
      sink += result->size();
    }
    return true;
  });
  if (best < 0 || sink == 0) return 1;
  std::printf("%zu %.0f %zu\n", expressions.size(), best * 1e9, most);
  return 0;
}
