// The screen model: the window of cells, the cursor and the current attribute, and the rules by
// which console output changes them. The only code that changes cells; after each change it hands
// a small command to a sink (the terminal renderer), and it works just as well with no sink.
#pragma once

#include <cstdint>
#include <vector>

// One cell of the window: a code page 437 byte and its text attribute.
struct CELL {
  uint8_t ch;
  uint8_t attr;
};

// The changes a renderer mirrors. Any member may be null; the model tells the sink what changed,
// never how to show it, and never for mere cursor moves (those cost nothing until a glyph is
// drawn).
struct SCREEN_SINK {
  // The renderer's own state, handed to every callback.
  void* context;
  // `cell` was drawn at the 1-based (column, row).
  void (*draw)(void* context, int column, int row, CELL cell);
  // The window scrolled up one row; the new bottom row is blank in `attribute`.
  void (*scroll)(void* context, uint8_t attribute);
  // The whole window is blank in `attribute` and the cursor is at (1,1).
  void (*clear)(void* context, uint8_t attribute);
  // The cursor was put at an absolute position, so positions now mean the terminal's own rows.
  void (*place)(void* context);
  // The bell rang.
  void (*bell)(void* context);
  // A control byte (BS, LF or CR) moved the cursor, for a renderer that passes text on as text.
  void (*control)(void* context, uint8_t byte);
};

// The window and its cursor. Cells are stored row by row, top row first.
struct SCREEN_MODEL {
  int columns = 0;
  int rows = 0;
  int cursor_x = 1;  // 1-based column
  int cursor_y = 1;  // 1-based row
  uint8_t attribute = 0x07;
  long bells = 0;
  std::vector<CELL> cells;
  const SCREEN_SINK* sink = nullptr;
};

// The blank that fills an empty or cleared cell.
constexpr uint8_t SCREEN_BLANK = 0x20;

// True when `cell` shows nothing on a black background: a blank (or NUL, drawn as one) whose
// background is black, as a row the run cleared is. Such a row is no row drawn on.
constexpr bool SCREEN_CELL_SHOWS_NOTHING(CELL cell) {
  return (cell.ch == SCREEN_BLANK || cell.ch == 0) && (cell.attr & 0x70) == 0;
}

// Sizes the window (allocating its cells once here), blanks it in 0x07, sets attribute 0x07, puts
// the cursor at (cursor_x, cursor_y) and attaches `sink` (null for none). Nothing is sent.
void SCREEN_RESET(SCREEN_MODEL& screen, int columns, int rows, int cursor_x, int cursor_y,
                  const SCREEN_SINK* sink);

// Sizes the window anew, keeping each cell at its (column, row) where it still fits and blanking
// the new ones in 0x07; the cursor is kept inside. No allocation within the cells' capacity.
void SCREEN_RESIZE(SCREEN_MODEL& screen, int columns, int rows);

// Handles one output byte: BEL rings, BS moves left (not past column 1), LF moves down keeping
// the column, CR goes to column 1; every other byte is drawn as a glyph and the cursor advances,
// wrapping past the last column and scrolling below the last row at once.
void SCREEN_PUT_BYTE(SCREEN_MODEL& screen, uint8_t byte);

// Draws `byte` as its glyph whatever it is, a control byte too, and advances as SCREEN_PUT_BYTE
// does after a glyph.
void SCREEN_DRAW_GLYPH(SCREEN_MODEL& screen, uint8_t byte);

// Fills the window with blanks in the current attribute and puts the cursor at (1,1).
void SCREEN_CLEAR(SCREEN_MODEL& screen);

// Blanks the rows `first_row` to `last_row` (1-based, kept inside the window) in the current
// attribute, each cell that differs drawn as a blank; the cursor stays where it is.
void SCREEN_CLEAR_ROWS(SCREEN_MODEL& screen, int first_row, int last_row);

// Moves the cursor to the 1-based (column, row); a position outside the window is ignored.
void SCREEN_GOTO(SCREEN_MODEL& screen, int column, int row);

// The cell at the 1-based (column, row); a blank in 0x07 outside the window.
CELL SCREEN_CELL(const SCREEN_MODEL& screen, int column, int row);
