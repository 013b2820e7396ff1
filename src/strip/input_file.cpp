// The input side of the file layer: raw, sequential, chunked reads that retry on EINTR.
#include "strip/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Refills the chunk with one read; the result is read()'s: bytes, 0 at the end, -1 on failure.
ssize_t REFILL(INPUT_FILE& file) {
  ssize_t got;
  do {
    got = read(file.fd, file.chunk, sizeof file.chunk);
  } while (got < 0 && errno == EINTR);
  file.start = 0;
  file.end = got > 0 ? static_cast<std::size_t>(got) : 0;
  return got;
}

}  // namespace

bool INPUT_OPEN(INPUT_FILE& file, const char* name) {
  file.start = file.end = 0;
  file.read_errno = 0;
  do {
    file.fd = open(name, O_RDONLY | O_CLOEXEC);
  } while (file.fd < 0 && errno == EINTR);
  if (file.fd < 0) return false;
  // Only advice: the kernel may read further ahead. Its result changes nothing for us.
  (void)posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

int INPUT_READ(INPUT_FILE& file, unsigned char* block, int wanted) {
  int filled = 0;
  // Pipes and terminals may deliver less than a chunk; keep reading so that every block but the
  // last is whole.
  while (filled < wanted) {
    if (file.start == file.end) {
      if (file.read_errno != 0) break;
      const ssize_t got = REFILL(file);
      if (got == 0) break;
      if (got < 0) {
        file.read_errno = errno;
        break;
      }
    }
    std::size_t take = file.end - file.start;
    if (take > static_cast<std::size_t>(wanted - filled)) take = wanted - filled;
    std::memcpy(block + filled, file.chunk + file.start, take);
    file.start += take;
    filled += static_cast<int>(take);
  }
  if (filled == 0 && file.read_errno != 0) {
    errno = file.read_errno;
    return -1;
  }
  return filled;
}

int INPUT_NEXT_BLOCK(INPUT_FILE& file, unsigned char** block, int wanted) {
  if (file.start == file.end && file.read_errno == 0) {
    const ssize_t got = REFILL(file);
    if (got == 0) return 0;
    if (got < 0) {
      file.read_errno = errno;
      return -1;
    }
  }
  // A whole block in the chunk, as always on a regular file: the chunk is a multiple of the block.
  if (file.end - file.start >= static_cast<std::size_t>(wanted)) {
    *block = file.chunk + file.start;
    file.start += static_cast<std::size_t>(wanted);
    return wanted;
  }
  // The end of the input, or a short read from a pipe: the block is put together by copying.
  *block = file.assembled;
  return INPUT_READ(file, file.assembled, wanted);
}

bool INPUT_IS_NAMED_BY(const INPUT_FILE& file, const char* name) {
  struct stat input {};
  struct stat named {};
  if (fstat(file.fd, &input) != 0 || stat(name, &named) != 0) return false;
  return input.st_dev == named.st_dev && input.st_ino == named.st_ino;
}

bool INPUT_CLOSE(INPUT_FILE& file) {
  if (file.fd < 0) return true;
  // No retry on EINTR: Linux has released the descriptor by then, and a retry could close a
  // descriptor that another open just received.
  const int result = close(file.fd);
  file.fd = -1;
  file.start = file.end = 0;
  return result == 0 || errno == EINTR;
}
