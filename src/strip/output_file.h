// The output side of the file layer: a file written through a ring of large buffers, each LF
// stored as CR LF the way a text-mode handle stores it. Once a first buffer is full, a writer
// thread of this layer writes the full buffers while the caller fills the next one, so that the
// caller's reading and filtering overlap the system's writing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

#include "platform/system_error.h"

#include "filter/uncached_store.h"

// Bytes gathered in one buffer before it is written. Each LF takes two bytes, so a piece of n
// input bytes needs at most 2n bytes of room. Measured against 64 KiB to 1 MiB on a 256 MiB
// file, with two to four buffers: 256 KiB, three of them, was the fastest, and the buffer being
// filled stays within a core's second-level cache.
inline constexpr std::size_t OUTPUT_BUFFER_SIZE = 256 * 1024;

// Buffers in the ring: one being filled while the writer writes another and a third waits, so
// that neither side waits for the other on a passing hiccup (two were up to 10 % slower).
inline constexpr unsigned OUTPUT_BUFFER_COUNT = 3;

// What the caller and the writer thread share; every field but `thread` and `failed` is guarded by
// `lock`.
struct OUTPUT_WRITER {
  std::thread thread;
  std::mutex lock;
  std::condition_variable buffer_handed;     // the caller has handed on a buffer, or is closing
  std::condition_variable buffer_written;    // the writer has finished a buffer
  unsigned handed = 0;                       // buffers handed to the writer so far
  unsigned written = 0;                      // buffers the writer has finished with
  bool closing = false;                      // no more buffers will come
  bool caller_waiting = false;               // the caller sleeps on `buffer_written`
  bool writer_waiting = false;               // the writer sleeps on `buffer_handed`
  SYSTEM_ERROR write_error;                  // the first failed write's error; 0 while none
  std::atomic<bool> failed{false};           // write_error is set: the caller looks at every call
  std::size_t sizes[OUTPUT_BUFFER_COUNT]{};  // the bytes in each handed buffer
};

// Input bytes translated through the tail at a time, once the writer thread runs.
inline constexpr std::size_t OUTPUT_TAIL_PIECE = 1024;

// The most room given in the tail: what a converter asks for a block, or for the head of a page.
inline constexpr std::size_t OUTPUT_TAIL_ROOM = 32 * 1024;

// An output file and its buffers. Static instances are meant: the buffers are large.
//
// Once the writer thread runs, the buffers are filled by uncached stores of whole lines (another
// core reads them), so the translated bytes, and the room given out, are first in `tail`: the
// line not yet whole stays there between calls, and goes into the buffer, by a plain copy, only
// when the buffer is handed on, or when more room is asked than the tail holds.
struct OUTPUT_FILE {
  int fd = -1;
  unsigned filling = 0;       // the buffer the caller's bytes go into
  std::size_t used = 0;       // bytes waiting in that buffer
  std::size_t pending = 0;    // bytes after those, still in `tail`
  bool failed = false;        // a write has failed; nothing more is written
  bool threaded = false;      // the writer thread runs: full buffers go to it
  bool room_in_tail = false;  // the last room given out is in `tail`
  OUTPUT_WRITER writer;
  alignas(4096) unsigned char buffers[OUTPUT_BUFFER_COUNT][OUTPUT_BUFFER_SIZE];
  // The line not yet whole and, after it, one piece's translation or the room given out.
  alignas(CACHE_LINE) unsigned char tail[CACHE_LINE + OUTPUT_TAIL_ROOM];
};

// Creates `name` or cuts it to zero length, opened for writing as an ordinary writable file
// (0666 less the umask), and forgets any earlier state of `file`, which must be closed. False
// when the open fails.
bool OUTPUT_OPEN(OUTPUT_FILE& file, const char* name);

// Writes to standard output instead, raw, and forgets any earlier state of `file`; closing the
// file closes standard output. False when standard output is not open.
bool OUTPUT_OPEN_STANDARD(OUTPUT_FILE& file);

// Takes over a descriptor already open for writing (a staged file created exclusively) and
// forgets any earlier state of `file`, which must be closed.
void OUTPUT_ADOPT(OUTPUT_FILE& file, int fd);

// Stores `size` bytes, each LF as CR LF; a full buffer goes to the writer thread, which is
// started for the first one (a file that fits one buffer is written at the close, with no
// thread). False when a write has failed or the disk is full (errno set): a failure of the
// writer thread shows at the next call after it. Every later call then fails too.
bool OUTPUT_WRITE(OUTPUT_FILE& file, const unsigned char* bytes, std::size_t size);

// The most room OUTPUT_ROOM gives at once.
inline constexpr std::size_t OUTPUT_ROOM_MAX = OUTPUT_BUFFER_SIZE / 2;

// Gives a place for up to `size` bytes (at most OUTPUT_ROOM_MAX) in the buffer being filled, or
// in its tail, handing that buffer on first when it has less room, so that a writer can put its
// bytes there with no copy of its own. They are stored exactly as put, with no line-end
// translation, once OUTPUT_COMMIT says how many there are. Null when a write has failed (errno
// set), as for OUTPUT_WRITE.
unsigned char* OUTPUT_ROOM(OUTPUT_FILE& file, std::size_t size);

// Keeps the first `used` bytes put at the place the last OUTPUT_ROOM gave (at most its `size`).
void OUTPUT_COMMIT(OUTPUT_FILE& file, std::size_t used);

// OUTPUT_CLOSE but for the close: the file's handle is given back in `handle` (-1 when it was not
// open), the caller's to close. False when a write fails or an earlier write had failed.
bool OUTPUT_FINISH(OUTPUT_FILE& file, int& handle);

// Writes out what is buffered, waits for the writer thread to finish, and closes the file; a
// file that is not open gives true. False when a write or the close fails, or an earlier write
// had failed; the file is closed and the thread ended in every case.
bool OUTPUT_CLOSE(OUTPUT_FILE& file);
