// Shared pieces of the stripper tests: random inputs, and a fixture with a fresh screen, a
// temporary directory and a record of the block loop's calls.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "strip/strip_file.h"
#include "support/byte_rule.h"
#include "support/screen_rows.h"
#include "support/temp_dir.h"

// Blinking red on black: what ^C6 selects for failure messages.
inline constexpr int FAILURE_ATTRIBUTE = 0x84;

// A mix of random bytes: the share in 1/16 of 0x03, of other bytes below 0x10, and of LF; the
// rest are any byte.
struct BYTE_MIX {
  int codes;
  int low;
  int lf;
};

// `size` random bytes drawn from `random` in the proportions of `mix`.
std::string RANDOM_BYTES(std::mt19937& random, std::size_t size, const BYTE_MIX& mix);

// One block-progress call as the block loop made it.
struct BLOCK_CALL {
  std::int64_t count;
  std::int64_t total_size;
  int status_bar_length;
  bool operator==(const BLOCK_CALL&) const = default;
};

// Every test starts with an 80x25 screen, no failures, and a hook that records the block calls
// with the cells the progress bar had filled after each.
class StripFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `input` to a file, strips it into another and returns the output's bytes.
  std::string strip(const std::string& input);

  TEMP_DIR dir;
  static std::vector<BLOCK_CALL> block_calls;
};
