#pragma once
#include <cstddef>
#include <map>
#include <optional>

namespace peg {

// Remembers where a scan stops, for scans that stop at the first position at or after their start
// where some fixed test holds. A scan from `from` that stopped at `stop` tells the stop of every
// scan starting in [from, stop]; such stretches never overlap unless they share their stop.
class StopMemo {
 public:
  std::optional<std::size_t> find(std::size_t from) const;
  void remember(std::size_t from, std::size_t stop);

 private:
  std::map<std::size_t, std::size_t> first_start_by_stop_;
};

}  // namespace peg
