#include "peg/substring_finder.h"

#include <algorithm>

namespace peg {

std::size_t SubstringFinder::find(std::size_t from) {
  if (from >= none_from_ || from > text_.size()) return npos;
  // No occurrence starts in [last_from_, last_found_), so the answer from anywhere in it is the same.
  if (last_found_ != npos && last_from_ <= from && from <= last_found_) return last_found_;
  const std::size_t found = text_.find(needle_, from);
  if (found == npos) {
    scanned_ += text_.size() - from;
    none_from_ = from;
    return npos;
  }
  scanned_ += found - from + needle_.size();
  last_from_ = from;
  last_found_ = found;
  return found;
}

}  // namespace peg
