// The output side of the file layer: LF to CR LF translation into a ring of buffers, and the
// writer thread that writes the full ones.
#include "strip/output_file.h"

#include <cerrno>
#include <cstring>

#include "filter/line_ends.h"
#include "filter/uncached_store.h"
#include "platform/files.h"
#include "platform/threads.h"

namespace {

static_assert(2 * OUTPUT_TAIL_PIECE <= OUTPUT_TAIL_ROOM);

// The writer thread: writes each handed buffer in turn until the caller closes. After a failed
// write it writes nothing more, and only marks the buffers done so that the caller never waits
// on them.
void WRITE_HANDED_BUFFERS(void* argument) {
  OUTPUT_FILE* const file = static_cast<OUTPUT_FILE*>(argument);
  OUTPUT_WRITER& writer = file->writer;
  std::unique_lock<std::mutex> hold(writer.lock);
  for (;;) {
    while (writer.written == writer.handed && !writer.closing) {
      writer.writer_waiting = true;
      writer.buffer_handed.wait(hold);
      writer.writer_waiting = false;
    }
    if (writer.written == writer.handed) return;  // closing, and every buffer written
    const unsigned slot = writer.written % OUTPUT_BUFFER_COUNT;
    const std::size_t size = writer.sizes[slot];
    const bool write = writer.write_error.number == 0;
    // The buffer is the writer's until `written` passes it, so it is written unlocked.
    hold.unlock();
    SYSTEM_ERROR error;
    if (write && !FILE_WRITE_ALL(file->fd, file->buffers[slot], size)) error = LAST_SYSTEM_ERROR();
    hold.lock();
    if (error.number != 0) {
      writer.write_error = error;
      writer.failed.store(true, std::memory_order_release);
    }
    ++writer.written;
    if (writer.caller_waiting) writer.buffer_written.notify_one();
  }
}

// Marks the first failure, with its error (met here or on the writer thread), and fails.
bool FAIL(OUTPUT_FILE& file, SYSTEM_ERROR error) {
  file.failed = true;
  SET_SYSTEM_ERROR(error);
  return false;
}

// Writes the filling buffer on this thread.
bool WRITE_HERE(OUTPUT_FILE& file) {
  if (!FILE_WRITE_ALL(file.fd, file.buffers[file.filling], file.used))
    return FAIL(file, LAST_SYSTEM_ERROR());
  file.used = 0;
  return true;
}

// Puts the bytes still in the tail after the buffer's own and makes every store to the buffer
// seen by the writer thread before it is handed over.
void SETTLE_TAIL(OUTPUT_FILE& file) {
  if (file.pending > 0) {
    std::memcpy(file.buffers[file.filling] + file.used, file.tail, file.pending);
    file.used += file.pending;
    file.pending = 0;
  }
  if (file.threaded) UNCACHED_STORES_DONE();
}

// Hands the full buffer to the writer and waits until the next one is free. Without a thread
// (none could be started) the buffer is written here.
bool HAND_ON(OUTPUT_FILE& file) {
  SETTLE_TAIL(file);
  if (!file.threaded) {
    file.threaded = START_THREAD_WITHOUT_SIGNALS(file.writer.thread, WRITE_HANDED_BUFFERS, &file);
  }
  if (!file.threaded) return WRITE_HERE(file);
  OUTPUT_WRITER& writer = file.writer;
  std::unique_lock<std::mutex> hold(writer.lock);
  writer.sizes[file.filling] = file.used;
  ++writer.handed;
  if (writer.writer_waiting) writer.buffer_handed.notify_one();
  // The next buffer is free once the writer is done with the one handed a ring ago.
  while (writer.handed - writer.written >= OUTPUT_BUFFER_COUNT && writer.write_error.number == 0) {
    writer.caller_waiting = true;
    writer.buffer_written.wait(hold);
    writer.caller_waiting = false;
  }
  if (writer.write_error.number != 0) return FAIL(file, writer.write_error);
  file.filling = writer.handed % OUTPUT_BUFFER_COUNT;
  file.used = 0;
  return true;
}

// The error of the writer thread's failed write.
SYSTEM_ERROR WRITER_ERROR(OUTPUT_FILE& file) {
  std::lock_guard<std::mutex> hold(file.writer.lock);
  return file.writer.write_error;
}

// Hands on the last bytes and waits for the writer to end; gives the error of its first failed
// write, or none (0).
SYSTEM_ERROR FINISH_WRITER(OUTPUT_FILE& file) {
  OUTPUT_WRITER& writer = file.writer;
  SETTLE_TAIL(file);
  {
    std::lock_guard<std::mutex> hold(writer.lock);
    if (!file.failed && file.used > 0) {
      writer.sizes[file.filling] = file.used;
      ++writer.handed;
    }
    writer.closing = true;
    writer.buffer_handed.notify_one();
  }
  writer.thread.join();
  file.threaded = false;
  return writer.write_error;
}

void RESET(OUTPUT_FILE& file, int fd) {
  file.fd = fd;
  file.filling = 0;
  file.used = 0;
  file.pending = 0;
  file.room_in_tail = false;
  file.failed = false;
  file.threaded = false;
  file.writer.handed = 0;
  file.writer.written = 0;
  file.writer.closing = false;
  file.writer.write_error = {};
  file.writer.failed.store(false, std::memory_order_relaxed);
}

}  // namespace

bool OUTPUT_OPEN(OUTPUT_FILE& file, const char* name) {
  RESET(file, FILE_CREATE(name));
  return file.fd >= 0;
}

bool OUTPUT_OPEN_STANDARD(OUTPUT_FILE& file) {
  OUTPUT_ADOPT(file, FILE_STANDARD_OUTPUT());
  return file.fd >= 0;
}

void OUTPUT_ADOPT(OUTPUT_FILE& file, int fd) {
  RESET(file, fd);
}

// Room for `size` bytes (at most OUTPUT_TAIL_ROOM) after the bytes the tail holds, handing the
// buffer on first when it has less; null when that fails.
unsigned char* ROOM_IN_TAIL(OUTPUT_FILE& file, std::size_t size) {
  if (OUTPUT_BUFFER_SIZE - file.used - file.pending < size && !HAND_ON(file)) return nullptr;
  if (file.pending == 0 && file.used % CACHE_LINE != 0) {
    // Bytes put straight into the buffer end inside a line: it is finished in the tail.
    file.pending = file.used % CACHE_LINE;
    file.used -= file.pending;
    std::memcpy(file.tail, file.buffers[file.filling] + file.used, file.pending);
  }
  return file.tail + file.pending;
}

// Keeps `size` bytes put in the room ROOM_IN_TAIL gave: the lines they make whole go into the
// buffer, and the rest stays at the front of the tail.
void KEEP_IN_TAIL(OUTPUT_FILE& file, std::size_t size) {
  const std::size_t held = file.pending + size;
  const std::size_t whole = held - held % CACHE_LINE;
  STORE_LINES_UNCACHED(file.buffers[file.filling] + file.used, file.tail, whole);
  file.used += whole;
  file.pending = held - whole;
  if (whole > 0) std::memcpy(file.tail, file.tail + whole, file.pending);
}

// OUTPUT_WRITE once the writer thread runs: each piece is translated into the tail, and the
// lines it makes whole go into the buffer by uncached stores (OUTPUT_ROOM gives room there too
// for the converters' forms). On a 256 MiB file, with the two threads on cores of different dies
// (most runs on a virtual machine whose cores are spread), this took a run from 134 ms to 114 ms;
// on one core it made no difference, on two cores of one die 1 % (131 against 130 ms).
bool WRITE_THROUGH_TAIL(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const std::size_t piece = size < OUTPUT_TAIL_PIECE ? size : OUTPUT_TAIL_PIECE;
    unsigned char* const room = ROOM_IN_TAIL(file, 2 * piece);
    if (room == nullptr) return false;
    KEEP_IN_TAIL(file, static_cast<std::size_t>(STORE_CR_LF(room, bytes, piece) - room));
    bytes += piece;
    size -= piece;
  }
  return true;
}

bool OUTPUT_WRITE(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size) {
  if (file.failed) return false;
  // A failure of the writer thread shows at the first call after it.
  if (file.threaded && file.writer.failed.load(std::memory_order_acquire)) {
    return FAIL(file, WRITER_ERROR(file));
  }
  if (file.threaded && UNCACHED_STORES_BYPASS) return WRITE_THROUGH_TAIL(file, bytes, size);
  constexpr std::size_t piece_limit = OUTPUT_BUFFER_SIZE / 2;
  while (size > 0) {
    const std::size_t piece = size < piece_limit ? size : piece_limit;
    if (OUTPUT_BUFFER_SIZE - file.used < 2 * piece && !HAND_ON(file)) return false;
    unsigned char* const buffer = file.buffers[file.filling];
    file.used = static_cast<std::size_t>(STORE_CR_LF(buffer + file.used, bytes, piece) - buffer);
    bytes += piece;
    size -= piece;
  }
  return true;
}

unsigned char* OUTPUT_ROOM(OUTPUT_FILE& file, std::size_t size) {
  if (file.failed) return nullptr;
  if (file.threaded && file.writer.failed.load(std::memory_order_acquire)) {
    FAIL(file, WRITER_ERROR(file));
    return nullptr;
  }
  file.room_in_tail = file.threaded && UNCACHED_STORES_BYPASS && size <= OUTPUT_TAIL_ROOM;
  if (file.room_in_tail) return ROOM_IN_TAIL(file, size);
  SETTLE_TAIL(file);
  if (OUTPUT_BUFFER_SIZE - file.used < size && !HAND_ON(file)) return nullptr;
  return file.buffers[file.filling] + file.used;
}

void OUTPUT_COMMIT(OUTPUT_FILE& file, std::size_t used) {
  if (file.room_in_tail) {
    file.room_in_tail = false;
    KEEP_IN_TAIL(file, used);
    return;
  }
  file.used += used;
}

bool OUTPUT_FINISH(OUTPUT_FILE& file, int& handle) {
  handle = file.fd;
  if (file.fd < 0) return true;
  bool written = !file.failed;
  if (file.threaded) {
    const SYSTEM_ERROR error = FINISH_WRITER(file);
    if (error.number != 0) written = FAIL(file, error);
  } else if (written) {
    written = WRITE_HERE(file);
  }
  file.fd = -1;
  file.used = 0;
  return written;
}

bool OUTPUT_CLOSE(OUTPUT_FILE& file) {
  int handle = -1;
  bool written = OUTPUT_FINISH(file, handle);
  if (handle >= 0 && !FILE_CLOSE(handle)) written = false;
  return written;
}
