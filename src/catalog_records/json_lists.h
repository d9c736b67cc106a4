#pragma once
#include <utility>
#include <vector>

#include "json/records.h"

namespace catalog_records {

// Reads a JSON array into `out`, each element by `read_one(reader)`, in order.
template <class T, class ReadOne>
json::Result<void> read_json_list(json::Reader& reader, std::vector<T>& out, ReadOne read_one) {
  return json::read_sequence(reader, [&]() -> json::Result<void> {
    auto value = read_one(reader);
    if (!value) return std::unexpected(std::move(value.error()));
    out.push_back(std::move(*value));
    return {};
  });
}

}  // namespace catalog_records
