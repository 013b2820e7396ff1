// The input side of the file layer: raw, sequential, chunked reads, and the reader thread that
// reads ahead into a ring of chunks.
#include "strip/input_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/threads.h"

namespace {

// The reader thread: fills each free chunk in turn with one read, until the end, a failed read or
// the caller's close. A short read is not the end: a growing file or a failing one gives them.
void READ_AHEAD(void* argument) {
  INPUT_FILE& file = *static_cast<INPUT_FILE*>(argument);
  INPUT_READER& reader = file.reader;
  std::unique_lock<std::mutex> hold(reader.lock);
  for (;;) {
    while (reader.filled - reader.released >= INPUT_CHUNK_COUNT && !reader.closing) {
      reader.reader_waiting = true;
      reader.chunk_released.wait(hold);
      reader.reader_waiting = false;
    }
    if (reader.closing) return;
    const unsigned slot = reader.filled % INPUT_CHUNK_COUNT;
    // The free chunk is the reader's until `filled` passes it, so it is read into unlocked.
    hold.unlock();
    const std::int64_t got = FILE_READ_SOME(file.fd, file.chunks[slot], INPUT_CHUNK_SIZE);
    SYSTEM_ERROR error;
    if (got < 0) error = errno != 0 ? LAST_SYSTEM_ERROR() : SYSTEM_ERROR{EIO, 0};
    hold.lock();
    if (got > 0) {
      reader.sizes[slot] = static_cast<std::size_t>(got);
      ++reader.filled;
    } else {
      reader.ended = true;
      reader.read_error = error;
    }
    if (reader.caller_waiting) reader.chunk_read.notify_one();
    if (reader.ended) return;
  }
}

// Starts the reader after the caller's first chunk, which it keeps reading, when the system says
// it pays: a regular file with more bytes after a full first chunk. A pipe, a terminal or a
// small file is read on the caller's thread alone.
void START_READER(INPUT_FILE& file) {
  if (!FILE_WORTH_READING_AHEAD(file.fd)) return;
  INPUT_READER& reader = file.reader;
  reader.filled = 1;
  reader.released = 0;
  reader.ended = false;
  reader.read_error = {};
  reader.closing = false;
  file.waits = 0;
  file.threaded = START_THREAD_WITHOUT_SIGNALS(reader.thread, READ_AHEAD, &file);
  file.holding = file.threaded;
}

// When the caller keeps finding no chunk ready, it does little with each byte (an input stripped
// to nothing): the copy is then the whole cost wherever it runs, and each wait for the thread
// costs a sleep and a wake-up on top, so the reader is stopped and the rest read on the caller's
// thread. It is stopped once the caller has waited more than WAITS_ALLOWED times and for more
// than one chunk in WAITED_SHARE. On the 256 MiB corpus the caller waited 1 to 12 times in 1024
// chunks, on a busy machine; on an input of 0x01 bytes, for 940 of them.
constexpr unsigned WAITS_ALLOWED = 16;
constexpr unsigned WAITED_SHARE = 4;

// What TAKE_NEXT_CHUNK gives once the reader is stopped and its last chunk taken.
constexpr std::int64_t READ_HERE = -2;

// Ends the reader thread after its current read; what it read stays in the ring.
void STOP_READER(INPUT_FILE& file, std::unique_lock<std::mutex>& hold) {
  file.reader.closing = true;
  file.reader.chunk_released.notify_one();
  hold.unlock();
  file.reader.thread.join();
  hold.lock();
}

// Gives the chunk the caller holds back to the reader and waits for the next one: its bytes, 0
// at the end, -1 after a failed read (errno set), READ_HERE when the reader has been stopped and
// its ring is empty.
std::int64_t TAKE_NEXT_CHUNK(INPUT_FILE& file) {
  INPUT_READER& reader = file.reader;
  std::unique_lock<std::mutex> hold(reader.lock);
  if (file.holding) {
    ++reader.released;
    file.holding = false;
    if (reader.reader_waiting) reader.chunk_released.notify_one();
  }
  while (reader.filled == reader.released && !reader.ended) {
    if (!reader.thread.joinable()) return READ_HERE;
    if (++file.waits > WAITS_ALLOWED && file.waits * WAITED_SHARE > reader.released) {
      STOP_READER(file, hold);
      continue;
    }
    reader.caller_waiting = true;
    reader.chunk_read.wait(hold);
    reader.caller_waiting = false;
  }
  if (reader.filled == reader.released) {
    if (reader.read_error.number == 0) return 0;
    SET_SYSTEM_ERROR(reader.read_error);
    return -1;
  }
  const unsigned slot = reader.released % INPUT_CHUNK_COUNT;
  file.holding = true;
  file.chunk = file.chunks[slot];
  return static_cast<std::int64_t>(reader.sizes[slot]);
}

// Refills the chunk: the bytes, 0 at the end, -1 on failure (errno set).
std::int64_t REFILL(INPUT_FILE& file) {
  std::int64_t got = file.threaded ? TAKE_NEXT_CHUNK(file) : READ_HERE;
  if (got == READ_HERE) {
    // Every chunk of the ring is free again once a stopped reader's last one is taken.
    file.threaded = false;
    file.chunk = file.chunks[0];
    got = FILE_READ_SOME(file.fd, file.chunk, INPUT_CHUNK_SIZE);
    if (file.first_read && got == static_cast<std::int64_t>(INPUT_CHUNK_SIZE)) START_READER(file);
    file.first_read = false;
    // A short read of a file reaching the length it had when looked at is where it ended then,
    // as a read of nothing would show: one that grew first gives more, one that shrank less, and
    // a failing one less, its failure coming with a read more.
    if (got > 0 && got < static_cast<std::int64_t>(INPUT_CHUNK_SIZE) &&
        file.read_total + got == file.known_end) {
      file.read_total += got;
      file.start = 0;
      file.end = static_cast<std::size_t>(got);
      file.ended = true;
      return got;
    }
  }
  if (got > 0) file.read_total += got;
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
      if (file.read_error.number != 0 || file.ended) break;
      const std::int64_t got = REFILL(file);
      if (got == 0) break;
      if (got < 0) {
        file.read_error = LAST_SYSTEM_ERROR();
        break;
      }
    }
    std::size_t take = file.end - file.start;
    if (take > static_cast<std::size_t>(wanted - filled)) take = wanted - filled;
    std::memcpy(block + filled, file.chunk + file.start, take);
    file.start += take;
    filled += static_cast<int>(take);
  }
  if (filled == 0 && file.read_error.number != 0) {
    SET_SYSTEM_ERROR(file.read_error);
    return -1;
  }
  return filled;
}

// Starts reading `handle` afresh, forgetting what was read before; false when it is not open.
bool ADOPT(INPUT_FILE& file, int handle) {
  file.chunk = file.chunks[0];
  file.start = file.end = 0;
  file.read_error = {};
  file.ended = false;
  file.first_read = true;
  file.threaded = false;
  file.holding = false;
  file.fd = handle;
  file.known_end = -1;
  file.read_total = 0;
  return file.fd >= 0;
}

}  // namespace

bool INPUT_OPEN(INPUT_FILE& file, const char* name) {
  return ADOPT(file, FILE_OPEN_READ(name));
}

bool INPUT_ADOPT(INPUT_FILE& file, int handle, std::int64_t length) {
  const bool open = ADOPT(file, handle);
  file.known_end = length;
  return open;
}

bool INPUT_OPEN_TO_REPLACE(INPUT_FILE& file, const char* name, bool& through_link) {
  return ADOPT(file, FILE_OPEN_TO_REPLACE(name, through_link));
}

bool INPUT_OPEN_STANDARD(INPUT_FILE& file) {
  return ADOPT(file, FILE_STANDARD_INPUT());
}

std::int64_t INPUT_LENGTH_AHEAD(const INPUT_FILE& file) {
  return FILE_LENGTH_AHEAD(file.fd);
}

int INPUT_NEXT_BLOCK_AFTER_CHUNK(INPUT_FILE& file, unsigned char** block, int wanted) {
  if (file.start == file.end && file.read_error.number == 0) {
    // The end, once met, is kept: a terminal would wait for another Ctrl-D.
    if (file.ended) return 0;
    const std::int64_t got = REFILL(file);
    if (got == 0) return 0;
    if (got < 0) {
      file.read_error = LAST_SYSTEM_ERROR();
      return -1;
    }
  }
  // A whole block in the next chunk.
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

bool INPUT_IS_NAMED_BY(const INPUT_FILE& file, const char* name, bool& nothing_there) {
  return FILE_SAMENESS_OF_NAME(file.fd, name, nothing_there) != FILE_SAMENESS::DIFFERENT;
}

bool INPUT_IS_SAME_FILE_AS(const INPUT_FILE& file, int handle) {
  return FILE_SAMENESS_OF(file.fd, handle) != FILE_SAMENESS::DIFFERENT;
}

bool INPUT_CLOSE(INPUT_FILE& file) {
  if (file.fd < 0) return true;
  if (file.reader.thread.joinable()) {
    std::unique_lock<std::mutex> hold(file.reader.lock);
    STOP_READER(file, hold);
  }
  file.threaded = false;
  file.holding = false;
  const bool closed = FILE_CLOSE(file.fd);
  file.fd = -1;
  file.start = file.end = 0;
  return closed;
}

bool INPUT_WOULD_WAIT(const INPUT_FILE& file, int wanted, int ms) {
  if (file.end - file.start >= static_cast<std::size_t>(wanted)) return false;
  if (file.threaded || file.ended || file.read_error.number != 0) return false;
  return FILE_READ_WOULD_WAIT(file.fd, ms);
}
