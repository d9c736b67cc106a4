/*
 * Checks SipHash against fixed vectors, then what is built on it: secrets made from seed settings,
 * the one secret of the process, and a hash for looking text up in sets. With the algorithm pinned
 * by the vectors, the later tests can take sip_hash<1, 3> itself as the expected value where the
 * secret is not known beforehand.
 */
#include "keyed_hash/keyed_hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

using keyed_hash::Secret;

// Built byte by byte because the first byte is a NUL, which would end a C string. A count of 15
// gives one full 8-byte word and a last partial word of 7 bytes.
std::string bytes_up_to(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// The reference vectors of SipHash-2-4: the key 00 01 ... 0f.
TEST(SipHash, TwoFourMatchesTheReferenceVectors) {
  // The key's bytes are read as two little-endian words, so 00 to 07 become 0x0706050403020100.
  // The extra parentheses around each call below keep the macro from splitting its arguments at
  // the comma in <2, 4>.
  const Secret key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
  EXPECT_EQ((keyed_hash::sip_hash<2, 4>(key, "")), 0x726fdb47dd0e0e31ULL);
  EXPECT_EQ((keyed_hash::sip_hash<2, 4>(key, bytes_up_to(15))), 0xa129ca6149be45e5ULL);
}

// CPython's bytes hash is SipHash-1-3; with PYTHONHASHSEED=0 its key is all zero bits.
TEST(SipHash, OneThreeMatchesCPythonUnderAZeroKey) {
  struct Case {
    std::string bytes;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"a", 0x407448d2b89b1813ULL},
      {"abcdefgh", 0x3f7b849c0b8e35eaULL},
      {"hello world, 0123456789", 0xf1a974838919f6c4ULL},
      {bytes_up_to(15), 0xf30eb725bb91c9eaULL},
  };
  for (const Case& c : cases) EXPECT_EQ((keyed_hash::sip_hash<1, 3>(Secret{}, c.bytes)), c.hash) << c.bytes;
}

// Every length of a last partial word, in a text shorter and longer than a word.
TEST(SipHash, OneThreeMatchesCPythonForEachLengthUpToThreeWords) {
  const std::string text = "nelvo_core keyed hash: abcdefg";
  const std::uint64_t hashes[] = {
      0x7ccc53e8f1e7dfc5ULL, 0x8216a600ee4a21adULL, 0xc8b5d10c8a1548f7ULL, 0xf5a21b34d76f5b10ULL,
      0xd72227a3cb0fb32aULL, 0xbb6a2bb044598df7ULL, 0xd87f28315a17b6fdULL, 0xdfc002e339561369ULL,
      0x4d4a7eb897a2e3ebULL, 0x47416933e013dbb1ULL, 0xd321874bf66a7dc3ULL, 0x89460426dfdae761ULL,
      0x7c38f158af6dbdd7ULL, 0x65cfc948679bb5c3ULL, 0x9a4c7e9918c405e0ULL, 0x26e72261b661263cULL,
      0x06e1e61c55cd0060ULL, 0x3b2e463ce4759342ULL, 0x18ce2783457b3296ULL, 0x62ccf930dc718a5eULL,
      0x0e887f9b6bb48008ULL, 0xa8c39b2174624325ULL, 0x125035a4986bcf91ULL, 0x145367b12b40900cULL,
  };
  for (std::size_t length = 1; length <= std::size(hashes); ++length) {
    // A copy of exactly `length` bytes, so that a read past the end shows under AddressSanitizer.
    const std::string prefix = text.substr(0, length);
    EXPECT_EQ((keyed_hash::sip_hash<1, 3>(Secret{}, prefix)), hashes[length - 1]) << length;
  }
}

TEST(KeyedHash, SeedSettingsGiveTheirOwnSecretsAndRefuseAnythingElse) {
  const auto one = keyed_hash::secret_from_seed("1");
  const auto two = keyed_hash::secret_from_seed("2");
  ASSERT_TRUE(one && two);
  EXPECT_NE((keyed_hash::sip_hash<1, 3>(*one, "name")), (keyed_hash::sip_hash<1, 3>(*two, "name")));
  EXPECT_EQ(keyed_hash::secret_from_seed("1")->first, one->first);
  // The long number is 2^64, one more than 64 bits hold: it must be refused, not wrapped round to
  // 0. A sign, a space or a trailing letter refuses the whole setting.
  for (std::string_view refused : {"", "-1", "1x", " 1", "18446744073709551616", "random"}) {
    EXPECT_FALSE(keyed_hash::secret_from_seed(refused)) << refused;
  }
}

TEST(KeyedHash, TheProcessHashIsSipHashOneThreeUnderTheProcessSecret) {
  const Secret& secret = keyed_hash::process_secret();
  EXPECT_EQ(&secret, &keyed_hash::process_secret());
  EXPECT_EQ(keyed_hash::hash_text("a name"), (keyed_hash::sip_hash<1, 3>(secret, "a name")));
  EXPECT_NE(keyed_hash::hash_words(1, 2), keyed_hash::hash_words(2, 1));
}

TEST(TextHash, FindsTextAndWideTextWithoutACopy) {
  // A string_view does not convert to std::string implicitly, so these lookups compile only while
  // both the hash and the equality are transparent.
  std::unordered_set<std::string, keyed_hash::TextHash, std::equal_to<>> names{"a", "b"};
  EXPECT_TRUE(names.contains(std::string_view("a")));
  EXPECT_FALSE(names.contains(std::string_view("c")));
  std::unordered_set<std::u32string, keyed_hash::TextHash, std::equal_to<>> wide{U"\u00e9t\u00e9"};
  EXPECT_TRUE(wide.contains(std::u32string_view(U"\u00e9t\u00e9")));
  // Wide text is hashed as its bytes, here 61 00 00 00 for one little-endian char32_t. The length
  // of 4 is spelled out because the view would otherwise stop at the first NUL.
  EXPECT_EQ(keyed_hash::TextHash{}(std::u32string_view(U"a")), keyed_hash::hash_text(std::string_view("a\0\0\0", 4)));
}

}  // namespace
