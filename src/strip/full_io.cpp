// Whole reads and writes on descriptors.
#include "strip/full_io.h"

#include <unistd.h>

#include <cerrno>

ssize_t READ_SOME(int fd, unsigned char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = read(fd, bytes, size);
    // errno has a meaning only after a negative result, so the count is tested first.
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool WRITE_ALL(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Zero leaves `size` unchanged and sets no errno, so retrying could loop forever.
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    // If 4 of 10 bytes went out, the next pass writes the remaining 6.
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}
