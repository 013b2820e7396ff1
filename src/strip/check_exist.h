// CHECK_EXIST: whether a named input is there to be stripped, and its length; the handle it
// opened stays open for the read that follows.
#pragma once

#include <cstdint>

// What CHECK_EXIST gives for a stream (a pipe, a FIFO, a character device): it is read as
// standard input is, its length known only at its end.
inline constexpr std::int64_t STREAM_LENGTH = -1;

// The input's length in bytes, STREAM_LENGTH for a stream; 0 when it cannot be opened for
// reading, is an empty file, or is a directory. `why_not` then tells which: the errno of the
// failed open, EISDIR for a directory, 0 for a file that is there but empty. A file it gives a
// length for stays open, for TAKE_CHECKED_INPUT, until the next check.
std::int64_t CHECK_EXIST(const char* name, int& why_not);
std::int64_t CHECK_EXIST(const char* name);

// The handle the last CHECK_EXIST opened, when it checked `name`, with the length it found: the
// caller reads it and closes it. -1 when it checked another name (that handle is then closed).
int TAKE_CHECKED_INPUT(const char* name, std::int64_t& length);
