// The 512-byte blocks of the loop: a colour code split between two blocks, and the block calls
// that the progress bar will hang on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strip_test_support.h"

namespace {

class StripBlocks : public StripFixture {};

TEST_F(StripBlocks, CodeSplitAcrossBlocksIsRemovedWhole) {
  // The 0x03 is byte 512, its code character byte 513.
  const std::string text(511, 'a');
  EXPECT_EQ(strip(text + "\x03"
                         "Zrest"),
            text + "rest");
  // A code character that is itself 0x03 or an LF is taken just the same.
  EXPECT_EQ(strip(text + "\x03\x03"
                         "b"),
            text + "b");
  EXPECT_EQ(strip(text + "\x03\nb"), text + "b");
}

TEST_F(StripBlocks, FinalCodeLeadOfAWholeBlockGoesAlone) {
  const std::string text(511, 'a');
  EXPECT_EQ(strip(text + "\x03"), text);
  // Two blocks each ending in 0x03: the first takes the next block's first byte, the last goes
  // alone.
  EXPECT_EQ(strip(text + "\x03" + text + "\x03"), text + text.substr(1));
}

TEST_F(StripBlocks, EachBlockIsAnnouncedWithTheBytesReadBeforeIt) {
  struct SIZE_CASE {
    std::size_t size;
    std::vector<BLOCK_CALL> calls;
  };
  const SIZE_CASE cases[] = {
      {1, {{0, 1, 0}}},
      {512, {{0, 512, 0}}},
      {513, {{0, 513, 0}, {512, 513, 39}}},
      {1500, {{0, 1500, 0}, {512, 1500, 13}, {1024, 1500, 27}}},
  };
  for (const SIZE_CASE& c : cases) {
    block_calls.clear();
    strip(std::string(c.size, 'x'));
    EXPECT_EQ(block_calls, c.calls) << c.size << " bytes";
  }
}

}  // namespace
