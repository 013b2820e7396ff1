// The window renderer's marks, read without a console window (on Linux as well): the screen model
// drives the renderer through its sink as in a run, and the marks say which cells of which rows
// the next flush writes. With no window open the window calls fail, so only the first scroll
// reaches the renderer (a failed call stops the drawing); what that scroll does to the marks is
// what is checked here.
#include "console/window_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen_model.h"

namespace {

constexpr int COLUMNS = 10;
constexpr int ROWS = 4;

struct MARK {
  int first;
  int last;
};
constexpr MARK NONE = {COLUMNS + 1, 0};

class WindowRendererMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    WINDOW_RENDERER_START(renderer, COLUMNS, ROWS, 1, 1, true, 0x07);
    SCREEN_RESET(screen, COLUMNS, ROWS, 1, 1, WINDOW_RENDERER_SINK(renderer));
  }
  void TearDown() override { WINDOW_RENDERER_STOP(renderer); }

  void put_at(int column, int row, const std::string& bytes) {
    SCREEN_GOTO(screen, column, row);
    for (const char byte : bytes) SCREEN_PUT_BYTE(screen, static_cast<uint8_t>(byte));
  }

  void expect_marks(const MARK (&want)[ROWS], const char* when) {
    for (int row = 0; row < ROWS; row++) {
      EXPECT_EQ(renderer.first[row], want[row].first) << when << ": first of row " << row + 1;
      EXPECT_EQ(renderer.last[row], want[row].last) << when << ": last of row " << row + 1;
    }
  }

  WINDOW_RENDERER renderer;
  SCREEN_MODEL screen;
};

TEST_F(WindowRendererMarks, MarksMoveUpWithTheirCellsWhenTheWindowScrolls) {
  put_at(3, 2, "AB");
  put_at(1, 4, "XYZ");
  expect_marks({NONE, {3, 4}, NONE, {1, 3}}, "before the scroll");

  // A line feed on the bottom row scrolls: "AB" now stands on row 1 and "XYZ" on row 3, where the
  // flush must write them, and the new bottom row holds nothing to write.
  put_at(2, 4, "\n");
  ASSERT_EQ(SCREEN_CELL(screen, 3, 1).ch, 'A');
  ASSERT_EQ(SCREEN_CELL(screen, 1, 3).ch, 'X');
  expect_marks({{3, 4}, NONE, {1, 3}, NONE}, "after the scroll");

  // What is drawn on the new bottom row is marked there, beside the moved marks.
  put_at(5, 4, "Q");
  expect_marks({{3, 4}, NONE, {1, 3}, {5, 5}}, "after a draw on the new bottom row");
}

}  // namespace
