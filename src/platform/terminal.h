// The controlling terminal: opening it, its size, and writing to it.
#pragma once

#include <cstddef>

// Opens the controlling terminal for writing, whatever standard output goes to. -1 when the
// program has none.
int TERMINAL_OPEN();

// Closes a terminal TERMINAL_OPEN gave.
void TERMINAL_CLOSE(int handle);

// The terminal's size in character cells. False when it cannot tell (then both are left alone).
bool TERMINAL_SIZE(int handle, int& columns, int& rows);

// Writes all `size` bytes to the terminal (or whatever the handle leads to). False on failure.
// Async-signal-safe.
bool TERMINAL_WRITE(int handle, const char* bytes, std::size_t size);

// True when `handle` leads to a terminal.
bool IS_TERMINAL(int handle);
