// CHECK_EXIST: whether a named input is there to be stripped, and its length.
#pragma once

#include <cstdint>

// The input's length in bytes; 0 when it cannot be opened for reading, is empty, or is a
// directory. `why_not` then tells which: the errno of the failed open, EISDIR for a directory,
// 0 for a file that is there but empty.
std::int64_t CHECK_EXIST(const char* name, int& why_not);
std::int64_t CHECK_EXIST(const char* name);
