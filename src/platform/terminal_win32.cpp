// The terminal on Windows: none that takes escape sequences.
#include "platform/files.h"
#include "platform/terminal.h"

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

bool IS_TERMINAL(int) {
  return false;
}
