// The write loop shared by the terminal renderer and the transcript.
#include "console/write_all.h"

#include <unistd.h>

#include <cerrno>

bool WRITE_ALL(int fd, const char* data, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write that takes nothing would otherwise loop for ever.
    if (written == 0) return false;
    data += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}
