// CHECK_EXIST: the length of a named file, or 0 when it cannot be read as a file.
#include "strip/check_exist.h"

#include "platform/files.h"

std::int64_t CHECK_EXIST(const char* name) {
  // Opened only to look, so that a FIFO with no writer is reported at once instead of hanging the
  // run; nothing is read here.
  const int handle = FILE_OPEN_TO_LOOK(name);
  if (handle < 0) return 0;
  FILE_STATUS status{};
  // A directory opens for reading, but it is no file to strip: its length counts as 0.
  const std::int64_t length = FILE_STATUS_OF(handle, status) ? status.length : 0;
  FILE_CLOSE(handle);
  return length;
}
