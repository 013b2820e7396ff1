// The text console the program draws on: an 80x25-style colour text window kept as a screen model
// and mirrored to the controlling terminal (or, without one, printed as a transcript at exit).
#pragma once

#include <cstdint>

#include "console/screen_model.h"

// Opens the controlling terminal (/dev/tty) and sizes the window to it; without a usable terminal
// (none, or TERM=dumb) nothing is drawn live and the final screen is printed by CONSOLE_FINISH.
void CONSOLE_START();

// What the run reads its input from, as far as the keys typed on the terminal go.
enum class TYPED_INPUT {
  NONE,            // a file or a pipe: the keys are not its input
  STANDARD_INPUT,  // standard input, which may be the terminal
  MAYBE,           // a device by its name (/dev/tty, /dev/stdin), which may be the terminal
};

// Says, before CONSOLE_START, what the run reads: when that is (or may be) the terminal the window
// is drawn on, the keys typed there are its input and stay echoed. Otherwise the echo is off
// while the window is drawn, and the terminal's modes are given back at the end, at a stop and at
// an interruption.
void CONSOLE_READS(TYPED_INPUT input);

// Flushes what is pending, leaving a terminal in its default colours (the window's cells keep
// theirs), and, in transcript mode or when the console window refused the very first call, writes
// the final screen to standard error.
void CONSOLE_FINISH();

// Sends buffered terminal output and puts the visible cursor where the model's cursor stands.
// When a repaint was requested (the program was stopped and continued), the whole window is
// drawn again from the model first.
void CONSOLE_FLUSH();

// True when a repaint waits for the next CONSOLE_FLUSH, which should then come soon.
bool CONSOLE_REPAINT_DUE();

// A count that grows with every operation that may change the window, its cursor or its
// attribute, and with every start or reset of the console: two equal readings mean that nothing
// was drawn, moved, set or restarted between them.
unsigned long CONSOLE_CHANGES();

// Fills the window with blanks in the current attribute and puts the cursor at (1,1).
void CLRSCR();

// Blanks the rows `first_row` to `last_row` (1-based) in the current attribute; the cursor stays.
void CLEAR_ROWS(int first_row, int last_row);

// True when the screen is not drawn live but written to standard error at the end.
bool CONSOLE_WRITES_TRANSCRIPT();

// Moves the cursor to a 1-based (column, row); a position outside the window is ignored.
void GOTOXY(int column, int row);

// Sets the current attribute for all later output, clearing and scrolling.
void TEXTATTR(int attribute);

// Formats like printf into a fixed buffer and writes the bytes at the cursor, applying BEL, BS, LF,
// CR and drawing every other byte as its glyph.
void CPRINTF(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes one byte at the cursor exactly as CPRINTF("%c", byte) would.
void CONSOLE_PUT_BYTE(uint8_t byte);

// Draws `byte` at the cursor as its glyph, a control byte too (CR, LF, BEL ...): nothing is acted
// on. For text that is shown, not obeyed, such as a file's name.
void CONSOLE_PUT_GLYPH(uint8_t byte);

// Async-signal-safe: resets the terminal's attribute and puts its cursor on a fresh line.
void CONSOLE_EMERGENCY_RESTORE();

// Reading the model, for the program's own layout decisions and for tests.
int CONSOLE_COLUMNS();
int CONSOLE_ROWS();
CELL CONSOLE_CELL(int column, int row);  // 1-based
int CONSOLE_CURSOR_X();                  // 1-based column
int CONSOLE_CURSOR_Y();                  // 1-based row
int CONSOLE_ATTRIBUTE();
long CONSOLE_BELLS();  // bells rung so far

// Writes the window as plain text to `fd`, as CONSOLE_FINISH does to standard error when there is
// no terminal: the rows from the first to the last non-blank one, trailing blanks trimmed.
void CONSOLE_WRITE_TRANSCRIPT(int fd);
