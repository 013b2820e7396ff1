// CHECK_EXIST: the length of a named file, STREAM_LENGTH for a stream, or 0 when it cannot be
// read.
#include "strip/check_exist.h"

#include <cerrno>

#include "platform/files.h"

std::int64_t CHECK_EXIST(const char* name, int& why_not) {
  why_not = 0;
  // A stream is not opened here: its real open waits for a writer, as reading standard input does.
  if (FILE_NAMES_STREAM(name)) return STREAM_LENGTH;
  // Opened only to look, never waiting; nothing is read here.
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
