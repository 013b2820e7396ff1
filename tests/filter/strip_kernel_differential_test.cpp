// Every filter kernel and line-end translation this processor runs, against the plain ones:
// random and adversarial inputs, every run length and alignment, a 0x03 at every place around
// the 64-byte groups and the block ends, and no byte written outside the block or the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "filter/line_ends.h"
#include "filter/strip_block.h"
#include "strip/strip_file.h"
#include "filter/strip_kernels.h"
#include "strip/strip_test_support.h"

namespace {

// Bytes around the data that no kernel may touch.
constexpr std::size_t FENCE = 64;
constexpr unsigned char FENCE_BYTE = 0xA5;

// What one kernel call leaves: the kept bytes and the carried code character.
struct KERNEL_RESULT {
  std::string kept;
  int advance_delete;
  bool fence_intact;
  bool operator==(const KERNEL_RESULT&) const = default;
};

// Runs `kernel` on `input` placed `offset` bytes after a 64-byte aligned start, fenced on both
// sides.
KERNEL_RESULT RUN_KERNEL(STRIP_KERNEL_FUNCTION kernel, const std::string& input, int advance_delete,
                         std::size_t offset) {
  alignas(64) static unsigned char space[2 * FENCE + 64 + 4096];
  EXPECT_LE(input.size(), 4096u);
  std::memset(space, FENCE_BYTE, sizeof space);
  unsigned char* const block = space + FENCE + offset;
  std::memcpy(block, input.data(), input.size());
  const int kept = kernel(block, static_cast<int>(input.size()), advance_delete);
  bool fence_intact = true;
  for (unsigned char* at = space; at < block; ++at) fence_intact &= *at == FENCE_BYTE;
  for (unsigned char* at = block + input.size(); at < block + input.size() + FENCE; ++at) {
    fence_intact &= *at == FENCE_BYTE;
  }
  return {std::string(reinterpret_cast<char*>(block), static_cast<std::size_t>(kept)),
          advance_delete, fence_intact};
}

// Checks every kernel against the plain one on `input` with the carry `advance_delete`, at the
// given alignments.
void EXPECT_KERNELS_AGREE(const std::string& input, int advance_delete,
                          std::initializer_list<std::size_t> offsets = {0, 1}) {
  const KERNEL_RESULT expected = RUN_KERNEL(STRIP_BLOCK_SCALAR, input, advance_delete, 0);
  for (const STRIP_KERNEL& kernel : STRIP_KERNELS()) {
    for (std::size_t offset : offsets) {
      const KERNEL_RESULT got = RUN_KERNEL(kernel.function, input, advance_delete, offset);
      ASSERT_TRUE(got.fence_intact) << kernel.name << " wrote outside the block";
      ASSERT_EQ(got, expected) << kernel.name << ", " << input.size() << " bytes, carry "
                               << advance_delete << ", offset " << offset;
    }
  }
}

constexpr BYTE_MIX MIXES[] = {{0, 0, 0}, {1, 1, 1}, {8, 2, 1}, {3, 10, 1}, {2, 1, 10}, {15, 1, 0}};

TEST(StripKernels, AgreeOnRandomBlocksOfEveryLength) {
  std::mt19937 random(5);
  for (const BYTE_MIX& mix : MIXES) {
    for (std::size_t size = 0; size <= 600; ++size) {
      const std::string input = RANDOM_BYTES(random, size, mix);
      EXPECT_KERNELS_AGREE(input, 0);
      EXPECT_KERNELS_AGREE(input, 1);
    }
  }
}

TEST(StripKernels, AgreeOnEveryRunLengthAtEveryAlignment) {
  // Runs of kept bytes of one length between the things the filter drops, so every run length
  // meets every place in the 64-byte groups.
  const std::string drops[] = {"\x01",
                               "\x03Z",
                               "\r",
                               "\x03\x03",
                               "\x03\n",
                               "\x01\x03"
                               "5"};
  for (std::size_t run = 0; run <= 140; ++run) {
    std::string input;
    for (int item = 0; input.size() < 400; ++item) {
      for (std::size_t at = 0; at < run; ++at) input += static_cast<char>('a' + (item + at) % 26);
      input += drops[item % std::size(drops)];
    }
    for (std::size_t offset = 0; offset < 64; ++offset) {
      EXPECT_KERNELS_AGREE(input, static_cast<int>(offset % 2), {offset});
    }
  }
}

TEST(StripKernels, AgreeWithCodeLeadsAtEveryPlace) {
  // One, two or three 0x03 in a row starting at every place, so runs of them start, end and
  // cross every group boundary and the block's end.
  for (std::size_t size : {63u, 64u, 65u, 127u, 128u, 129u, 192u, 512u}) {
    for (std::size_t place = 0; place < size; ++place) {
      for (std::size_t leads = 1; leads <= 3; ++leads) {
        std::string input(size, 'x');
        for (std::size_t at = place; at < std::min(size, place + leads); ++at) input[at] = 0x03;
        EXPECT_KERNELS_AGREE(input, 0, {0});
        EXPECT_KERNELS_AGREE(input, 1, {0});
      }
    }
  }
}

TEST(StripKernels, AgreeOnInputsThatAreAllDropped) {
  for (std::size_t size : {0u, 1u, 2u, 3u, 63u, 64u, 65u, 128u, 129u, 511u, 512u}) {
    for (char byte : {'\x01', '\x03'}) {
      EXPECT_KERNELS_AGREE(std::string(size, byte), 0);
      EXPECT_KERNELS_AGREE(std::string(size, byte), 1);
    }
  }
}

TEST(StripKernels, AgreeAcrossBlocksCutAnywhere) {
  // A long input cut into blocks of random lengths, with every 0x03 that ends a block carried
  // into the next: the chain of calls must match the plain kernel's call by call.
  std::mt19937 random(512);
  std::uniform_int_distribution<int> block_length(1, 600);
  for (const BYTE_MIX& mix : MIXES) {
    std::string input = RANDOM_BYTES(random, 20000, mix);
    // Make a 0x03 end many blocks of 512 too, the loop's own block size.
    for (std::size_t end = STRIP_BLOCK_SIZE - 1; end < input.size(); end += STRIP_BLOCK_SIZE) {
      input[end] = 0x03;
    }
    for (const STRIP_KERNEL& kernel : STRIP_KERNELS()) {
      for (const bool random_cuts : {false, true}) {
        int expected_carry = 0;
        int carry = 0;
        for (std::size_t at = 0; at < input.size();) {
          const std::size_t wanted = random_cuts ? block_length(random) : STRIP_BLOCK_SIZE;
          const std::string block = input.substr(at, wanted);
          const KERNEL_RESULT expected = RUN_KERNEL(STRIP_BLOCK_SCALAR, block, expected_carry, 0);
          const KERNEL_RESULT got = RUN_KERNEL(kernel.function, block, carry, 3);
          ASSERT_EQ(got, expected) << kernel.name << " at byte " << at << " of " << input.size();
          expected_carry = expected.advance_delete;
          carry = got.advance_delete;
          at += block.size();
        }
      }
    }
  }
}

// Runs a line-end translation on `input` placed `in_offset` bytes into an aligned buffer, into
// a room of exactly 2 * size bytes at `out_offset`, fenced on both sides; checks nothing outside
// the room changed.
std::string RUN_LINE_ENDS(STORE_CR_LF_FUNCTION version, const std::string& input,
                          std::size_t in_offset, std::size_t out_offset) {
  alignas(64) static unsigned char in_space[64 + 4096];
  alignas(64) static unsigned char out_space[2 * FENCE + 64 + 8192];
  std::memcpy(in_space + in_offset, input.data(), input.size());
  std::memset(out_space, FENCE_BYTE, sizeof out_space);
  unsigned char* const out = out_space + FENCE + out_offset;
  const unsigned char* const end = version(out, in_space + in_offset, input.size());
  for (unsigned char* at = out_space; at < out; ++at) {
    EXPECT_EQ(*at, FENCE_BYTE) << "written before the room";
  }
  for (unsigned char* at = out + 2 * input.size(); at < out + 2 * input.size() + FENCE; ++at) {
    EXPECT_EQ(*at, FENCE_BYTE) << "written past the room";
  }
  return std::string(reinterpret_cast<const char*>(out), static_cast<std::size_t>(end - out));
}

TEST(StripLineEnds, AgreeOnRandomPiecesOfEveryLength) {
  // LF from never through one in 70 (text lines) to every byte.
  std::mt19937 random(70);
  for (int one_in : {0, 70, 16, 3, 1}) {
    std::uniform_int_distribution<int> pick(1, std::max(one_in, 1));
    for (std::size_t size = 0; size <= 300; ++size) {
      std::string input(size, '\0');
      for (char& byte : input) {
        byte = one_in != 0 && pick(random) == 1 ? '\n' : static_cast<char>(random() & 0xFF);
        if (one_in == 0 && byte == '\n') byte = 'n';
      }
      const std::string expected = WITH_CR_LF(input);
      for (const LINE_END_VERSION& version : LINE_END_VERSIONS()) {
        ASSERT_EQ(RUN_LINE_ENDS(version.function, input, size % 32, (size / 32) % 32), expected)
            << version.name << ", " << size << " bytes, LF one in " << one_in;
      }
    }
  }
}

TEST(StripLineEnds, AgreeWithLineFeedsAtEveryPlace) {
  // One LF, or two close together, at every place of pieces around the vector widths, the last
  // partial vector included.
  for (std::size_t size : {15u, 16u, 17u, 31u, 32u, 33u, 47u, 64u, 100u}) {
    for (std::size_t place = 0; place < size; ++place) {
      for (std::size_t gap : {0u, 1u, 2u, 15u, 16u, 31u}) {
        std::string input(size, 'x');
        input[place] = '\n';
        if (gap > 0 && place + gap < size) input[place + gap] = '\n';
        for (const LINE_END_VERSION& version : LINE_END_VERSIONS()) {
          ASSERT_EQ(RUN_LINE_ENDS(version.function, input, 0, 0), WITH_CR_LF(input))
              << version.name << ", " << size << " bytes, LF at " << place << " and +" << gap;
        }
      }
    }
  }
}

}  // namespace
