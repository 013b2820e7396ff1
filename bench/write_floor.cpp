// vornstrip_write_floor: writes a given number of bytes to a new file from one buffer, in writes
// of the output layer's buffer size through the file layer's own calls, and nothing else: the
// least any program that writes that output can take, since every output byte is written once.
//
// With --handed the same writes are made by a second thread from a ring of buffers as many and
// as large as the output layer's, each filled first on the main thread from the one buffer by the
// output layer's uncached stores: what handing the bytes to a writer thread costs by itself, before
// any work is done on them.
//
// usage: vornstrip_write_floor [--handed] SIZE_IN_BYTES OUTPUT
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "filter/uncached_store.h"
#include "platform/files.h"
#include "strip/output_file.h"

namespace {

// The one buffer, as large as one of the output layer's, its pages touched before the first write
// so that the writes alone are measured.
alignas(4096) unsigned char BUFFER[OUTPUT_BUFFER_SIZE];

// The ring of --handed and what its two threads share, guarded by `lock`.
alignas(4096) unsigned char RING[OUTPUT_BUFFER_COUNT][OUTPUT_BUFFER_SIZE];
struct HAND_OVER {
  std::mutex lock;
  std::condition_variable filled_one;
  std::condition_variable written_one;
  unsigned long long filled = 0;
  unsigned long long written = 0;
  std::size_t sizes[OUTPUT_BUFFER_COUNT]{};
  int failed_errno = 0;  // the writer's failed write; it stops there
  bool ended = false;    // no more buffers come
};
HAND_OVER HAND;

int USAGE() {
  std::fprintf(stderr, "usage: vornstrip_write_floor [--handed] SIZE_IN_BYTES OUTPUT\n");
  return 2;
}

int FAILED(const char* name) {
  std::fprintf(stderr, "vornstrip_write_floor: %s: %s\n", name, std::strerror(errno));
  return 1;
}

std::size_t PIECE(unsigned long long left) {
  return left < sizeof BUFFER ? static_cast<std::size_t>(left) : sizeof BUFFER;
}

void WRITE_HANDED(int fd) {
  std::unique_lock<std::mutex> hold(HAND.lock);
  for (;;) {
    while (HAND.written == HAND.filled && !HAND.ended) HAND.filled_one.wait(hold);
    if (HAND.written == HAND.filled) return;
    const unsigned slot = HAND.written % OUTPUT_BUFFER_COUNT;
    hold.unlock();
    const bool wrote = FILE_WRITE_ALL(fd, RING[slot], HAND.sizes[slot]);
    const int error = errno;
    hold.lock();
    if (!wrote) {
      HAND.failed_errno = error != 0 ? error : EIO;
      HAND.written_one.notify_one();
      return;
    }
    ++HAND.written;
    HAND.written_one.notify_one();
  }
}

// False when the writer failed, with errno set.
bool HAND_ALL(int fd, unsigned long long left) {
  std::thread writer(WRITE_HANDED, fd);
  bool wrote = true;
  while (left > 0 && wrote) {
    const std::size_t piece = PIECE(left);
    unsigned slot = 0;
    {
      std::unique_lock<std::mutex> hold(HAND.lock);
      while (HAND.filled - HAND.written >= OUTPUT_BUFFER_COUNT && HAND.failed_errno == 0) {
        HAND.written_one.wait(hold);
      }
      wrote = HAND.failed_errno == 0;
      slot = HAND.filled % OUTPUT_BUFFER_COUNT;
    }
    if (!wrote) break;
    // Whole lines: the buffer's size is a multiple of one, and the bytes past the piece unwritten.
    const std::size_t lines = (piece + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE;
    STORE_LINES_UNCACHED(RING[slot], BUFFER, lines);
    UNCACHED_STORES_DONE();
    std::lock_guard<std::mutex> hold(HAND.lock);
    HAND.sizes[slot] = piece;
    ++HAND.filled;
    HAND.filled_one.notify_one();
    left -= piece;
  }
  {
    std::lock_guard<std::mutex> hold(HAND.lock);
    HAND.ended = true;
    HAND.filled_one.notify_one();
  }
  writer.join();
  errno = HAND.failed_errno;
  return HAND.failed_errno == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool handed = argc == 4 && std::strcmp(argv[1], "--handed") == 0;
  if (argc != 3 && !handed) return USAGE();
  const char* size_text = argv[argc - 2];
  const char* output = argv[argc - 1];
  char* end = nullptr;
  errno = 0;
  unsigned long long left = std::strtoull(size_text, &end, 10);
  if (end == size_text || *end != '\0' || errno != 0) return USAGE();

  for (std::size_t i = 0; i < sizeof BUFFER; ++i)
    BUFFER[i] = i % 72 == 70 ? '\r' : i % 72 == 71 ? '\n' : 'a';
  const int fd = FILE_CREATE(output);
  if (fd < 0) return FAILED(output);
  if (handed) {
    if (!HAND_ALL(fd, left)) return FAILED(output);
  } else {
    while (left > 0) {
      const std::size_t piece = PIECE(left);
      if (!FILE_WRITE_ALL(fd, BUFFER, piece)) return FAILED(output);
      left -= piece;
    }
  }
  if (!FILE_CLOSE(fd)) return FAILED(output);
  return 0;
}
