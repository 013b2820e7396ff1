// The times of files: reading a file's access and modification times, giving them to another,
// and the clock they are kept by.
#pragma once

#include <cstdint>

// A file's time: seconds since the start of 1970 (UTC) and the nanoseconds within that second.
struct FILE_TIME {
  std::int64_t seconds;
  std::int32_t nanoseconds;
};

// A file's last access and last modification, as precise as its file system keeps them
// (nanoseconds on Linux, 100-nanosecond steps on Windows).
struct FILE_TIMES {
  FILE_TIME accessed;
  FILE_TIME modified;
};

// True when `first` is earlier than `second`.
inline bool FILE_TIME_EARLIER(const FILE_TIME& first, const FILE_TIME& second) {
  return first.seconds < second.seconds ||
         (first.seconds == second.seconds && first.nanoseconds < second.nanoseconds);
}

// The times of the open file `handle`. False when the system cannot tell (errno set).
bool FILE_TIMES_OF(int handle, FILE_TIMES& times);

// The time now, on the clock file times are kept by.
FILE_TIME FILE_TIME_NOW();

// The times of what `name` leads to, links followed. False when the system cannot tell (errno
// set: ENOENT when it leads nowhere).
bool FILE_TIMES_OF_NAME(const char* name, FILE_TIMES& times);

// Gives the open file `handle` the access and modification times `times`, for after its last
// byte has been written. False on failure (errno set).
bool FILE_SET_TIMES(int handle, const FILE_TIMES& times);
