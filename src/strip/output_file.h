// The output side of the file layer: a file written through a large buffer, each LF stored as
// CR LF the way a text-mode handle stores it.
#pragma once

#include <cstddef>

// Bytes gathered before one write to the system. Each LF takes two bytes, so a piece of n input
// bytes needs at most 2n bytes of room.
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 256 * 1024;

// An output file and its buffer. Static instances are meant: the buffer is large.
struct OUTPUT_FILE {
  int fd = -1;
  std::size_t used = 0;  // bytes waiting in `buffer`
  bool failed = false;   // a write has failed; nothing more is written
  alignas(4096) unsigned char buffer[OUTPUT_BUFFER_SIZE];
};

// Creates `name` or cuts it to zero length, opened for writing as an ordinary writable file
// (0666 less the umask), and forgets any earlier state of `file`. False when the open fails.
bool OUTPUT_OPEN(OUTPUT_FILE& file, const char* name);

// Takes over a descriptor already open for writing (a staged file created exclusively) and
// forgets any earlier state of `file`.
void OUTPUT_ADOPT(OUTPUT_FILE& file, int fd);

// Stores `size` bytes, each LF as CR LF, writing the buffer out whenever it fills. False when a
// write fails or the disk is full (errno set); every later call then fails too.
bool OUTPUT_WRITE(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size);

// Writes out what is buffered and closes the file; a file that is not open gives true. False
// when the last write or the close fails, or an earlier write had failed; the file is closed in
// every case.
bool OUTPUT_CLOSE(OUTPUT_FILE& file);
