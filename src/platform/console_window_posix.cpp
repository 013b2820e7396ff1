// The console window on POSIX systems, which have none: the terminal takes escape sequences.
#include "platform/console_window.h"

bool TERMINAL_WINDOW_OPEN(TERMINAL_WINDOW&) {
  return false;
}

void TERMINAL_WINDOW_CLOSE() {}

bool TERMINAL_WINDOW_DRAW(int, int, const char16_t*, const std::uint8_t*, int) {
  return false;
}

bool TERMINAL_WINDOW_TEXT(const char16_t*, const std::uint8_t*, int) {
  return false;
}

bool TERMINAL_WINDOW_SCROLL(std::uint8_t) {
  return false;
}

bool TERMINAL_WINDOW_CLEAR(std::uint8_t) {
  return false;
}

bool TERMINAL_WINDOW_CURSOR(int, int) {
  return false;
}

void TERMINAL_WINDOW_BELL() {}

void TERMINAL_WINDOW_RESTORE(std::uint8_t, int) {}
