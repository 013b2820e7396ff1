// The screen model's rules: drawing, wrapping, scrolling, the control bytes, clearing and moves.
#include "console/screen_model.h"

#include <algorithm>

namespace {

constexpr uint8_t BEL = 0x07;
constexpr uint8_t BS = 0x08;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CR = 0x0D;

// Turns a 1-based position into an index in the row-by-row vector: with 80 columns, (3, 2) gives 1
// * 80 + 2 = 82. Nothing is checked here, so callers must pass a position inside the window.
CELL& AT(SCREEN_MODEL& screen, int column, int row) {
  return screen.cells[static_cast<size_t>(row - 1) * screen.columns + (column - 1)];
}

// Moves every row up by one and blanks the bottom row in the current attribute.
void SCROLL_UP(SCREEN_MODEL& screen) {
  const auto row_length = static_cast<std::ptrdiff_t>(screen.columns);
  // The ranges overlap, which a forward copy allows because the destination starts before the
  // source. In a one-row window nothing is copied and the fill below blanks it all.
  std::copy(screen.cells.begin() + row_length, screen.cells.end(), screen.cells.begin());
  std::fill(screen.cells.end() - row_length, screen.cells.end(),
            CELL{SCREEN_BLANK, screen.attribute});
  if (screen.sink != nullptr && screen.sink->scroll != nullptr) {
    screen.sink->scroll(screen.sink->context, screen.attribute);
  }
}

void PASS_CONTROL(SCREEN_MODEL& screen, uint8_t byte) {
  if (screen.sink != nullptr && screen.sink->control != nullptr)
    screen.sink->control(screen.sink->context, byte);
}

// One row down; below the last row the window scrolls and the cursor stays on the last row.
void LINE_FEED(SCREEN_MODEL& screen) {
  if (screen.cursor_y < screen.rows) {
    screen.cursor_y++;
  } else {
    SCROLL_UP(screen);
  }
}

void DRAW(SCREEN_MODEL& screen, uint8_t byte) {
  const CELL cell{byte, screen.attribute};
  AT(screen, screen.cursor_x, screen.cursor_y) = cell;
  if (screen.sink != nullptr && screen.sink->draw != nullptr) {
    // Sent before the cursor moves or the window scrolls, so the position is still the one the
    // glyph was drawn at. At (80, 25) in an 80x25 window the sink gets the draw, then the scroll;
    // the glyph ends up in row 24 and the cursor at (1, 25).
    screen.sink->draw(screen.sink->context, screen.cursor_x, screen.cursor_y, cell);
  }
  // Past the last column the cursor wraps at once, not when the next byte arrives.
  if (screen.cursor_x < screen.columns) {
    screen.cursor_x++;
  } else {
    screen.cursor_x = 1;
    LINE_FEED(screen);
  }
}

}  // namespace

void SCREEN_RESET(SCREEN_MODEL& screen, int columns, int rows, int cursor_x, int cursor_y,
                  const SCREEN_SINK* sink) {
  // At least one column and one row, so there is a cell under the cursor and the clamps below get
  // a valid range.
  screen.columns = std::max(columns, 1);
  screen.rows = std::max(rows, 1);
  screen.cursor_x = std::clamp(cursor_x, 1, screen.columns);
  screen.cursor_y = std::clamp(cursor_y, 1, screen.rows);
  screen.attribute = 0x07;
  screen.bells = 0;
  screen.cells.assign(static_cast<size_t>(screen.columns) * screen.rows, CELL{SCREEN_BLANK, 0x07});
  // Only the pointer is kept, so the sink must outlive its use by the model.
  screen.sink = sink;
}

void SCREEN_RESIZE(SCREEN_MODEL& screen, int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const int old_columns = screen.columns;
  const int kept_rows = std::min(rows, screen.rows);
  const CELL blank{SCREEN_BLANK, 0x07};
  const auto at = [](int columns_of, int column, int row) {
    return static_cast<size_t>(row - 1) * columns_of + (column - 1);
  };
  if (columns <= old_columns) {
    // Each row moves towards the start, so the rows are taken from the top.
    for (int row = 1; row <= kept_rows; ++row) {
      for (int column = 1; column <= columns; ++column) {
        // Works in place: going from 80 to 40 columns, row 3 lands on indexes 80 to 119, where old
        // row 2 began, so row 2 must have moved already.
        screen.cells[at(columns, column, row)] = screen.cells[at(old_columns, column, row)];
      }
    }
    screen.cells.resize(static_cast<size_t>(columns) * rows, blank);
  } else {
    // Each row moves towards the end, so the rows are taken from the bottom.
    screen.cells.resize(std::max(screen.cells.size(), static_cast<size_t>(columns) * rows), blank);
    for (int row = kept_rows; row >= 1; --row) {
      // Right to left, since a row's old and new places can overlap: from 80 to 100 columns, row 2
      // moves from index 80 to index 100.
      for (int column = columns; column >= 1; --column) {
        screen.cells[at(columns, column, row)] =
            column <= old_columns ? screen.cells[at(old_columns, column, row)] : blank;
      }
    }
    screen.cells.resize(static_cast<size_t>(columns) * rows);
  }
  // The resize blanks only cells it adds. From 80x25 to 40x50 the size stays 2000, so indexes 1000
  // to 1999 still hold old cells until this fill. With no new rows the range is empty.
  std::fill(screen.cells.begin() + static_cast<std::ptrdiff_t>(at(columns, 1, kept_rows + 1)),
            screen.cells.end(), blank);
  screen.columns = columns;
  screen.rows = rows;
  screen.cursor_x = std::min(screen.cursor_x, columns);
  screen.cursor_y = std::min(screen.cursor_y, rows);
}

void SCREEN_PUT_BYTE(SCREEN_MODEL& screen, uint8_t byte) {
  switch (byte) {
    case BEL:
      screen.bells++;
      if (screen.sink != nullptr && screen.sink->bell != nullptr)
        screen.sink->bell(screen.sink->context);
      break;
    case BS:
      // At column 1 the cursor stays put, but the sink still gets the byte.
      if (screen.cursor_x > 1) screen.cursor_x--;
      PASS_CONTROL(screen, byte);
      break;
    case LF:
      // Passed on before the move, so the sink sees the LF ahead of any scroll it causes.
      PASS_CONTROL(screen, byte);
      LINE_FEED(screen);
      break;
    case CR:
      screen.cursor_x = 1;
      PASS_CONTROL(screen, byte);
      break;
    default:
      DRAW(screen, byte);
      break;
  }
}

void SCREEN_DRAW_GLYPH(SCREEN_MODEL& screen, uint8_t byte) {
  DRAW(screen, byte);
}

void SCREEN_CLEAR(SCREEN_MODEL& screen) {
  std::fill(screen.cells.begin(), screen.cells.end(), CELL{SCREEN_BLANK, screen.attribute});
  screen.cursor_x = 1;
  screen.cursor_y = 1;
  if (screen.sink != nullptr && screen.sink->clear != nullptr)
    screen.sink->clear(screen.sink->context, screen.attribute);
}

void SCREEN_CLEAR_ROWS(SCREEN_MODEL& screen, int first_row, int last_row) {
  const CELL blank{SCREEN_BLANK, screen.attribute};
  for (int row = std::max(first_row, 1); row <= std::min(last_row, screen.rows); row++) {
    for (int column = 1; column <= screen.columns; column++) {
      CELL& cell = AT(screen, column, row);
      // The attribute counts too: a blank in another attribute is still redrawn.
      if (cell.ch == blank.ch && cell.attr == blank.attr) continue;
      cell = blank;
      if (screen.sink != nullptr && screen.sink->draw != nullptr) {
        // Calls the sink directly, not through DRAW, which would advance the cursor and scroll
        // after the bottom right cell.
        screen.sink->draw(screen.sink->context, column, row, blank);
      }
    }
  }
}

void SCREEN_GOTO(SCREEN_MODEL& screen, int column, int row) {
  // Keeps the cursor inside the window, as AT needs when the next glyph is drawn.
  if (column < 1 || column > screen.columns || row < 1 || row > screen.rows) return;
  screen.cursor_x = column;
  screen.cursor_y = row;
  if (screen.sink != nullptr && screen.sink->place != nullptr)
    screen.sink->place(screen.sink->context);
}

CELL SCREEN_CELL(const SCREEN_MODEL& screen, int column, int row) {
  if (column < 1 || column > screen.columns || row < 1 || row > screen.rows) {
    return CELL{SCREEN_BLANK, 0x07};
  }
  return screen.cells[static_cast<size_t>(row - 1) * screen.columns + (column - 1)];
}
