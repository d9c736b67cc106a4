#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "keyed_hash/keyed_hash.h"

namespace {

std::string secret_in_hex(const keyed_hash::Secret& secret) {
  char text[33];
  std::snprintf(text, sizeof text, "%016" PRIx64 "%016" PRIx64, secret.first, secret.second);
  return text;
}

[[noreturn]] void report_the_process_secret() {
  std::fputs(secret_in_hex(keyed_hash::process_secret()).c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(0);
}

// Takes whatever a death test's child wrote to stderr, for the test to compare afterwards.
struct KeepsChildOutput {
  using is_gtest_matcher = void;
  std::string* kept;
  bool MatchAndExplain(const std::string& output, std::ostream*) const {
    *kept = output;
    return true;
  }
  void DescribeTo(std::ostream* out) const { *out << "any output"; }
  void DescribeNegationTo(std::ostream* out) const { *out << "no output"; }
};

// The secret of a process of its own, this executable run again ("threadsafe" death tests exec
// it), which chooses its secret as it loads, as the module does when imported; a forked child
// would keep ours. Nothing in this process reads the variable after loading. A null setting
// leaves it unset.
std::string secret_of_a_new_process(const char* seed_setting) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  if (seed_setting != nullptr) {
    setenv("NELVO_HASH_SEED", seed_setting, 1);
  } else {
    unsetenv("NELVO_HASH_SEED");
  }
  std::string reported;
  EXPECT_EXIT(report_the_process_secret(), testing::ExitedWithCode(0), KeepsChildOutput{&reported});
  return reported;
}

// A secret that repeats between processes lets names computed offline against it flood a table.
TEST(ProcessSecretDeathTest, TwoProcessesWithoutADecimalSeedSettingChooseDifferentSecrets) {
  for (const char* setting : {static_cast<const char*>(nullptr), "", "random"}) {
    const std::string first = secret_of_a_new_process(setting);
    const std::string second = secret_of_a_new_process(setting);
    EXPECT_NE(first, second) << (setting != nullptr ? setting : "(unset)");
  }
}

TEST(ProcessSecretDeathTest, AProcessWithASeedSettingTakesTheSecretItStandsFor) {
  EXPECT_EQ(secret_of_a_new_process("1"), secret_in_hex(*keyed_hash::secret_from_seed("1")));
}

}  // namespace
