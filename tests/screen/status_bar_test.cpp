// The progress bar against the console model: the fill sequences the block loop makes, the frame
// and the flags.
#include "screen/status_bar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_testing.h"
#include "strip/strip_test_support.h"
#include "support/screen_rows.h"

namespace {

constexpr int DASH = 0xC4, HALF = 0xAB, BLOCK = 0xDB, BAR = 0xB3;
constexpr int YELLOW = 0x0E, CYAN = 0x03, BLUE = 0x01;

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override { CONSOLE_RESET_FOR_TESTS(80, 25); }
};

// The bar as the block loop drives it: STRIP_FILE over real files, watched through its block hook.
class StatusBarInTheLoop : public StripFixture {};

TEST_F(StatusBarInTheLoop, EachBlockCallFollowsTheSingleShareReadBeforeIt) {
  // What each block call left filled, then what the closing call leaves.
  const struct {
    std::size_t total;
    std::vector<int> filled;
  } rows[] = {
      {1500, {0, 13, 27, 40}},
      {1, {0, 40}},
      {511, {0, 40}},
      {512, {0, 40}},
      {513, {0, 39, 40}},
      // The fraction is rounded to single precision first, so 7/40 gives 6 cells and not 7.
      {20480, {0,  1,  2,  3,  4,  5,  6,  6,  8,  8,  10, 11, 12, 12, 13, 15, 16, 17, 17, 18, 20,
               20, 22, 22, 24, 25, 25, 27, 27, 29, 30, 30, 32, 32, 34, 35, 35, 37, 37, 39, 40}},
  };
  for (const auto& row : rows) {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    block_calls.clear();
    strip(std::string(row.total, 'x'));
    std::vector<int> filled;
    for (const BLOCK_CALL& call : block_calls) filled.push_back(call.status_bar_length);
    filled.push_back(MODEL_FILLED_CELLS(11));
    EXPECT_EQ(filled, row.filled) << "total " << row.total;
    EXPECT_EQ(MODEL_CELLS(11, 10, 49), std::string(40, static_cast<char>(BLOCK)))
        << "total " << row.total;
  }
}

TEST_F(StatusBarInTheLoop, BlockCallsPutTheCursorBackAfterSomethingElseMovedIt) {
  // Something drawing between two blocks (here, the hook) leaves the cursor elsewhere: the next
  // block call, though it brings no cell (ten blocks to a cell here), puts it back at the end of
  // the filled cells.
  static std::vector<int> misplaced_blocks;
  misplaced_blocks.clear();
  STRIP_BLOCK_HOOK = [](std::int64_t count, std::int64_t, int status_bar_length) {
    if (CONSOLE_CURSOR_X() != 10 + status_bar_length || CONSOLE_CURSOR_Y() != 11) {
      misplaced_blocks.push_back(static_cast<int>(count / STRIP_BLOCK_SIZE));
    }
    GOTOXY(1, 1);
  };
  strip(std::string(40 * 10 * STRIP_BLOCK_SIZE, 'x'));
  EXPECT_EQ(misplaced_blocks, std::vector<int>{});
  EXPECT_EQ(MODEL_CELLS(11, 10, 49), std::string(40, static_cast<char>(BLOCK)));
}

TEST_F(StatusBar, IdleUntilStopsAtOrJustBeforeTheCountThatBringsTheNextCell) {
  const auto cells = [](std::int64_t count, std::int64_t total) {
    return static_cast<int>(40.0 * static_cast<double>(PROGRESS_FRACTION(count, total)));
  };
  constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
  // Small files, the rounding cases of the loop's fill sequence, a share on a float's halfway
  // point, the corpus, and lengths past 32 and 53 bits.
  for (const std::int64_t total :
       {std::int64_t{1}, std::int64_t{513}, std::int64_t{20480}, std::int64_t{553648127},
        std::int64_t{268435456}, std::int64_t{5} << 30, (std::int64_t{1} << 62) + 3}) {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    int filled = STATUS_BAR(40, 0.0f, 10, 10, 1, 0, 1, 1);
    while (filled < 40) {
      const std::int64_t idle_until = STATUS_BAR_IDLE_UNTIL(40, 10, 10, filled, 1, total);
      // The first count that brings a cell, by bisection: the cells never fall as counts grow.
      std::int64_t low = 0, high = total;
      while (low < high) {
        const std::int64_t middle = low + (high - low) / 2;
        if (cells(middle, total) > filled) {
          high = middle;
        } else {
          low = middle + 1;
        }
      }
      ASSERT_LE(idle_until, low) << total << " bytes, " << filled << " cells";
      EXPECT_LE(low - idle_until, total / (1 << 19) + 2) << total << " bytes, " << filled;
      const int before = filled;
      filled = STATUS_BAR(40, PROGRESS_FRACTION(low, total), 10, 10, 0, filled, 1, 1);
      ASSERT_GT(filled, before);
    }
    EXPECT_EQ(STATUS_BAR_IDLE_UNTIL(40, 10, 10, filled, 1, total), never);
  }
  // No share before the end of an input of unknown length; an odd length is lowered as the bar
  // lowers it; a cursor moved away needs a call.
  CONSOLE_RESET_FOR_TESTS(80, 25);
  const int filled = STATUS_BAR(40, 0.5f, 10, 10, 1, 0, 1, 1);
  EXPECT_EQ(STATUS_BAR_IDLE_UNTIL(40, 10, 10, filled, 1, -1), never);
  EXPECT_EQ(STATUS_BAR_IDLE_UNTIL(41, 10, 10, filled, 1, 40000),
            STATUS_BAR_IDLE_UNTIL(40, 10, 10, filled, 1, 40000));
  GOTOXY(1, 1);
  EXPECT_EQ(STATUS_BAR_IDLE_UNTIL(40, 10, 10, filled, 1, 1000), 0);
}

TEST_F(StatusBar, FirstBlockCallDrawsTheFrameInItsAttributes) {
  EXPECT_EQ(STATUS_BAR(40, 0.0f, 10, 10, 1, 0, 1, 1), 0);
  const std::string dashes(18, static_cast<char>(DASH));
  const std::string scale = "0" + dashes + static_cast<char>(HALF) + dashes + "100";
  for (int row : {10, 12}) {
    EXPECT_EQ(MODEL_CELLS(row, 10, 50), scale) << "row " << row;
    EXPECT_EQ(MODEL_CELLS(row, 1, 9), std::string(9, ' '));
    for (int column = 10; column <= 50; ++column) {
      const bool mark = column == 10 || column == 29 || column >= 48;
      EXPECT_EQ(CONSOLE_CELL(column, row).attr, mark ? YELLOW : CYAN) << row << "," << column;
    }
  }
  std::string track(40, static_cast<char>(DASH));
  track[0] = static_cast<char>(0xC3);
  track[19] = static_cast<char>(0xC5);
  track[39] = static_cast<char>(0xB4);
  EXPECT_EQ(MODEL_CELLS(11, 10, 49), track);
  for (int column = 10; column <= 49; ++column) EXPECT_EQ(CONSOLE_CELL(column, 11).attr, CYAN);
  EXPECT_EQ(CONSOLE_CELL(50, 11).ch, ' ');
  EXPECT_EQ(CONSOLE_ATTRIBUTE(), BLUE);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 10);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 11);
}

TEST_F(StatusBar, FilledCellsAreBlueAndTheCursorEndsPastThem) {
  STATUS_BAR(40, 0.0f, 10, 10, 1, 0, 1, 1);
  EXPECT_EQ(STATUS_BAR(40, 512.0f / 1500.0f, 10, 10, 0, 0, 1, 1), 13);
  for (int column = 10; column <= 22; ++column) {
    EXPECT_EQ(CONSOLE_CELL(column, 11).ch, BLOCK);
    EXPECT_EQ(CONSOLE_CELL(column, 11).attr, BLUE);
  }
  EXPECT_EQ(CONSOLE_CELL(23, 11).ch, DASH);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 23);
}

TEST_F(StatusBar, ClosingCallWithNothingReadDrawsFrameAndFullBar) {
  EXPECT_EQ(STATUS_BAR(40, 1.0f, 10, 10, 1, 0, 1, 1), 40);
  EXPECT_EQ(CONSOLE_CELL(10, 10).ch, '0');
  EXPECT_EQ(MODEL_CELLS(11, 10, 49), std::string(40, static_cast<char>(BLOCK)));
  EXPECT_EQ(CONSOLE_CURSOR_X(), 50);
}

TEST_F(StatusBar, NothingDueDrawsNothingButStillMovesTheCursor) {
  GOTOXY(1, 1);
  EXPECT_EQ(STATUS_BAR(40, 0.25f, 10, 10, 0, 20, 1, 1), 20);
  EXPECT_EQ(MODEL_FILLED_CELLS(11), 0);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 30);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 11);
  EXPECT_EQ(STATUS_BAR(40, -0.5f, 10, 10, 0, 0, 1, 1), 0);
  EXPECT_EQ(MODEL_FILLED_CELLS(11), 0);
}

TEST_F(StatusBar, WithoutRedrawOnlyTheNewCellsAreDrawn) {
  EXPECT_EQ(STATUS_BAR(40, 0.5f, 10, 10, 0, 5, 1, 1), 20);
  EXPECT_EQ(MODEL_CELLS(10, 1, 80), std::string(80, ' '));
  EXPECT_EQ(MODEL_CELLS(12, 1, 80), std::string(80, ' '));
  EXPECT_EQ(MODEL_CELLS(11, 10, 14), std::string(5, ' '));
  EXPECT_EQ(MODEL_CELLS(11, 15, 29), std::string(15, static_cast<char>(BLOCK)));
}

TEST_F(StatusBar, RedrawRepaintsTheTrackOverEarlierCells) {
  STATUS_BAR(40, 0.5f, 10, 10, 1, 0, 1, 1);
  EXPECT_EQ(STATUS_BAR(40, 0.75f, 10, 10, 1, 20, 1, 1), 30);
  EXPECT_EQ(CONSOLE_CELL(10, 11).ch, 0xC3);
  EXPECT_EQ(CONSOLE_CELL(29, 11).ch, 0xC5);
  EXPECT_EQ(MODEL_CELLS(11, 30, 39), std::string(10, static_cast<char>(BLOCK)));
}

TEST_F(StatusBar, BorderZeroPutsTheTrackOnRowYWithoutScales) {
  EXPECT_EQ(STATUS_BAR(40, 0.25f, 10, 10, 1, 0, 0, 1), 10);
  EXPECT_EQ(MODEL_CELLS(10, 10, 19), std::string(10, static_cast<char>(BLOCK)));
  EXPECT_EQ(CONSOLE_CELL(20, 10).ch, DASH);
  EXPECT_EQ(CONSOLE_CELL(20, 10).attr, CYAN);
  EXPECT_EQ(MODEL_CELLS(11, 1, 80), std::string(80, ' '));
  EXPECT_EQ(MODEL_CELLS(12, 1, 80), std::string(80, ' '));
}

TEST_F(StatusBar, OddLengthIsLoweredByOneEverywhere) {
  EXPECT_EQ(STATUS_BAR(41, 1.0f, 10, 10, 1, 0, 1, 1), 40);
  EXPECT_EQ(MODEL_CELLS(10, 48, 51), "100 ");
  EXPECT_EQ(STATUS_BAR(41, 0.5f, 10, 20, 1, 0, 1, 1), 20);
}

TEST_F(StatusBar, ShortLengthHasNoDashes) {
  STATUS_BAR(4, 0.0f, 10, 10, 1, 0, 1, 1);
  EXPECT_EQ(MODEL_CELLS(10, 10, 15), std::string("0") + static_cast<char>(HALF) + "100 ");
  EXPECT_EQ(MODEL_CELLS(12, 10, 14), std::string("0") + static_cast<char>(HALF) + "100");
}

TEST_F(StatusBar, FillZeroDrawsABlankTrackWithBarMarkers) {
  STATUS_BAR(40, 0.0f, 10, 10, 1, 0, 1, 0);
  std::string track(40, ' ');
  track[0] = track[19] = track[39] = static_cast<char>(BAR);
  EXPECT_EQ(MODEL_CELLS(11, 10, 49), track);
  EXPECT_EQ(STATUS_BAR(40, 0.1f, 10, 10, 0, 0, 1, 0), 4);
  EXPECT_EQ(MODEL_CELLS(11, 10, 13), std::string(4, static_cast<char>(BLOCK)));
}

TEST(ProgressFraction, RoundsOnceToSinglePrecision) {
  EXPECT_EQ(PROGRESS_FRACTION(7, 40), 0.175f);
  EXPECT_LT(static_cast<double>(PROGRESS_FRACTION(7, 40)), 0.175);
  // Lengths past 32 bits give sound shares.
  const off_t five_gib = off_t{5} << 30;
  EXPECT_EQ(PROGRESS_FRACTION(five_gib / 2, five_gib), 0.5f);
  EXPECT_EQ(PROGRESS_FRACTION((off_t{1} << 32) - 512, off_t{1} << 32), 1.0f - 0x1p-23f);
  // Shares whose double is exactly halfway between two floats, one just above the half-way
  // point and one exactly on it: rounding the double again would give 0.5 for both.
  EXPECT_EQ(PROGRESS_FRACTION(276824080, 553648127), 0.5f + 0x1p-24f);
  EXPECT_EQ(PROGRESS_FRACTION(276824081, 553648129), 0.5f);
  // An input that grew while it was read never takes the bar past its track.
  EXPECT_EQ(PROGRESS_FRACTION(1024, 1024), 1.0f);
  EXPECT_EQ(PROGRESS_FRACTION(4096, 1024), 1.0f);
  EXPECT_EQ(PROGRESS_FRACTION(five_gib * 2, five_gib), 1.0f);
}

TEST(ProgressFraction, AgreesWithTheQuotientRoundedOnce) {
  // Block counts of files from a few bytes to far past 2^53, against the long double quotient.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int round = 0; round < 200000; ++round) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const int bits = 1 + static_cast<int>(state % 62);
    const std::int64_t total = static_cast<std::int64_t>((state >> 2) >> (62 - bits)) + 1;
    const std::int64_t count = static_cast<std::int64_t>((state * 0xD1B54A32D192ED03ull >> 2) %
                                                         static_cast<std::uint64_t>(total));
    ASSERT_EQ(PROGRESS_FRACTION(count, total),
              static_cast<float>(static_cast<long double>(count) / static_cast<long double>(total)))
        << count << " / " << total;
  }
}

}  // namespace
