// The progress bar: a 40-cell track between two 0-to-100 scale lines, filled as the input is read.
#pragma once

#include <cstdint>

// Draws the frame when `redraw` is non-zero (the scale lines too when `border` is non-zero), then
// the cells from `last_fill` up to `length` x `percent_complete`, and returns the cells now filled.
// An odd `length` is lowered by one; `fill` chooses a drawn track (non-zero) or a blank one.
int STATUS_BAR(int length, float percent_complete, int x, int y, int redraw, int last_fill,
               int border, int fill);

// The least input count at which a call of the block loop, STATUS_BAR(length,
// PROGRESS_FRACTION(count, total_size), x, y, 0, last_fill, border, fill), may have something to
// do, `last_fill` being what the call before it returned: below it no cell is due, so while the
// console is unchanged since that call (CONSOLE_CHANGES) and no repaint is due, the call would
// change nothing and may be left out. 0 when the console is not as such a call leaves it (a
// window too small for the bar): then every call has work.
std::int64_t STATUS_BAR_IDLE_UNTIL(int length, int x, int y, int last_fill, int border,
                                   std::int64_t total_size);

// Draws one scale line from the cursor: "0", dashes, the one-half sign, dashes, "100".
void DRAW_LINE(int length);

// The share `count` / `total_size` rounded once to single precision; exact for 64-bit lengths.
// At most 1: a `count` past `total_size` (the input grew while it was read) gives 1. A negative
// `total_size` (a length not known in advance) gives 0.
float PROGRESS_FRACTION(std::int64_t count, std::int64_t total_size);
