// What a real terminal shows: the renderer's output goes through a pseudo-terminal into libvterm,
// and the emulated screen must match the console's model cell by cell.
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>

#include "console/console.h"
#include "console/console_test_support.h"
#include "console/console_testing.h"

namespace {

using console_test::EXPECT_SCREEN_SHOWS_MODEL;
using console_test::PTY_SCREEN;
using console_test::SCOPED_ENV;

class ConsoleTerminal : public ::testing::Test {
 protected:
  void TearDown() override { CONSOLE_RESET_FOR_TESTS(80, 25); }
  void SHOW(PTY_SCREEN& screen) {
    CONSOLE_FLUSH();
    screen.drain();
  }

  SCOPED_ENV colour{"NO_COLOR", nullptr};
};

// Wraps, scrolls, LF, BS, CR, bell, ignored moves, colours with blink and the code page's
// glyphs, ending with a wrap in the last cell of the last row.
void MIXED_WORKLOAD() {
  TEXTATTR(0x1E);
  CLRSCR();
  GOTOXY(3, 2);
  TEXTATTR(0x0B);
  CPRINTF("Hello\r\nworld");
  TEXTATTR(0x84);
  CPRINTF("\b\bXY");
  GOTOXY(25, 4);
  TEXTATTR(0x0E);
  CPRINTF("0123456789");
  CPRINTF("\n\n\n");
  // Back onto the last column just written, where the terminal still holds a deferred wrap.
  GOTOXY(30, 2);
  CPRINTF("a");
  GOTOXY(30, 2);
  CPRINTF("b");
  TEXTATTR(0x70);
  CPRINTF("\x01\x7f\xb3\xc4\xdb\xab\xe1\t\v\f");
  CONSOLE_PUT_BYTE(0);
  TEXTATTR(0x2F);
  CPRINTF("\rCR\a");
  GOTOXY(0, 3);
  GOTOXY(31, 3);
  CPRINTF("z");
  TEXTATTR(0x4F);
  GOTOXY(26, 8);
  CPRINTF("ABCDE");
}

TEST_F(ConsoleTerminal, ShowsWhatTheModelHoldsAfterAMixedWorkload) {
  PTY_SCREEN screen(30, 8);
  CONSOLE_START_ON_FD(screen.slave, 30, 8);
  MIXED_WORKLOAD();
  SHOW(screen);
  EXPECT_SCREEN_SHOWS_MODEL(screen);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 1) << "the last cell wrapped";
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 8);
  CPRINTF("after");
  SHOW(screen);
  EXPECT_SCREEN_SHOWS_MODEL(screen);
  EXPECT_EQ(screen.shown.row_text(8), "after");
}

TEST_F(ConsoleTerminal, NoColorKeepsGlyphsAndPositions) {
  SCOPED_ENV plain("NO_COLOR", "1");
  PTY_SCREEN screen(30, 8);
  CONSOLE_START_ON_FD(screen.slave, 30, 8);
  MIXED_WORKLOAD();
  SHOW(screen);
  EXPECT_SCREEN_SHOWS_MODEL(screen, false);
}

// A position that is often on or just past an edge of the window, where the faults hide.
int EDGY(std::mt19937& random, int size) {
  const int edges[] = {0, 1, size - 1, size, size + 1};
  if (random() % 2 == 0) return edges[random() % 5];
  return 1 + static_cast<int>(random() % static_cast<unsigned>(size));
}

TEST_F(ConsoleTerminal, MatchesTheModelThroughARandomWorkload) {
  PTY_SCREEN screen(17, 6);
  CONSOLE_START_ON_FD(screen.slave, 17, 6);
  CLRSCR();
  std::mt19937 random(20240601);
  const char special[] = {'\a', '\b', '\n', '\n', '\r', '\t', '\x1b', '\x7f', '\0'};
  for (int step = 1; step <= 6000; step++) {
    const unsigned roll = random() % 100;
    if (roll < 40) {
      CONSOLE_PUT_BYTE(static_cast<uint8_t>(0x20 + random() % 0x5F));
    } else if (roll < 48) {
      CONSOLE_PUT_BYTE(static_cast<uint8_t>(0x80 + random() % 0x80));
    } else if (roll < 62) {
      CONSOLE_PUT_BYTE(static_cast<uint8_t>(special[random() % sizeof special]));
    } else if (roll < 76) {
      GOTOXY(EDGY(random, 17), EDGY(random, 6));
    } else if (roll < 88) {
      TEXTATTR(static_cast<int>(random() % 256));
    } else if (roll < 99) {
      CPRINTF("run of text %u", static_cast<unsigned>(step));
    } else {
      CLRSCR();
    }
    if (step % 40 == 0) {
      SHOW(screen);
      EXPECT_SCREEN_SHOWS_MODEL(screen);
      if (HasFailure()) FAIL() << "first difference after step " << step;
    }
  }
}

TEST_F(ConsoleTerminal, BeforeAnyPlacementOutputFollowsTheShellsCursor) {
  struct START_CASE {
    const char* what;
    int shell_row;  // where the shell left its cursor
    int text_row;   // where "Run Complete" must appear
    bool prompt_kept;
  };
  const START_CASE cases[] = {
      {"cursor on the bottom row: the screen scrolls", 8, 7, false},
      {"cursor higher up: the text just moves down", 3, 4, true},
  };
  for (const START_CASE& c : cases) {
    PTY_SCREEN screen(30, 8);
    screen.feed("\x1b[1;1H$ old prompt\x1b[" + std::to_string(c.shell_row) + ";1H");
    CONSOLE_START_ON_FD(screen.slave, 30, 8);
    TEXTATTR(0x0D);
    CPRINTF("\r\nRun Complete");
    TEXTATTR(0x0F);
    CPRINTF("\r\n");
    SHOW(screen);
    EXPECT_EQ(screen.shown.row_text(c.text_row), "Run Complete") << c.what;
    EXPECT_EQ(screen.shown.cursor_row(), c.text_row + 1) << c.what;
    EXPECT_EQ(screen.shown.cursor_column(), 1) << c.what;
    EXPECT_EQ(screen.shown.row_text(1), c.prompt_kept ? "$ old prompt" : "") << c.what;
    // From the first placement on, rows are the terminal's own, whatever the guess was.
    GOTOXY(2, 6);
    CPRINTF("x");
    SHOW(screen);
    EXPECT_EQ(screen.shown.row_text(6), " x") << c.what;
  }
}

TEST_F(ConsoleTerminal, FirstPlacementLandsWhereverTheShellLeftTheCursor) {
  // Until the first placement the terminal's cursor is wherever the shell left it, so a move to
  // any cell, even the one the model takes the cursor to be in, must really be made.
  struct PLACE_CASE {
    int shell_column, shell_row;  // where the shell left its cursor
    int column, row;              // the first placement
  };
  const PLACE_CASE cases[] = {
      {4, 2, 1, 8},    // the cell the model starts in
      {4, 2, 4, 8},    // the shell's column on the model's row
      {30, 5, 30, 5},  // the shell's own cell
  };
  for (const PLACE_CASE& c : cases) {
    const std::string label = "shell at (" + std::to_string(c.shell_column) + "," +
                              std::to_string(c.shell_row) + "), placed at (" +
                              std::to_string(c.column) + "," + std::to_string(c.row) + ")";
    PTY_SCREEN screen(30, 8);
    screen.feed("\x1b[" + std::to_string(c.shell_row) + ";" + std::to_string(c.shell_column) + "H");
    CONSOLE_START_ON_FD(screen.slave, 30, 8);
    GOTOXY(c.column, c.row);
    CPRINTF("X");
    GOTOXY(2, 1);
    CPRINTF("Y");
    SHOW(screen);
    EXPECT_EQ(screen.shown.cell(c.column, c.row).glyph, U'X') << label;
    EXPECT_EQ(screen.shown.cell(2, 1).glyph, U'Y') << label;
    EXPECT_EQ(screen.shown.cursor_column(), 3) << label;
    EXPECT_EQ(screen.shown.cursor_row(), 1) << label;
  }
}

TEST_F(ConsoleTerminal, ALongLineBeforeAnyPlacementWrapsAndScrolls) {
  PTY_SCREEN screen(30, 8);
  screen.feed("\x1b[8;1H");
  CONSOLE_START_ON_FD(screen.slave, 30, 8);
  CPRINTF("%s", (std::string(30, 'a') + std::string(30, 'b') + "cc\r\nend").c_str());
  SHOW(screen);
  EXPECT_EQ(screen.shown.row_text(5), std::string(30, 'a'));
  EXPECT_EQ(screen.shown.row_text(6), std::string(30, 'b'));
  EXPECT_EQ(screen.shown.row_text(7), "cc");
  EXPECT_EQ(screen.shown.row_text(8), "end");
  EXPECT_SCREEN_SHOWS_MODEL(screen, false);
}

TEST_F(ConsoleTerminal, AClosedTerminalNeverStopsTheProgram) {
  PTY_SCREEN screen(80, 25);
  CONSOLE_START_ON_FD(screen.slave, 80, 25);
  CLRSCR();
  close(screen.master);
  screen.master = -1;
  // Well past one output buffer, so writes fail in the middle of the output too.
  for (int i = 0; i < 500; i++) CPRINTF("line %d of output\r\n", i);
  CONSOLE_FLUSH();
  EXPECT_FALSE(CONSOLE_RENDERER_ALIVE());
  GOTOXY(5, 6);
  CPRINTF("still counted");
  CONSOLE_FLUSH();
  CONSOLE_FINISH();
  EXPECT_EQ(CONSOLE_CELL(5, 6).ch, 's');
  EXPECT_EQ(CONSOLE_CURSOR_X(), 18);
  EXPECT_EQ(CONSOLE_CELL(1, 24).ch, 'l') << "the model kept scrolling";
}

}  // namespace
