/*
 * Compares sha256_hex with known digests, from the empty input to one of many blocks, and fixes
 * the output as lower-case hex.
 */
#include <gtest/gtest.h>

#include <string>

#include "i18n_common/sha256.h"

namespace {

TEST(Sha256, WritesTheDigestInLowerCaseHex) {
  std::string bytes;
  // 1000 rounds of 256 bytes make 256000 bytes, or 4000 blocks of 64, and cover every byte value,
  // NUL included.
  for (int round = 0; round < 1000; ++round) {
    for (int byte = 0; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
  }
  const std::pair<std::string, std::string> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {R"({"number":{},"percent":{},"currency":{},"date":{},"time":{},"datetime":{},"relative_time":{},"list":{},"unit":{}})",
       "76fea0a6e5ec9b50e86e2442808194247ae49094aaefa7e3233336b1e69ee57b"},
      {bytes, "b57b64b198d5d59ce5a22a9b9f25e72a7d081476d432051aa923f3dbebb90934"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(i18n_common::sha256_hex(input), digest);
}

}  // namespace
