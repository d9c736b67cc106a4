#pragma once
// How often each key was asked for lately, in memory fixed by the number of entries it is sized
// for, whatever the keys (TinyLFU, Einziger et al.): a doorkeeper (a Bloom filter) takes a key's
// first request of a period, and a count-min sketch of 4-bit counters with conservative updates
// (a key's four counters in one 32-byte block) its later ones; after ten requests an entry, the
// period ends: the doorkeeper is emptied and every counter halved, so that what was popular long
// ago fades. So a key asked for once costs no counter, and keys that share a few counters with
// busy ones are not counted up with them. The owner's keyed hash places the bits and counters, so
// no input can choose which keys share them. Counting and reading take no lock: a count lost to
// a race only blurs an estimate, which is all an estimate is.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace locale_numbers {

class FrequencySketch {
 public:
  static constexpr std::uint8_t kMostCounted = 16;

  // Sized for a cache of `entries` entries (rounded up to a power of two).
  explicit FrequencySketch(std::size_t entries);

  // Counts one request of the key of `hash`.
  void count(std::uint64_t hash);

  // Counts the key of `hash` as asked for `estimate` times, as another sketch estimated it, without
  // counting requests towards the period.
  void carry_over(std::uint64_t hash, std::uint8_t estimate);

  // The requests of the key of `hash` this period and half of those before (at least: keys that
  // share all their counters are counted together), at most 16.
  std::uint8_t estimate(std::uint64_t hash) const;

  std::size_t entries() const { return entries_; }
  // The requests of a period.
  std::size_t period() const;
  std::size_t bytes() const;

 private:
  std::size_t doorkeeper_bit(std::uint64_t hash, std::size_t index) const;
  bool admitted_by_doorkeeper(std::uint64_t hash);
  bool known_to_doorkeeper(std::uint64_t hash) const;
  void count_up(std::uint64_t hash);
  std::uint8_t counted(std::uint64_t hash) const;
  void end_period();

  std::size_t entries_;
  std::size_t block_mask_;
  std::size_t doorkeeper_mask_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> counters_;
  std::unique_ptr<std::atomic<std::uint64_t>[]> doorkeeper_;
  std::atomic<std::size_t> requests_{0};  // this period
};

}  // namespace locale_numbers
