// The console window of character cells the screen is drawn in through system calls rather than
// escape sequences: the Windows console. POSIX systems have none.
#pragma once

#include <cstdint>

// A window of character cells drawn through system calls rather than escape sequences: the
// Windows console, whose visible window (not the taller buffer behind it) is the program's
// screen. POSIX systems have none. Coordinates are 1-based, in the window.
struct TERMINAL_WINDOW {
  int columns = 0;
  int rows = 0;
  int cursor_x = 1;
  int cursor_y = 1;
  std::uint8_t attribute = 0x07;              // what the console writes in, restored at the end
  std::uint8_t cursor_cell_attribute = 0x07;  // the cell under the cursor
};

// Opens the window of the console the program runs in, whatever its standard streams go to, and
// tells its size, cursor and attributes. False when there is none. The console's cursor is hidden
// from then on, while the program draws, and given back as it was when the window is let go.
bool TERMINAL_WINDOW_OPEN(TERMINAL_WINDOW& window);

// Lets go of the window opened last.
void TERMINAL_WINDOW_CLOSE();

// Draws `count` cells from (column, row) on, glyphs as UTF-16, one attribute byte each, in one
// call. False on failure.
bool TERMINAL_WINDOW_DRAW(int column, int row, const char16_t* glyphs,
                          const std::uint8_t* attributes, int count);

// Writes `count` UTF-16 units as text at the console's own cursor, each in its attribute, the way
// a plain program's output goes: the console acts on CR, LF, BS and BEL, wraps and scrolls, and
// leaves its cursor after the text. False on failure.
bool TERMINAL_WINDOW_TEXT(const char16_t* text, const std::uint8_t* attributes, int count);

// Scrolls the window's contents up one row; the new bottom row is blank in `attribute`.
bool TERMINAL_WINDOW_SCROLL(std::uint8_t attribute);

// Blanks the whole window in `attribute`.
bool TERMINAL_WINDOW_CLEAR(std::uint8_t attribute);

// Puts the visible cursor at (column, row).
bool TERMINAL_WINDOW_CURSOR(int column, int row);

// Rings the console's bell.
void TERMINAL_WINDOW_BELL();

// Gives the console back `attribute` for what is written after the program and, when
// `fresh_row` is 1 or more, puts the cursor in column 1 of that row; past the bottom row the
// window scrolls to make it. Then lets go of the window: later window calls draw nothing, even
// those of another thread that was drawing meanwhile. Safe from the thread of an interruption
// handler.
void TERMINAL_WINDOW_RESTORE(std::uint8_t attribute, int fresh_row);
