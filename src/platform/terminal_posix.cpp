// The controlling terminal on POSIX systems: /dev/tty and its window size.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/open_posix.h"
#include "platform/terminal.h"

int TERMINAL_OPEN() {
  return OPEN_RETRYING("/dev/tty", O_WRONLY);
}

void TERMINAL_CLOSE(int handle) {
  FILE_CLOSE(handle);
}

bool TERMINAL_SIZE(int handle, int& columns, int& rows) {
  winsize size{};
  if (ioctl(handle, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

bool TERMINAL_WRITE(int handle, const char* bytes, std::size_t size) {
  return FILE_WRITE_ALL(handle, bytes, size);
}

bool TERMINAL_WRITE_NOW(int handle, const char* bytes, std::size_t size) {
  // The flags are put back before returning: a descriptor shared with others (standard error) is
  // non-blocking for this moment only.
  const int flags = fcntl(handle, F_GETFL);
  if (flags < 0) return false;
  const bool set = (flags & O_NONBLOCK) == 0 && fcntl(handle, F_SETFL, flags | O_NONBLOCK) == 0;
  bool whole = true;
  while (size > 0) {
    const ssize_t put = write(handle, bytes, size);
    if (put > 0) {
      bytes += put;
      size -= static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      whole = false;
      break;
    }
  }
  if (set) fcntl(handle, F_SETFL, flags);
  return whole;
}

bool TERMINAL_IN_FOREGROUND(int handle) {
  const pid_t foreground = tcgetpgrp(handle);
  return foreground < 0 || foreground == getpgrp();
}

// No console of cells here: the terminal takes escape sequences.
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

bool TERMINAL_IS_STANDARD_INPUT() {
  // One the program was started without holds /dev/null by now, which is no terminal.
  return isatty(STDIN_FILENO) == 1;
}
