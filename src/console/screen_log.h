// The screen log: the console operations since the window was last cleared, kept so that a
// resized window can be laid out again as a run started at its new size would have drawn it.
#pragma once

#include <cstdint>

#include "console/screen_model.h"

// One console operation and what it was given.
struct SCREEN_LOG_ENTRY {
  std::uint8_t kind;
  std::uint8_t value;  // the byte drawn, the attribute set (or cleared in)
  std::uint16_t column;
  std::uint16_t row;  // or, for a clear of rows, the last one
};

// Enough for the banner, the file lines, a bar and the closing lines many times over; a byte count
// drawn again and again over itself is folded into its last drawing when the log fills up.
inline constexpr int SCREEN_LOG_CAPACITY = 16384;

// The operations since the last clear, in order. `whole` is false before the first clear and once
// they no longer fit, until the next clear.
struct SCREEN_LOG {
  bool whole = false;
  int used = 0;
  SCREEN_LOG_ENTRY entries[SCREEN_LOG_CAPACITY];
};

// Each console operation as the model carries it out; a clear in `attribute` starts the log anew.
void SCREEN_LOG_CLEAR(SCREEN_LOG& log, std::uint8_t attribute);
void SCREEN_LOG_CLEAR_ROWS(SCREEN_LOG& log, int first_row, int last_row);
void SCREEN_LOG_GOTO(SCREEN_LOG& log, int column, int row);
void SCREEN_LOG_ATTRIBUTE(SCREEN_LOG& log, std::uint8_t attribute);
void SCREEN_LOG_BYTE(SCREEN_LOG& log, std::uint8_t byte);   // as SCREEN_PUT_BYTE
void SCREEN_LOG_GLYPH(SCREEN_LOG& log, std::uint8_t byte);  // as SCREEN_DRAW_GLYPH

// Forgets everything: the log is not whole until the next clear.
void SCREEN_LOG_FORGET(SCREEN_LOG& log);

// Lays the window out again at `columns` x `rows` from the log: `screen` is sized anew and every
// logged operation done again in it, with no sink and no bell rung. False, with `screen` left
// as it was, when the log is not whole.
bool SCREEN_LOG_REPLAY(const SCREEN_LOG& log, SCREEN_MODEL& screen, int columns, int rows);
