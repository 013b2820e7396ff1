// The input side of the file layer: a file opened raw and read in large chunks, handed out in
// blocks of the caller's size.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes asked of the system per read: one read serves 512 blocks, so system calls stay a small
// part of the cost. A multiple of the block size, so whole blocks never straddle two reads.
inline constexpr std::size_t INPUT_CHUNK_SIZE = 256 * 1024;

// The largest block INPUT_NEXT_BLOCK hands out.
inline constexpr int INPUT_BLOCK_MAX = 512;

// An input file and its read-ahead chunk. Static instances are meant: the chunk is large.
struct INPUT_FILE {
  int fd = -1;
  std::size_t start = 0;  // next unread byte in `chunk`
  std::size_t end = 0;    // one past the last valid byte in `chunk`
  int read_errno = 0;     // a failed read waiting to be reported after the bytes before it
  bool ended = false;     // a read has met the end: a terminal gives it once, for one Ctrl-D
  alignas(4096) unsigned char chunk[INPUT_CHUNK_SIZE];
  // Where a block that straddles two short reads is put together.
  alignas(64) unsigned char assembled[INPUT_BLOCK_MAX];
};

// Opens `name` for reading, raw, and forgets any earlier state of `file`. False when the open
// fails, with errno set.
bool INPUT_OPEN(INPUT_FILE& file, const char* name);

// Reads standard input instead, from where it stands, and forgets any earlier state of `file`.
// False when standard input is not open.
bool INPUT_OPEN_STANDARD(INPUT_FILE& file);

// The bytes the open input holds from here to its end: its length for a regular file, -1 when
// that is known only at the end (a pipe, a terminal, a device).
std::int64_t INPUT_LENGTH_AHEAD(const INPUT_FILE& file);

// Points `block` at the next `wanted` bytes (1 to INPUT_BLOCK_MAX) inside the file's own buffers,
// where the caller may change them in place until its next call, and returns how many there are:
// `wanted` unless the file ends first, 0 at the end, -1 when a read fails (with errno set). Bytes
// read before a failure are handed out first; the failure comes with the next call.
int INPUT_NEXT_BLOCK(INPUT_FILE& file, unsigned char** block, int wanted);

// True when `name` may name the same file as the open input, through any path, hard link or
// symbolic link: also when the system cannot tell the two apart. False when `name` does not exist.
bool INPUT_IS_NAMED_BY(const INPUT_FILE& file, const char* name);

// True when the open `handle` may lead to the same file as the open input, as above.
bool INPUT_IS_SAME_FILE_AS(const INPUT_FILE& file, int handle);

// Closes the input; closing a file that is not open does nothing. False when the close fails.
bool INPUT_CLOSE(INPUT_FILE& file);
