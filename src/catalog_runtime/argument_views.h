#pragma once
// The typed arguments of one message call as views, read without allocating in the common case:
// a few arguments whose strings are views into the JSON text itself, or, when a string holds
// escapes, into a small fixed buffer of decoded text. Anything else (more arguments, more
// escaped text, or text the reader refuses) is read by read_tagged_args, which also gives the
// refusal, so both roads accept, keep and refuse exactly the same texts.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "catalog_runtime/message_resolution.h"
#include "json/reader.h"

namespace catalog_runtime {

struct TaggedArgView {
  std::string_view name;
  std::string_view type;
  std::string_view value;
};

class ArgumentViews {
 public:
  static constexpr std::size_t kInPlaceArguments = 8;
  static constexpr std::size_t kDecodedBytes = 256;

  ArgumentViews() = default;
  // The views point into the object itself.
  ArgumentViews(const ArgumentViews&) = delete;
  ArgumentViews& operator=(const ArgumentViews&) = delete;

  // Reads `args_json` as read_tagged_args does; the views last as long as this object and the
  // text.
  json::Result<void> read(std::string_view args_json);

  // In ascending byte order of names, each name once (a repeated name keeps its last value).
  std::span<const TaggedArgView> arguments() const { return arguments_; }

 private:
  // Strings without escapes: everything a view of the text.
  bool read_plain(std::string_view args_json);
  // Escaped strings decoded into the fixed buffer.
  bool read_in_place(std::string_view args_json);
  // `text` if it lies in the JSON text, else a copy in the decoded buffer; empty when that is full.
  bool keep(std::string_view args_json, std::string_view& text);
  bool add(const TaggedArgView& argument);

  // Only the first arguments_.size() and decoded_size_ elements are ever read.
  std::array<TaggedArgView, kInPlaceArguments> in_place_;
  std::array<char, kDecodedBytes> decoded_;
  std::size_t decoded_size_ = 0;
  TaggedArgs spilled_;                 // what read_tagged_args read, when the fixed buffers did not do
  std::vector<TaggedArgView> spilled_views_;
  std::span<const TaggedArgView> arguments_;
};

}  // namespace catalog_runtime
