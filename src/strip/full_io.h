// Whole reads and writes on descriptors: EINTR retried, short writes continued.
#pragma once

#include <sys/types.h>

#include <cstddef>

// Reads up to `size` bytes, retrying on EINTR: the count, 0 at the end, -1 on failure.
ssize_t READ_SOME(int fd, unsigned char* bytes, std::size_t size);

// Writes all `size` bytes, looping over short writes and retrying on EINTR. False on failure; a
// write that takes no bytes counts as a full disk (errno ENOSPC).
bool WRITE_ALL(int fd, const unsigned char* bytes, std::size_t size);
