#pragma once
// What the benchmark executables share: reading a whole file, and the best time of a piece of
// work repeated until half a second has passed (at least three times).
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {

inline std::string read_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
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

}  // namespace bench
