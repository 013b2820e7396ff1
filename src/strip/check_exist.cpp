// CHECK_EXIST: the length of a named file, or 0 when it cannot be read as a file.
#include "strip/check_exist.h"

#include <cerrno>

#include "platform/files.h"

std::int64_t CHECK_EXIST(const char* name, int& why_not) {
  // Opened only to look, so that a FIFO with no writer is reported at once instead of hanging the
  // run; nothing is read here.
  const int handle = FILE_OPEN_TO_LOOK(name);
  if (handle < 0) {
    why_not = errno;
    return 0;
  }
  FILE_STATUS status{};
  std::int64_t length = 0;
  why_not = 0;
  if (!FILE_STATUS_OF(handle, status)) {
    why_not = errno;
  } else if (status.kind == FILE_KIND::DIRECTORY) {
    // A directory opens for reading, but it is no file to strip: its length counts as 0.
    why_not = EISDIR;
  } else {
    length = status.length;
  }
  FILE_CLOSE(handle);
  return length;
}

std::int64_t CHECK_EXIST(const char* name) {
  int why_not = 0;
  return CHECK_EXIST(name, why_not);
}
