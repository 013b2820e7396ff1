// The system's errors on POSIX: errno is the whole of them.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system_error.h"

SYSTEM_ERROR LAST_SYSTEM_ERROR() {
  return {errno, 0};
}

void SET_SYSTEM_ERROR(SYSTEM_ERROR error) {
  errno = error.number;
}

SYSTEM_ERROR SYSTEM_ERROR_ALONE(int number) {
  errno = number;
  return {number, 0};
}

void SYSTEM_ERROR_TEXT(SYSTEM_ERROR error, char* text, std::size_t size) {
  if (size == 0) return;
  // The GNU strerror_r gives its text, which may be a static one, rather than filling `text`.
  const char* words = strerror_r(error.number, text, size);
  if (words != text) std::snprintf(text, size, "%s", words);
}
