#pragma once
// What the benchmark executables share: reading a whole file or its NUL-separated texts, the main loop over the files
// named on the command line, the best time of a piece of work repeated until half a second has passed (at least three
// times), and the bytes the heap holds.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

inline std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// The texts of a file that holds them separated by NUL bytes.
inline std::vector<std::string> read_nul_separated(const char* path) {
  std::stringstream contents(read_file(path));
  std::vector<std::string> texts;
  std::string text;
  while (std::getline(contents, text, '\0')) texts.push_back(text);
  return texts;
}

// The body of a `main` that takes FILE... : `measure(path, text)` runs on each file's text in turn and returns false on
// a failure it has reported, which stops the run with status 1.
template <class Measure>
int for_each_file(int argc, char** argv, Measure&& measure) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
    return 2;
  }
  for (int arg = 1; arg < argc; ++arg) {
    if (!measure(argv[arg], read_file(argv[arg]))) return 1;
  }
  return 0;
}

// The fastest run of `work`, in seconds; `work` returns false on a failure it has reported,
// and the result is then negative.
template <class Work>
double best_seconds(Work&& work) {
  using Clock = std::chrono::steady_clock;
  double best = 1e300;
  const auto began = Clock::now();
  for (int run = 0; run < 3 || Clock::now() - began < std::chrono::milliseconds(500); ++run) {
    const auto start = Clock::now();
    if (!work()) return -1;
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Bytes the heap holds in allocated blocks: the difference around a piece of work is what the
// work keeps.
inline long allocated_bytes() { return static_cast<long>(mallinfo2().uordblks); }

}  // namespace bench
