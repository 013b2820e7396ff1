// The terminal renderer: mirrors each change of the screen model to a terminal. The only code that
// sends escape sequences; it remembers what the terminal shows (cursor, attribute), sends only what
// differs, and collects everything in one fixed output buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/screen_model.h"

// Renders a `columns` x `rows` window into `fd`, which stays the caller's to close. Until the
// first clear or absolute placement the terminal's cursor is taken to stand at the model's
// (cursor_x, cursor_y) and is moved relatively. With `colour` false no SGR sequence is ever sent.
void RENDERER_START(int fd, int columns, int rows, int cursor_x, int cursor_y, bool colour);

// Forgets the terminal, discarding output not yet sent; later changes go nowhere.
void RENDERER_STOP();

// The sink to attach to the screen model while rendering.
const SCREEN_SINK* RENDERER_SINK();

// Moves the visible cursor to the model's (cursor_x, cursor_y) and sends the buffered output.
void RENDERER_FLUSH(int cursor_x, int cursor_y);

// False once a write to the terminal has failed; from then on output is dropped silently.
bool RENDERER_ALIVE();

// Async-signal-safe: writes an attribute reset and a move to a fresh line straight to the terminal,
// bypassing the buffer. After a clear the fresh line is column 1 of the row below the lowest one
// drawn on, so nothing drawn is overwritten by what the shell prints next.
void RENDERER_EMERGENCY_RESTORE();

// Longest SGR sequence RENDERER_SGR writes: "\x1b[0;97;47;5m".
constexpr size_t RENDERER_SGR_MAX = 16;

// Writes into `out` the SGR sequence that selects `attribute` (CGA colours in ANSI order, bright
// foregrounds as 90-97, bit 7 as blink) and returns its length.
size_t RENDERER_SGR(uint8_t attribute, char* out);
