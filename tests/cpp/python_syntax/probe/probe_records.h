#pragma once
// The probes' input: records of "<byte length>\n<bytes>", read from stdin to its end.
#include <iostream>
#include <string>
#include <vector>

inline std::vector<std::string> read_probe_records() {
  std::vector<std::string> records;
  std::string length;
  while (std::getline(std::cin, length)) {
    if (length.empty()) continue;
    std::string record(std::stoul(length), '\0');
    std::cin.read(record.data(), static_cast<std::streamsize>(record.size()));
    records.push_back(std::move(record));
  }
  return records;
}
