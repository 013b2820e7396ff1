// The screen log: laid out again at another size, it gives the window a run started at that size
// draws, also once a count drawn over itself has filled it; what it cannot hold whole, it drops.
#include "console/screen_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "console/screen_model.h"

namespace {

// One console operation, done on the model and written to the log.
struct BOTH {
  SCREEN_MODEL& screen;
  SCREEN_LOG& log;
  void clear() {
    SCREEN_LOG_CLEAR(log, screen.attribute);
    SCREEN_CLEAR(screen);
  }
  void clear_rows(int first, int last) {
    SCREEN_LOG_CLEAR_ROWS(log, first, last);
    SCREEN_CLEAR_ROWS(screen, first, last);
  }
  void go(int column, int row) {
    SCREEN_LOG_GOTO(log, column, row);
    SCREEN_GOTO(screen, column, row);
  }
  void attribute(std::uint8_t value) {
    SCREEN_LOG_ATTRIBUTE(log, value);
    screen.attribute = value;
  }
  void text(const std::string& bytes) {
    for (const char byte : bytes) {
      SCREEN_LOG_BYTE(log, static_cast<std::uint8_t>(byte));
      SCREEN_PUT_BYTE(screen, static_cast<std::uint8_t>(byte));
    }
  }
  void glyph(std::uint8_t byte) {
    SCREEN_LOG_GLYPH(log, byte);
    SCREEN_DRAW_GLYPH(screen, byte);
  }
};

// A run's screen: the banner (wider than a narrow window), file lines, a bar whose track is drawn
// over, a count drawn `counts` times over itself beside each bar move, then the next file's rows
// cleared and the closing lines low enough to scroll a short window.
void A_RUN(BOTH& out, int counts) {
  out.attribute(0x07);
  out.clear();
  out.text("\r\n");
  out.attribute(0x0B);
  out.text("The VORN Project Presents The VORN File Stripper. Version 1.00\xE1.\r\n");
  out.text("Written by\tthe contributors\r\n\r\nStriping File: IN.TXT\r\n\r\n");
  out.go(10, 10);
  for (int i = 0; i < 42; ++i) out.glyph(0xC4);
  out.go(10, 11);
  out.attribute(0x03);
  for (int i = 0; i < 40; ++i) out.glyph(0xC4);
  out.go(10, 11);
  out.glyph(0xC3);
  for (int count = 0; count < counts; ++count) {
    out.go(10, 9);
    out.attribute(0x0B);
    out.text("Bytes Read");
    out.attribute(0x0F);
    out.text(": " + std::to_string(count * 4096));
    out.attribute(0x01);
    out.go(10 + count % 40, 11);
    if (count % 500 == 0) out.glyph(0xDB);
  }
  out.clear_rows(4, 25);
  out.go(1, 14);
  out.attribute(0x0D);
  out.text("Done Stripping.\r\nTotal Time was: 0.00 Seconds\r\n\r\nRun Complete\r\n$ ");
}

void EXPECT_SAME_SCREENS(const SCREEN_MODEL& laid_out, const SCREEN_MODEL& started,
                         const std::string& label) {
  ASSERT_EQ(laid_out.columns, started.columns) << label;
  ASSERT_EQ(laid_out.rows, started.rows) << label;
  for (int row = 1; row <= started.rows; ++row) {
    for (int column = 1; column <= started.columns; ++column) {
      const CELL a = SCREEN_CELL(laid_out, column, row);
      const CELL b = SCREEN_CELL(started, column, row);
      ASSERT_TRUE(a.ch == b.ch && a.attr == b.attr)
          << label << ": cell (" << column << "," << row << ")";
    }
  }
  EXPECT_EQ(laid_out.cursor_x, started.cursor_x) << label;
  EXPECT_EQ(laid_out.cursor_y, started.cursor_y) << label;
  EXPECT_EQ(laid_out.attribute, started.attribute) << label;
}

TEST(ScreenLog, LaidOutAgainAtAnotherSizeItIsTheScreenOfARunStartedAtThatSize) {
  struct SIZE {
    int columns;
    int rows;
  };
  const SIZE sizes[] = {{60, 25}, {80, 15}, {100, 30}, {80, 25}};
  // A few counts, and enough of them to fill the log many times over.
  for (const int counts : {3, 3 * SCREEN_LOG_CAPACITY}) {
    static SCREEN_LOG log;
    SCREEN_MODEL drawn;
    SCREEN_RESET(drawn, 80, 25, 1, 25, nullptr);
    BOTH at_start{drawn, log};
    A_RUN(at_start, counts);
    for (const SIZE& size : sizes) {
      const std::string label = std::to_string(counts) + " counts, " +
                                std::to_string(size.columns) + "x" + std::to_string(size.rows);
      SCREEN_MODEL started;
      SCREEN_RESET(started, size.columns, size.rows, 1, size.rows, nullptr);
      static SCREEN_LOG unused;
      BOTH there{started, unused};
      A_RUN(there, counts);
      SCREEN_MODEL laid_out;
      ASSERT_TRUE(SCREEN_LOG_REPLAY(log, laid_out, size.columns, size.rows)) << label;
      EXPECT_SAME_SCREENS(laid_out, started, label);
    }
  }
}

TEST(ScreenLog, WhatItCannotHoldWholeIsNotLaidOutAgain) {
  static SCREEN_LOG log;
  SCREEN_MODEL screen;
  SCREEN_RESET(screen, 80, 25, 1, 25, nullptr);
  BOTH out{screen, log};
  // Before the first clear nothing is known of the rows above.
  out.text("abc");
  EXPECT_FALSE(SCREEN_LOG_REPLAY(log, screen, 60, 25)) << "before a clear";
  // Lines that nothing draws over, more than the log holds.
  out.clear();
  for (int line = 0; line < SCREEN_LOG_CAPACITY; ++line) out.text("x\n");
  EXPECT_FALSE(SCREEN_LOG_REPLAY(log, screen, 60, 25)) << "past its capacity";
  EXPECT_EQ(screen.columns, 80) << "left as it was";
  // A clear starts it anew.
  out.clear();
  out.text("y");
  EXPECT_TRUE(SCREEN_LOG_REPLAY(log, screen, 60, 25));
  EXPECT_EQ(SCREEN_CELL(screen, 1, 1).ch, 'y');
}

}  // namespace
