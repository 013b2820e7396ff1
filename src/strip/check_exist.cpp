// CHECK_EXIST: the length of a named file, or 0 when it cannot be read as a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "strip/strip_file.h"

off_t CHECK_EXIST(const char* name) {
  int fd;
  // O_NONBLOCK so that a FIFO with no writer is reported at once instead of hanging the run; it
  // changes nothing for a regular file, and nothing is read here.
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return 0;

  off_t length = 0;
  struct stat info {};
  if (fstat(fd, &info) == 0) {
    if (S_ISREG(info.st_mode)) {
      length = info.st_size;
    } else if (!S_ISDIR(info.st_mode)) {
      // A block device knows its length only through its end; FIFOs and character devices
      // give an error or 0, either of which counts as empty.
      const off_t end = lseek(fd, 0, SEEK_END);
      length = end > 0 ? end : 0;
    }
    // A directory stays at 0: it opens for reading, but it is no file to strip.
  }
  close(fd);
  return length;
}
