// The block loop against the whole-file rule on random inputs whose sizes sit around the block
// size and the read chunk, with byte mixes that crowd colour codes, low bytes and line ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "filter/strip_block.h"
#include "strip/input_file.h"
#include "strip/output_file.h"
#include "strip_test_support.h"
#include "support/same_bytes.h"

namespace {

// Byte mixes that crowd colour codes, low bytes or line ends.
const struct {
  const char* name;
  BYTE_MIX mix;
} MIXES[] = {
    {"any byte", {0, 0, 0}},
    {"dense in 0x03", {8, 2, 1}},
    {"dense in low bytes", {3, 10, 1}},
    {"dense in LF", {2, 1, 10}},
};

// Sizes a few bytes either side of block, chunk and output-buffer boundaries.
std::vector<std::size_t> BOUNDARY_SIZES() {
  const std::size_t bases[] = {0,
                               STRIP_BLOCK_SIZE,
                               2 * STRIP_BLOCK_SIZE,
                               OUTPUT_BUFFER_SIZE / 2,
                               INPUT_CHUNK_SIZE,
                               2 * INPUT_CHUNK_SIZE + STRIP_BLOCK_SIZE};
  std::vector<std::size_t> sizes;
  for (std::size_t base : bases) {
    for (int delta = -2; delta <= 2; ++delta) {
      if (static_cast<long>(base) + delta > 0) sizes.push_back(base + delta);
    }
  }
  return sizes;
}

class StripDifferential : public StripFixture {};

TEST_F(StripDifferential, WholeFilesMatchTheRule) {
  std::mt19937 random(20240512);
  for (const auto& named : MIXES) {
    for (std::size_t size : BOUNDARY_SIZES()) {
      const std::string input = RANDOM_BYTES(random, size, named.mix);
      ASSERT_TRUE(SAME_BYTES(strip(input), STRIP_MODEL(input)))
          << named.name << ", " << size << " bytes";
    }
  }
}

TEST_F(StripDifferential, InputsThatFillTheOutputRingManyTimesMatchTheRule) {
  // Eight megabytes and more: the ring's buffers are each filled and handed on a dozen times or
  // more, and the LF-dense mixes make pieces whose bytes take two places each, so that a
  // buffer's room is tested at every place near its end.
  std::mt19937 random(20261224);
  const BYTE_MIX mixes[] = {{2, 1, 10}, {0, 0, 8}};
  for (const BYTE_MIX& mix : mixes) {
    // A random megabyte and a bit, over and over: each copy meets the buffers' ends elsewhere.
    const std::string piece = RANDOM_BYTES(random, (std::size_t{1} << 20) + 4099, mix);
    std::string input;
    for (int copy = 0; copy < 8; ++copy) input += piece;
    const std::string output = strip(input);
    const std::string model = STRIP_MODEL(input);
    ASSERT_TRUE(output == model) << "LF share " << mix.lf << "/16: " << output.size() << " bytes, "
                                 << model.size() << " expected";
  }
}

TEST(StripKernelDifferential, BlocksOfAnyLengthMatchTheRule) {
  // Block lengths from 1 to 512 put every kind of byte at every place of a block, the last one
  // above all.
  std::mt19937 random(1500);
  std::uniform_int_distribution<int> block_length(1, STRIP_BLOCK_SIZE);
  for (const auto& named : MIXES) {
    for (int round = 0; round < 50; ++round) {
      const std::string input = RANDOM_BYTES(random, 4 * STRIP_BLOCK_SIZE, named.mix);
      std::string block = input;
      auto* bytes = reinterpret_cast<unsigned char*>(block.data());
      std::string kept;
      int advance_delete = 0;
      for (std::size_t at = 0; at < input.size();) {
        const int length = std::min(block_length(random), static_cast<int>(input.size() - at));
        const int left = STRIP_BLOCK(bytes + at, length, advance_delete);
        kept.append(block, at, left);
        at += length;
      }
      ASSERT_TRUE(SAME_BYTES(WITH_CR_LF(kept), STRIP_MODEL(input)))
          << named.name << ", round " << round;
    }
  }
}

}  // namespace
