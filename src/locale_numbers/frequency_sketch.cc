#include "locale_numbers/frequency_sketch.h"

#include <algorithm>
#include <bit>

namespace locale_numbers {
namespace {

constexpr std::size_t kWordsPerBlock = 4;      // a key's four counters, one in each word of a block
constexpr std::size_t kCountersPerEntry = 16;  // as TinyLFU's sketches: 8 bytes an entry
constexpr std::size_t kRequestsPerEntry = 10;  // a period's length, in requests an entry
// Three bits a key in sixteen a request: well under 1% of keys seen once pass as seen twice.
constexpr std::size_t kDoorkeeperBitsPerRequest = 16;
constexpr std::size_t kDoorkeeperBitsPerKey = 3;
constexpr std::uint64_t kNibble = 0xF;
constexpr std::uint64_t kHalvedMask = 0x7777'7777'7777'7777;  // each nibble's low bits after a shift by one

std::unique_ptr<std::atomic<std::uint64_t>[]> zeroed_words(std::size_t count) {
  return std::make_unique<std::atomic<std::uint64_t>[]>(count);
}

std::size_t counter_blocks(std::size_t entries) { return entries * kCountersPerEntry / (kWordsPerBlock * 16); }

std::size_t doorkeeper_words(std::size_t entries) {
  return std::bit_ceil(entries * kRequestsPerEntry * kDoorkeeperBitsPerRequest / 64);
}

// The hash's bits are independent (a keyed hash): the block comes from its low bits, the counter in
// each of the block's words from four bits of its top sixteen, the doorkeeper's bits from the
// middle (double hashing).
unsigned counter_shift(std::uint64_t hash, std::size_t row) {
  return static_cast<unsigned>((hash >> (48 + 4 * row)) & kNibble) * 4;
}

}  // namespace

FrequencySketch::FrequencySketch(std::size_t entries)
    : entries_(std::bit_ceil(std::max<std::size_t>(entries, 64))),
      block_mask_(counter_blocks(entries_) - 1),
      doorkeeper_mask_(doorkeeper_words(entries_) * 64 - 1),
      counters_(zeroed_words(counter_blocks(entries_) * kWordsPerBlock)),
      doorkeeper_(zeroed_words(doorkeeper_words(entries_))) {}

std::size_t FrequencySketch::bytes() const {
  return sizeof(*this) + (counter_blocks(entries_) * kWordsPerBlock + doorkeeper_words(entries_)) * sizeof(std::uint64_t);
}

std::size_t FrequencySketch::period() const { return entries_ * kRequestsPerEntry; }

void FrequencySketch::count(std::uint64_t hash) {
  if (admitted_by_doorkeeper(hash)) count_up(hash);
  // One thread takes the count back to zero and ends the period; the others go on counting.
  std::size_t requests = requests_.fetch_add(1, std::memory_order_relaxed) + 1;
  if (requests >= period() &&
      requests_.compare_exchange_strong(requests, 0, std::memory_order_relaxed)) {
    end_period();
  }
}

void FrequencySketch::carry_over(std::uint64_t hash, std::uint8_t estimate) {
  if (estimate == 0) return;
  admitted_by_doorkeeper(hash);
  for (std::uint8_t counted = 1; counted < estimate; ++counted) count_up(hash);
}

// A conservative update: only the key's counters that hold its least count go up.
void FrequencySketch::count_up(std::uint64_t hash) {
  const std::uint8_t least = counted(hash);
  if (least >= kMostCounted - 1) return;
  for (std::size_t row = 0; row < kWordsPerBlock; ++row) {
    std::atomic<std::uint64_t>& word = counters_[(hash & block_mask_) * kWordsPerBlock + row];
    const unsigned at = counter_shift(hash, row);
    std::uint64_t seen = word.load(std::memory_order_relaxed);
    while (((seen >> at) & kNibble) == least &&
           !word.compare_exchange_weak(seen, seen + (std::uint64_t{1} << at), std::memory_order_relaxed)) {
    }
  }
}

std::uint8_t FrequencySketch::estimate(std::uint64_t hash) const {
  return static_cast<std::uint8_t>(counted(hash) + (known_to_doorkeeper(hash) ? 1 : 0));
}

std::size_t FrequencySketch::doorkeeper_bit(std::uint64_t hash, std::size_t index) const {
  const std::uint64_t start = hash >> 16;
  const std::uint64_t step = (hash >> 40) | 1;
  return (start + index * step) & doorkeeper_mask_;
}

// Sets the key's doorkeeper bits; whether all were set already.
bool FrequencySketch::admitted_by_doorkeeper(std::uint64_t hash) {
  bool known = true;
  for (std::size_t index = 0; index < kDoorkeeperBitsPerKey; ++index) {
    const std::size_t bit = doorkeeper_bit(hash, index);
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    known &= (doorkeeper_[bit / 64].fetch_or(mask, std::memory_order_relaxed) & mask) != 0;
  }
  return known;
}

bool FrequencySketch::known_to_doorkeeper(std::uint64_t hash) const {
  for (std::size_t index = 0; index < kDoorkeeperBitsPerKey; ++index) {
    const std::size_t bit = doorkeeper_bit(hash, index);
    if ((doorkeeper_[bit / 64].load(std::memory_order_relaxed) & (std::uint64_t{1} << (bit % 64))) == 0) return false;
  }
  return true;
}

std::uint8_t FrequencySketch::counted(std::uint64_t hash) const {
  std::uint64_t least = kNibble;
  for (std::size_t row = 0; row < kWordsPerBlock; ++row) {
    const std::uint64_t word = counters_[(hash & block_mask_) * kWordsPerBlock + row].load(std::memory_order_relaxed);
    least = std::min(least, (word >> counter_shift(hash, row)) & kNibble);
  }
  return static_cast<std::uint8_t>(least);
}

void FrequencySketch::end_period() {
  for (std::size_t index = 0; index < doorkeeper_words(entries_); ++index) {
    doorkeeper_[index].store(0, std::memory_order_relaxed);
  }
  for (std::size_t index = 0; index < counter_blocks(entries_) * kWordsPerBlock; ++index) {
    std::uint64_t seen = counters_[index].load(std::memory_order_relaxed);
    while (!counters_[index].compare_exchange_weak(seen, (seen >> 1) & kHalvedMask, std::memory_order_relaxed)) {
    }
  }
}

}  // namespace locale_numbers
