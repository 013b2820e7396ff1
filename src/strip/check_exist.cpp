// CHECK_EXIST: the length of a named file, STREAM_LENGTH for a stream, or 0 when it cannot be
// read; and the handle it opened, kept for the read that follows.
#include "strip/check_exist.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace {

// The input the last check opened and left for the stripper, its name and its length; -1 while
// none is kept.
int KEPT_HANDLE = -1;
char KEPT_NAME[FILE_NAME_MAX];
std::int64_t KEPT_LENGTH = 0;

void DROP_KEPT_INPUT() {
  if (KEPT_HANDLE >= 0) FILE_CLOSE(KEPT_HANDLE);
  KEPT_HANDLE = -1;
}

}  // namespace

std::int64_t CHECK_EXIST(const char* name, int& why_not) {
  why_not = 0;
  // One not taken (a skipped file) is not read.
  DROP_KEPT_INPUT();
  // A stream is not opened here: its real open waits for a writer, as reading standard input does.
  if (FILE_NAMES_STREAM(name)) return STREAM_LENGTH;
  // Opened to be read, never waiting; nothing is read here.
  FILE_STATUS status{};
  const int handle = FILE_OPEN_READ_WITH_STATUS(name, status);
  if (handle < 0) {
    why_not = errno;
    return 0;
  }
  std::int64_t length = 0;
  const std::size_t name_length = std::strlen(name);
  if (status.kind == FILE_KIND::DIRECTORY) {
    // A directory opens for reading, but it is no file to strip: its length counts as 0.
    why_not = EISDIR;
  } else {
    length = status.length;
  }
  if (length == 0 || name_length >= sizeof KEPT_NAME) {
    FILE_CLOSE(handle);
    return length;
  }
  std::memcpy(KEPT_NAME, name, name_length + 1);
  KEPT_HANDLE = handle;
  KEPT_LENGTH = length;
  return length;
}

std::int64_t CHECK_EXIST(const char* name) {
  int why_not = 0;
  return CHECK_EXIST(name, why_not);
}

int TAKE_CHECKED_INPUT(const char* name, std::int64_t& length) {
  if (KEPT_HANDLE < 0 || std::strcmp(name, KEPT_NAME) != 0) {
    DROP_KEPT_INPUT();
    return -1;
  }
  const int handle = KEPT_HANDLE;
  KEPT_HANDLE = -1;
  length = KEPT_LENGTH;
  return handle;
}
