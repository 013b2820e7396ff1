// CHECK_EXIST: whether a named input is there to be stripped, and its length.
#pragma once

#include <cstdint>

// What CHECK_EXIST gives for a stream (a pipe, a FIFO, a character device): it is read as
// standard input is, its length known only at its end.
inline constexpr std::int64_t STREAM_LENGTH = -1;

// The input's length in bytes, STREAM_LENGTH for a stream; 0 when it cannot be opened for
// reading, is an empty file, or is a directory. `why_not` then tells which: the errno of the
// failed open, EISDIR for a directory, 0 for a file that is there but empty.
std::int64_t CHECK_EXIST(const char* name, int& why_not);
std::int64_t CHECK_EXIST(const char* name);
