// CHECK_EXIST: whether a named input is there to be stripped, and its length.
#pragma once

#include <cstdint>

// The input's length in bytes; 0 when it cannot be opened for reading, is empty, or is a directory.
std::int64_t CHECK_EXIST(const char* name);
