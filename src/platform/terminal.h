// The terminal the screen is drawn on by escape sequences: the controlling terminal (its opening,
// size, echo and writing), and whether the standard streams are the terminal. The Windows
// console's window of cells, drawn through calls, is console_window.h's.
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

// Writes what the terminal takes at once and gives up on the rest rather than wait for room (a
// terminal whose output is paused, or whose reader has stopped reading). False when not all of it
// went out. Async-signal-safe.
bool TERMINAL_WRITE_NOW(int handle, const char* bytes, std::size_t size);

// False while the terminal belongs to another process group than the program's (the program runs
// in the background); true when it does not tell. Async-signal-safe.
bool TERMINAL_IN_FOREGROUND(int handle);

// What a write to the terminal from the foreground came to.
enum class TERMINAL_OUTCOME {
  WRITTEN,        // all of it went out
  IN_BACKGROUND,  // another process group has the terminal: nothing more was written
  FAILED,         // the terminal refused it, or (with `now`) did not take it at once
};

// Writes all `size` bytes while the program has the terminal, and none from the background: the
// look and the write are made with stops held back (HOLD_STOPS), and under `stty tostop` the
// system itself refuses a write that the program's group lost the terminal before. With `now`
// it gives up on what the terminal does not take at once, as TERMINAL_WRITE_NOW does, holds
// nothing, and is async-signal-safe: the restore of a stop or an interruption.
TERMINAL_OUTCOME TERMINAL_WRITE_IN_FOREGROUND(int handle, const char* bytes, std::size_t size,
                                              bool now);

// True when standard input is the terminal `handle` leads to, or when that cannot be told: keys
// typed there are the program's input.
bool TERMINAL_IS_STANDARD_INPUT(int handle);

// True when `name` leads to a character device, which may be the terminal (/dev/tty, /dev/stdin
// on it); asked without opening it.
bool TERMINAL_MAY_BE_NAMED(const char* name);

// Turns off the echo of typed keys on the terminal, from the foreground only; its modes from
// before the first call are kept for TERMINAL_SHOW_TYPING. Does nothing while the echo is already
// off through an earlier call. False when it is not off.
bool TERMINAL_HIDE_TYPING(int handle);

// Gives the terminal back the modes it had before the first TERMINAL_HIDE_TYPING, as long as
// nobody has changed them since the program did (a shell that took the terminal meanwhile keeps
// its own). Never waits for the terminal. Async-signal-safe.
void TERMINAL_SHOW_TYPING();

// Forgets the modes kept by TERMINAL_HIDE_TYPING, after TERMINAL_SHOW_TYPING, before the
// terminal is closed.
void TERMINAL_FORGET_TYPING();

// True when standard input is a terminal (on Windows a console), as typed input comes; false for
// a pipe, a file, a device such as /dev/null or NUL, and a standard input the program was started
// without.
bool TERMINAL_IS_STANDARD_INPUT();

// True when standard output is the terminal the screen is drawn on: the program's controlling
// terminal (on Windows its console), or a terminal of which that cannot be told. False for a
// pipe, a file, a device other than a terminal, and another session's terminal.
bool TERMINAL_IS_STANDARD_OUTPUT();
