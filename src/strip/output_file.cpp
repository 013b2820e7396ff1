// The output side of the file layer: LF to CR LF translation into a buffer, and full writes.
#include "strip/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Writes all `size` bytes, looping over short writes and retrying on EINTR. A write that takes
// no bytes means the disk is full.
bool WRITE_ALL(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (put == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool FLUSH(OUTPUT_FILE& file) {
  if (file.failed) return false;
  if (!WRITE_ALL(file.fd, file.buffer, file.used)) {
    file.failed = true;
    return false;
  }
  file.used = 0;
  return true;
}

// Copies `size` bytes into the buffer, LF as CR LF; the caller has made room for 2 * size.
void STORE_TRANSLATED(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size) {
  unsigned char* out = file.buffer + file.used;
  const unsigned char* const end = bytes + size;
  while (bytes < end) {
    // Copy the run up to the next LF in one piece.
    const auto* lf = static_cast<const unsigned char*>(std::memchr(bytes, '\n', end - bytes));
    const std::size_t run = (lf != nullptr ? lf : end) - bytes;
    std::memcpy(out, bytes, run);
    out += run;
    bytes += run;
    if (lf != nullptr) {
      *out++ = '\r';
      *out++ = '\n';
      ++bytes;
    }
  }
  file.used = static_cast<std::size_t>(out - file.buffer);
}

}  // namespace

bool OUTPUT_OPEN(OUTPUT_FILE& file, const char* name) {
  file.used = 0;
  file.failed = false;
  do {
    file.fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (file.fd < 0 && errno == EINTR);
  return file.fd >= 0;
}

void OUTPUT_ADOPT(OUTPUT_FILE& file, int fd) {
  file.used = 0;
  file.failed = false;
  file.fd = fd;
}

bool OUTPUT_WRITE(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size) {
  if (file.failed) return false;
  constexpr std::size_t piece_limit = OUTPUT_BUFFER_SIZE / 2;
  while (size > 0) {
    const std::size_t piece = size < piece_limit ? size : piece_limit;
    if (OUTPUT_BUFFER_SIZE - file.used < 2 * piece && !FLUSH(file)) return false;
    STORE_TRANSLATED(file, bytes, piece);
    bytes += piece;
    size -= piece;
  }
  return true;
}

bool OUTPUT_CLOSE(OUTPUT_FILE& file) {
  if (file.fd < 0) return true;
  bool written = FLUSH(file);
  // No retry on EINTR: Linux has released the descriptor by then (see INPUT_CLOSE).
  if (close(file.fd) != 0 && errno != EINTR) written = false;
  file.fd = -1;
  file.used = 0;
  return written;
}
