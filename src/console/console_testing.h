// What tests need of the console beyond the program's own use: a fresh window, a renderer on a
// descriptor of their choosing or on a console window, and whether the renderer still writes.
#pragma once

// Replaces the console with a model-only window of the given size (no terminal, no transcript),
// cursor at (1,1), attribute 0x07, all cells blank in 0x07.
void CONSOLE_RESET_FOR_TESTS(int columns, int rows);

// Like CONSOLE_START, but renders a window of the given size into `fd` (which the caller keeps and
// closes) in place of the controlling terminal. NO_COLOR is honoured as at start-up.
void CONSOLE_START_ON_FD(int fd, int columns, int rows);

// Like CONSOLE_START finding a console window of the given size, cursor at (1,1), without opening
// one: the window calls go to whatever window is open, so where none is, every one of them fails.
void CONSOLE_START_ON_WINDOW(int columns, int rows);

// False once a write of the console's renderer has failed.
bool CONSOLE_RENDERER_ALIVE();
