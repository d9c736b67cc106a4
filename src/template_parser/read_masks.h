#pragma once
// Which names a shared list of reads may hold, found once per part for one parse.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "template_tree/syntax_tree.h"

namespace template_parser {

using template_tree::SharedList;
using template_tree::Token;

// `name` as Python compares identifiers (NFKC); an ASCII name is its own form and is only
// borrowed, anything else is normalized into `storage`.
std::string_view normalized_name(std::string_view name, std::string& storage);

// A mask of one bit per name, chosen by a hash of its normalized form: a list whose mask shares
// no bit with a scope's names holds none of them. A body inside many scopes is filtered by each;
// with the masks of its parts known, a scope passes over the parts its names miss, instead of
// reading the whole body again at every level.
class ReadMasks {
 public:
  static std::uint64_t bit(std::string_view normalized);

  std::uint64_t of(const SharedList<Token>& reads);

 private:
  std::uint64_t own_mask(const SharedList<Token>& list) const;

  struct Entry {
    SharedList<Token> list;  // held, so that no other list takes its identity during the parse
    std::uint64_t mask = 0;
  };
  std::unordered_map<const void*, Entry> masks_;
};

}  // namespace template_parser
