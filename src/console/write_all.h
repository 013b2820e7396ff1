// Writing a whole byte range to a file descriptor, for the terminal and the transcript.
#pragma once

#include <cstddef>

// Writes all `length` bytes, retrying after EINTR and looping on short writes. Returns false on any
// other error or when write() accepts nothing. Async-signal-safe: only write() is called.
bool WRITE_ALL(int fd, const char* data, size_t length);
