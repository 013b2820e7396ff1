// FILECOPY: moves the staged output to its destination through one 32768-byte buffer.
#include "strip/file_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "strip/full_io.h"

namespace {

constexpr std::size_t COPY_BLOCK_SIZE = 32768;

int OPEN_RETRYING(const char* name, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool FILECOPY(const char* input_file, const char* output_file) {
  const int infile = OPEN_RETRYING(input_file, O_RDONLY);
  if (infile < 0) return false;
  const int outfile = OPEN_RETRYING(output_file, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (outfile < 0) {
    close(infile);
    return false;
  }
  unsigned char buffer[COPY_BLOCK_SIZE];
  bool copied = true;
  for (;;) {
    // Read to the end rather than stop at the first short block, so an interrupted read cannot
    // end the copy early.
    const ssize_t bytes_read = READ_SOME(infile, buffer, sizeof buffer);
    if (bytes_read == 0) break;
    if (bytes_read < 0 || !WRITE_ALL(outfile, buffer, static_cast<std::size_t>(bytes_read))) {
      copied = false;
      break;
    }
  }
  if (close(outfile) != 0 && errno != EINTR) copied = false;
  close(infile);
  return copied;
}
