// The input side of the file layer: raw, sequential, chunked reads.
#include "strip/input_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files.h"

namespace {

// Refills the chunk with one read: the bytes, 0 at the end, -1 on failure.
std::int64_t REFILL(INPUT_FILE& file) {
  const std::int64_t got = FILE_READ_SOME(file.fd, file.chunk, sizeof file.chunk);
  file.start = 0;
  file.end = got > 0 ? static_cast<std::size_t>(got) : 0;
  file.ended = got == 0;
  return got;
}

// Copies the next `wanted` bytes (at least 1) into `block` and returns how many, as
// INPUT_NEXT_BLOCK counts them.
int INPUT_READ(INPUT_FILE& file, unsigned char* block, int wanted) {
  int filled = 0;
  // Pipes and terminals may deliver less than a chunk; keep reading so that every block but the
  // last is whole.
  while (filled < wanted) {
    if (file.start == file.end) {
      if (file.read_errno != 0 || file.ended) break;
      const std::int64_t got = REFILL(file);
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

// Starts reading `handle` afresh, forgetting what was read before; false when it is not open.
bool ADOPT(INPUT_FILE& file, int handle) {
  file.start = file.end = 0;
  file.read_errno = 0;
  file.ended = false;
  file.fd = handle;
  return file.fd >= 0;
}

}  // namespace

bool INPUT_OPEN(INPUT_FILE& file, const char* name) {
  return ADOPT(file, FILE_OPEN_READ(name));
}

bool INPUT_OPEN_STANDARD(INPUT_FILE& file) {
  return ADOPT(file, FILE_STANDARD_INPUT());
}

std::int64_t INPUT_LENGTH_AHEAD(const INPUT_FILE& file) {
  return FILE_LENGTH_AHEAD(file.fd);
}

int INPUT_NEXT_BLOCK(INPUT_FILE& file, unsigned char** block, int wanted) {
  if (file.start == file.end && file.read_errno == 0) {
    // The end, once met, is kept: a terminal would wait for another Ctrl-D.
    if (file.ended) return 0;
    const std::int64_t got = REFILL(file);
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
  return FILE_SAMENESS_OF_NAME(file.fd, name) != FILE_SAMENESS::DIFFERENT;
}

bool INPUT_IS_SAME_FILE_AS(const INPUT_FILE& file, int handle) {
  return FILE_SAMENESS_OF(file.fd, handle) != FILE_SAMENESS::DIFFERENT;
}

bool INPUT_CLOSE(INPUT_FILE& file) {
  if (file.fd < 0) return true;
  const bool closed = FILE_CLOSE(file.fd);
  file.fd = -1;
  file.start = file.end = 0;
  return closed;
}
