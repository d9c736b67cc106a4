#pragma once
#include <cstddef>
#include <string_view>

namespace peg {

// Finds the first occurrence of a fixed needle at or after a position. It remembers what earlier
// searches learned (the last answer, and the point from which there is no occurrence at all), so
// that an unterminated construct tried again and again does not rescan the rest of the text.
class SubstringFinder {
 public:
  static constexpr std::size_t npos = std::string_view::npos;

  SubstringFinder(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

  std::size_t find(std::size_t from);
  // Bytes examined so far, a measure of work.
  std::size_t scanned() const { return scanned_; }

 private:
  std::string_view text_;
  std::string_view needle_;
  std::size_t last_from_ = npos;
  std::size_t last_found_ = npos;
  std::size_t none_from_ = npos;
  std::size_t scanned_ = 0;
};

}  // namespace peg
