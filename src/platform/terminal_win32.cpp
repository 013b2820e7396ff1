// The terminal on Windows, where the screen is drawn in the console's window (console_window.h)
// and no escape sequences are sent: consoles that do not honour them show them. What stands for
// the terminal here opens nothing and writes a handle's bytes as they are.
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/windows_api_win32.h"

int TERMINAL_OPEN() {
  return -1;
}

void TERMINAL_CLOSE(int handle) {
  FILE_CLOSE(handle);
}

bool TERMINAL_SIZE(int, int&, int&) {
  return false;
}

bool TERMINAL_WRITE(int handle, const char* bytes, std::size_t size) {
  return FILE_WRITE_ALL(handle, bytes, size);
}

bool TERMINAL_WRITE_NOW(int handle, const char* bytes, std::size_t size) {
  return FILE_WRITE_ALL(handle, bytes, size);
}

bool TERMINAL_IN_FOREGROUND(int) {
  return true;
}

// A console has no background jobs.
TERMINAL_OUTCOME TERMINAL_WRITE_IN_FOREGROUND(int handle, const char* bytes, std::size_t size,
                                              bool) {
  return FILE_WRITE_ALL(handle, bytes, size) ? TERMINAL_OUTCOME::WRITTEN : TERMINAL_OUTCOME::FAILED;
}

// The console's echo is left as it is: its window is drawn through calls, not at its cursor.
bool TERMINAL_IS_STANDARD_INPUT(int) {
  return true;
}

bool TERMINAL_MAY_BE_NAMED(const char*) {
  return false;
}

bool TERMINAL_HIDE_TYPING(int) {
  return false;
}

void TERMINAL_SHOW_TYPING() {}

void TERMINAL_FORGET_TYPING() {}

bool TERMINAL_IS_STANDARD_INPUT() {
  // Only a console has a console mode: NUL, a file and a pipe do not.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

bool TERMINAL_IS_STANDARD_OUTPUT() {
  // A console output handle is the program's own console, the window the screen is drawn in.
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}
