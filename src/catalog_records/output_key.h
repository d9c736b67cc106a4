#pragma once
#include <compare>
#include <optional>
#include <string>

namespace catalog_records {

// One output of a public message: its value, or one of its attributes. Keys order by message
// identifier, then the value before any attribute, then attribute name, all byte-wise.
struct OutputKey {
  std::string message_id;
  std::optional<std::string> attribute;
  friend auto operator<=>(const OutputKey&, const OutputKey&) = default;
  friend bool operator==(const OutputKey&, const OutputKey&) = default;
};

// The identifier, or the identifier, "." and the attribute name.
std::string output_key_text(const OutputKey& key);

}  // namespace catalog_records
