// The input side of the file layer: a file opened raw and read in large chunks, handed out in
// blocks of the caller's size. When a regular file is larger than one chunk (and the system makes
// that pay: not on Windows), a reader thread of this layer reads the chunks after the first into
// a ring while the caller filters the one before, so that copying the bytes out of the system
// overlaps the caller's work. A caller that keeps waiting for the reader gains nothing from it:
// the reader is then stopped and the rest read on the caller's thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/system_error.h"

// Bytes asked of the system per read: one read serves 512 blocks, so system calls stay a small
// part of the cost. A multiple of the block size, so whole blocks never straddle two reads.
inline constexpr std::size_t INPUT_CHUNK_SIZE = 256 * 1024;

// Chunks in the ring: the one the caller reads from, one the reader fills, and one ready between
// them, so that neither side waits for the other on a passing hiccup.
inline constexpr unsigned INPUT_CHUNK_COUNT = 3;

// The largest block INPUT_NEXT_BLOCK hands out.
inline constexpr int INPUT_BLOCK_MAX = 512;

// What the caller and the reader thread share; every field but `thread` is guarded by `lock`.
struct INPUT_READER {
  std::thread thread;
  std::mutex lock;
  std::condition_variable chunk_read;      // the reader has filled a chunk, or has ended
  std::condition_variable chunk_released;  // the caller is done with a chunk, or is closing
  unsigned filled = 0;                     // chunks filled so far, the caller's first included
  unsigned released = 0;                   // chunks the caller is done with
  bool ended = false;                      // the reader met the end or a failure: no more come
  SYSTEM_ERROR read_error;                 // the reader's failed read's error; 0 while none
  bool closing = false;                    // the caller closes: the reader stops
  bool caller_waiting = false;             // the caller sleeps on `chunk_read`
  bool reader_waiting = false;             // the reader sleeps on `chunk_released`
  std::size_t sizes[INPUT_CHUNK_COUNT]{};  // the bytes in each filled chunk
};

// An input file and its chunks. Static instances are meant: the chunks are large.
struct INPUT_FILE {
  int fd = -1;
  unsigned char* chunk = nullptr;  // the chunk the caller reads from
  std::size_t start = 0;           // next unread byte in `chunk`
  std::size_t end = 0;             // one past the last valid byte in `chunk`
  SYSTEM_ERROR read_error;         // a failed read waiting to be reported after the bytes before it
  bool ended = false;      // a read has met the end: a terminal gives it once, for one Ctrl-D
  bool first_read = true;  // nothing read yet: a full first chunk may start the reader
  bool threaded = false;   // chunks come from the reader's ring
  bool holding = false;    // the caller reads a chunk the reader handed on
  unsigned waits = 0;      // times the caller found no chunk ready
  std::int64_t known_end = -1;  // the length the file had when it was looked at; -1 when unknown
  std::int64_t read_total = 0;  // bytes read into chunks so far
  INPUT_READER reader;
  alignas(4096) unsigned char chunks[INPUT_CHUNK_COUNT][INPUT_CHUNK_SIZE];
  // Where a block that straddles two short reads is put together.
  alignas(64) unsigned char assembled[INPUT_BLOCK_MAX];
};

// Opens `name` for reading, raw, and forgets any earlier state of `file`, which must be closed.
// False when the open fails, with errno set.
bool INPUT_OPEN(INPUT_FILE& file, const char* name);

// Reads the file `handle`, open for reading and at its start, as INPUT_OPEN's would be, whose
// length was `length` when it was looked at on that handle; a short read that ends there is its
// end, with no read more to find it. False when `handle` is not open.
bool INPUT_ADOPT(INPUT_FILE& file, int handle, std::int64_t length);

// INPUT_OPEN for a file to be replaced, which may turn out to be no regular one: the open never
// waits (for a FIFO's writer, say), as FILE_OPEN_TO_REPLACE opens, which tells `through_link`; a
// regular file is read as INPUT_OPEN reads it.
bool INPUT_OPEN_TO_REPLACE(INPUT_FILE& file, const char* name, bool& through_link);

// Reads standard input instead, from where it stands, and forgets any earlier state of `file`.
// False when standard input is not open.
bool INPUT_OPEN_STANDARD(INPUT_FILE& file);

// The bytes the open input holds from here to its end: its length for a regular file, -1 when
// that is known only at the end (a pipe, a terminal, a device).
std::int64_t INPUT_LENGTH_AHEAD(const INPUT_FILE& file);

// Points `block` at the next `wanted` bytes (1 to INPUT_BLOCK_MAX) inside the file's own buffers,
// where the caller may change them in place until its next call, and returns how many there are:
// `wanted` unless the file ends first, 0 at the end, -1 when a read fails (with errno set). Bytes
// read before a failure are handed out first; the failure comes with the next call, and with
// every call after it. A failure of the reader thread shows the same way, with its errno.
// INPUT_NEXT_BLOCK_AFTER_CHUNK is its part for a block the chunk held does not give whole: the
// next chunk, the end, a failure, or a block put together from short reads.
int INPUT_NEXT_BLOCK_AFTER_CHUNK(INPUT_FILE& file, unsigned char** block, int wanted);
inline int INPUT_NEXT_BLOCK(INPUT_FILE& file, unsigned char** block, int wanted) {
  // A whole block in the chunk, as on a regular file until its chunk is used up (the chunk is a
  // multiple of the block): handed out where it lies, with no call, for nearly every block.
  if (file.end - file.start >= static_cast<std::size_t>(wanted)) {
    *block = file.chunk + file.start;
    file.start += static_cast<std::size_t>(wanted);
    return wanted;
  }
  return INPUT_NEXT_BLOCK_AFTER_CHUNK(file, block, wanted);
}

// True when the next INPUT_NEXT_BLOCK of `wanted` bytes must read a stream, and that read would
// still wait after `ms` milliseconds for data that has not come (a pipe whose writer pauses).
bool INPUT_WOULD_WAIT(const INPUT_FILE& file, int wanted, int ms);

// The bytes read from the file and not yet handed out.
inline std::int64_t INPUT_BUFFERED(const INPUT_FILE& file) {
  return static_cast<std::int64_t>(file.end - file.start);
}

// True when `name` may name the same file as the open input, through any path, hard link or
// symbolic link: also when the system cannot tell the two apart. False when `name` does not exist.
bool INPUT_IS_NAMED_BY(const INPUT_FILE& file, const char* name);
// The same, telling in `nothing_there` when the look found no entry of that name at all.
bool INPUT_IS_NAMED_BY(const INPUT_FILE& file, const char* name, bool& nothing_there);

// True when the open `handle` may lead to the same file as the open input, as above.
bool INPUT_IS_SAME_FILE_AS(const INPUT_FILE& file, int handle);

// Ends the reader thread and closes the input; closing a file that is not open does nothing.
// False when the close fails.
bool INPUT_CLOSE(INPUT_FILE& file);
