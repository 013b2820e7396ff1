// The screen model's rules: cursor movement for every kind of byte, wrapping, scrolling, clearing,
// ignored moves and attributes, read through the console's own operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_testing.h"
#include "support/screen_rows.h"

namespace {

// A small window makes the edges easy to reach.
constexpr int COLUMNS = 10;
constexpr int ROWS = 4;

// Copies the window row by row, left to right, so a snapshot taken before an operation can be
// compared by index with one taken after it.
std::vector<CELL> ALL_CELLS() {
  std::vector<CELL> cells;
  for (int row = 1; row <= CONSOLE_ROWS(); row++) {
    for (int column = 1; column <= CONSOLE_COLUMNS(); column++) {
      cells.push_back(CONSOLE_CELL(column, row));
    }
  }
  return cells;
}

// Glyph and attribute must both match: a cell redrawn with the same character in another colour
// counts as changed.
bool SAME_CELLS(const std::vector<CELL>& a, const std::vector<CELL>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
  }
  return true;
}

class ConsoleModel : public ::testing::Test {
 protected:
  // Every test starts with a blank 10 by 4 window, the cursor at (1, 1) and attribute 0x07;
  // several expectations below rely on that.
  void SetUp() override { CONSOLE_RESET_FOR_TESTS(COLUMNS, ROWS); }
};

struct MOVE_CASE {
  const char* what;
  int start_x, start_y;
  std::string bytes;
  int want_x, want_y;
};

TEST_F(ConsoleModel, EachByteMovesTheCursorByTheRules) {
  const MOVE_CASE cases[] = {
      {"a glyph advances one column", 3, 2, "A", 4, 2},
      {"a glyph in the last column wraps at once", 10, 2, "A", 1, 3},
      {"a glyph in the last cell scrolls and stays on the last row", 10, 4, "A", 1, 4},
      {"LF keeps the column", 5, 2, "\n", 5, 3},
      {"LF on the last row stays there", 5, 4, "\n", 5, 4},
      {"CR goes to column 1", 5, 2, "\r", 1, 2},
      {"BS moves one left", 5, 2, "\b", 4, 2},
      {"BS stops at column 1", 1, 2, "\b\b", 1, 2},
      {"BS after a wrap does not go back up", 10, 2, "A\b", 1, 3},
      {"BEL does not move", 5, 2, "\a", 5, 2},
      {"TAB is a glyph, not a tab stop", 2, 1, "\t", 3, 1},
      {"VT and FF are glyphs", 2, 1, "\v\f", 4, 1},
      {"ESC is a glyph", 2, 1, "\x1b", 3, 1},
      {"a full row ends on the next row", 1, 1, "0123456789", 1, 2},
  };
  for (const MOVE_CASE& c : cases) {
    CONSOLE_RESET_FOR_TESTS(COLUMNS, ROWS);
    GOTOXY(c.start_x, c.start_y);
    // The bytes pass through %s, so they are never read as a format, but a case cannot hold a NUL
    // because the string would end there.
    CPRINTF("%s", c.bytes.c_str());
    EXPECT_EQ(CONSOLE_CURSOR_X(), c.want_x) << c.what;
    EXPECT_EQ(CONSOLE_CURSOR_Y(), c.want_y) << c.what;
  }
}

TEST_F(ConsoleModel, ControlBytesOtherThanTheFourAreDrawnAsTheirBytes) {
  CPRINTF("\t\v\f\x1b\x01");
  CONSOLE_PUT_BYTE(0x00);
  CPRINTF("%c", 0);
  // The explicit length keeps the two NULs in the expected text: five control bytes, two zeros and
  // three untouched blanks make the ten columns.
  EXPECT_EQ(MODEL_CELLS(1, 1, COLUMNS), std::string("\t\v\f\x1b\x01\0\0   ", 10));
}

TEST_F(ConsoleModel, MovesAndBellChangeNoCell) {
  TEXTATTR(0x1E);
  CPRINTF("abc");
  const std::vector<CELL> before = ALL_CELLS();
  // From column 4 the two BS reach column 2, CR goes to column 1 and LF to row 2, which is the
  // position checked below.
  CPRINTF("\b\b\r\n\a\a");
  EXPECT_TRUE(SAME_CELLS(ALL_CELLS(), before)) << "BS erases nothing, and so on";
  EXPECT_EQ(CONSOLE_BELLS(), 2);
  EXPECT_EQ(CONSOLE_CURSOR_X(), 1);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 2);
}

TEST_F(ConsoleModel, ScrollMovesRowsUpAndBlanksTheBottomInTheCurrentAttribute) {
  TEXTATTR(0x02);
  for (const char* line : {"row1", "row2", "row3", "row4"}) {
    // The fourth character is the row number, so "row3" is written on row 3.
    GOTOXY(1, line[3] - '0');
    CPRINTF("%s", line);
  }
  TEXTATTR(0x4F);
  GOTOXY(7, 4);
  CPRINTF("\n");
  // MODEL_CELLS takes the row first, while CONSOLE_CELL takes the column first.
  EXPECT_EQ(MODEL_CELLS(1, 1, COLUMNS), "row2      ");
  EXPECT_EQ(MODEL_CELLS(3, 1, COLUMNS), "row4      ");
  EXPECT_EQ(MODEL_CELLS(4, 1, COLUMNS), "          ");
  EXPECT_EQ(CONSOLE_CELL(1, 3).attr, 0x02) << "moved cells keep their attribute";
  for (int column = 1; column <= COLUMNS; column++) {
    EXPECT_EQ(CONSOLE_CELL(column, 4).attr, 0x4F) << "column " << column;
  }
  EXPECT_EQ(CONSOLE_CURSOR_X(), 7);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 4);
}

TEST_F(ConsoleModel, WrapInTheLastCellScrollsBeforeTheNextByte) {
  GOTOXY(1, 4);
  // The tenth digit fills the last cell and scrolls at once, so the digits are already on row 3
  // before the x arrives.
  CPRINTF("0123456789");
  EXPECT_EQ(MODEL_CELLS(3, 1, COLUMNS), "0123456789");
  EXPECT_EQ(MODEL_CELLS(4, 1, COLUMNS), "          ");
  CPRINTF("x");
  EXPECT_EQ(MODEL_CELLS(4, 1, COLUMNS), "x         ");
}

TEST_F(ConsoleModel, GotoxyOutsideTheWindowIsIgnored) {
  // The first four break one bound each. Clamping would show too: (11, 1) would land on (10, 1)
  // instead of leaving the cursor at (4, 3).
  const int outside[][2] = {{0, 1}, {1, 0}, {COLUMNS + 1, 1}, {1, ROWS + 1}, {-1, -1}, {0, 0}};
  GOTOXY(4, 3);
  for (const auto& position : outside) {
    GOTOXY(position[0], position[1]);
    EXPECT_EQ(CONSOLE_CURSOR_X(), 4) << position[0] << "," << position[1];
    EXPECT_EQ(CONSOLE_CURSOR_Y(), 3) << position[0] << "," << position[1];
  }
  GOTOXY(COLUMNS, ROWS);
  EXPECT_EQ(CONSOLE_CURSOR_X(), COLUMNS);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), ROWS);
}

TEST_F(ConsoleModel, ClrscrBlanksEveryCellInTheCurrentAttributeAndGoesHome) {
  CPRINTF("some text\r\nmore");
  TEXTATTR(0x84);
  CLRSCR();
  for (const CELL& cell : ALL_CELLS()) {
    EXPECT_EQ(cell.ch, ' ');
    EXPECT_EQ(cell.attr, 0x84);
  }
  EXPECT_EQ(CONSOLE_CURSOR_X(), 1);
  EXPECT_EQ(CONSOLE_CURSOR_Y(), 1);
}

TEST_F(ConsoleModel, TextattrChangesNoCellButLaterOutputUsesIt) {
  CPRINTF("ab");
  const std::vector<CELL> before = ALL_CELLS();
  TEXTATTR(0x1F);
  EXPECT_TRUE(SAME_CELLS(ALL_CELLS(), before));
  EXPECT_EQ(CONSOLE_ATTRIBUTE(), 0x1F);
  CPRINTF("c");
  // Written before the change, so it still has the attribute that the reset gave.
  EXPECT_EQ(CONSOLE_CELL(2, 1).attr, 0x07);
  EXPECT_EQ(CONSOLE_CELL(3, 1).attr, 0x1F);
}

TEST_F(ConsoleModel, CprintfFormatsAndCutsAnOverlongResult) {
  CPRINTF("%d-%s%c", 42, "ok", '!');
  EXPECT_EQ(MODEL_CELLS(1, 1, COLUMNS), "42-ok!    ");
  // 1023 bytes fit the formatting buffer; the rest are dropped, not written past it.
  CONSOLE_RESET_FOR_TESTS(80, 25);
  CPRINTF("%s", std::string(3000, 'x').c_str());
  // 1023 glyphs fill twelve rows of 80 and 63 columns of the next, leaving the cursor in column
  // 64; all 3000 would have left it in column 41.
  EXPECT_EQ(CONSOLE_CURSOR_X(), 1023 % 80 + 1);
}

}  // namespace
