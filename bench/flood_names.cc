// Names that all start their probe at one place of a table, under a hash that is known: the list
// an attacker who reads the source computes once, offline, to flood the table. For
// bench/hash_flooding.py, which times such lists against ordinary names.
//
//   flood_names <hash> <criterion> <parameter> <count> <first>
//
// <hash>: "std" (this standard library's std::hash<std::string_view>), "fnv" (32-bit FNV-1a,
// which the JavaScript name table once used), or "guessed" (the keyed hash under the secret that
// NELVO_HASH_SEED=0 stands for: a guess, right only in a process that sets it).
// <criterion> <parameter>: "index <bits>", the low bits of (hash ^ hash >> 32), where a hash index
// starts; "low <bits>", the low bits of the hash itself; "bucket <count>", the hash modulo a
// standard container's bucket count (0: the count one has after <count> inserts). Each name is
// <first> and 11 more name characters, and is checked against the hash it was made for before it
// is printed.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "keyed_hash/keyed_hash.h"

namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
constexpr std::size_t kLength = 12;  // one 8-byte word and a 4-byte tail: the tail is what is searched

// libstdc++'s 64-bit _Hash_bytes (a MurmurHash2 variant) with std::hash's seed, split where the
// search needs it: the state after the first word, then the tail.
constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ULL;
constexpr std::uint64_t kStdSeed = 0xc70f6907ULL;
std::uint64_t shift_mix(std::uint64_t v) { return v ^ (v >> 47); }
std::uint64_t murmur_after_word(const char* word) {
  std::uint64_t data;
  std::memcpy(&data, word, 8);
  return ((kStdSeed ^ (kLength * kMul)) ^ (shift_mix(data * kMul) * kMul)) * kMul;
}
std::uint64_t murmur_finish(std::uint64_t state, const char* tail) {
  std::uint32_t data;
  std::memcpy(&data, tail, 4);
  state = (state ^ data) * kMul;
  return shift_mix(shift_mix(state) * kMul);
}

std::uint32_t fnv_step(std::uint32_t hash, char byte) { return (hash ^ static_cast<unsigned char>(byte)) * 16777619u; }
std::uint32_t fnv(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (char c : text) hash = fnv_step(hash, c);
  return hash;
}

enum class Hash { std, fnv, guessed };
enum class Criterion { index, low, bucket };

struct Search {
  Hash hash = Hash::std;
  Criterion criterion = Criterion::index;
  std::uint64_t parameter = 0;
  std::size_t count = 0;
  char first = 'n';
  keyed_hash::Secret guess{};

  bool hits(std::uint64_t h) const {
    switch (criterion) {
      case Criterion::index: return ((h ^ (h >> 32)) & ((std::uint64_t{1} << parameter) - 1)) == 0;
      case Criterion::low: return (h & ((std::uint64_t{1} << parameter) - 1)) == 0;
      case Criterion::bucket: return h % parameter == 0;
    }
    return false;
  }
  std::uint64_t hash_of(std::string_view name) const {
    switch (hash) {
      case Hash::std: return std::hash<std::string_view>{}(name);
      case Hash::fnv: return fnv(name);
      case Hash::guessed: return keyed_hash::sip_hash<1, 3>(guess, name);
    }
    return 0;
  }
};

// Every tail of the name whose first word is given by `block` that hits, each tail byte chosen in
// a loop of its own so that the hash of the bytes before it is kept.
void search_block(const Search& search, std::uint64_t block, std::vector<std::string>& found) {
  char name[kLength];
  name[0] = search.first;
  for (int i = 1; i < 8; ++i, block /= kAlphabet.size()) name[i] = kAlphabet[block % kAlphabet.size()];
  const std::uint64_t after_word = murmur_after_word(name);
  std::uint32_t fnv_word = 2166136261u;
  for (int i = 0; i < 8; ++i) fnv_word = fnv_step(fnv_word, name[i]);
  for (char a : kAlphabet) {
    name[8] = a;
    const std::uint32_t fnv_a = fnv_step(fnv_word, a);
    for (char b : kAlphabet) {
      name[9] = b;
      const std::uint32_t fnv_b = fnv_step(fnv_a, b);
      for (char c : kAlphabet) {
        name[10] = c;
        const std::uint32_t fnv_c = fnv_step(fnv_b, c);
        for (char d : kAlphabet) {
          name[11] = d;
          std::uint64_t h;
          switch (search.hash) {
            case Hash::std: h = murmur_finish(after_word, name + 8); break;
            case Hash::fnv: h = fnv_step(fnv_c, d); break;
            default: h = keyed_hash::sip_hash<1, 3>(search.guess, {name, kLength});
          }
          if (search.hits(h)) found.emplace_back(name, kLength);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: flood_names std|fnv|guessed index|low|bucket <bits or buckets> <count> <first>\n");
    return 2;
  }
  const std::string_view hash = argv[1], criterion = argv[2];
  Search search;
  search.hash = hash == "std" ? Hash::std : hash == "fnv" ? Hash::fnv : Hash::guessed;
  search.criterion = criterion == "index" ? Criterion::index : criterion == "low" ? Criterion::low : Criterion::bucket;
  search.parameter = std::strtoull(argv[3], nullptr, 10);
  search.count = std::strtoull(argv[4], nullptr, 10);
  search.first = argv[5][0];
  if (search.criterion == Criterion::bucket && search.parameter == 0) {
    std::unordered_set<std::size_t> grown;
    for (std::size_t i = 0; i < search.count; ++i) grown.insert(i);
    search.parameter = grown.bucket_count();
  }
  search.guess = *keyed_hash::secret_from_seed("0");
  std::vector<std::string> names;
  std::mutex lock;
  std::atomic<std::uint64_t> next_block{0};
  const unsigned workers = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (;;) {
        {
          const std::lock_guard<std::mutex> held(lock);
          if (names.size() >= search.count) return;
        }
        std::vector<std::string> found;
        search_block(search, next_block++, found);
        const std::lock_guard<std::mutex> held(lock);
        names.insert(names.end(), found.begin(), found.end());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  names.resize(search.count);
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!search.hits(search.hash_of(name))) {
      std::fprintf(stderr, "flood_names: %s misses its hash\n", name.c_str());
      return 1;
    }
    std::fwrite(name.data(), 1, name.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}
