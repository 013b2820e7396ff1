// The times of files on POSIX systems: nanoseconds, from stat and futimens.
#include <sys/stat.h>
#include <time.h>

#include "platform/file_times.h"

namespace {

FILE_TIME TIME_OF(const timespec& time) {
  // The nanoseconds stay below 1,000,000,000 and fit 32 bits. They count forward even before 1970:
  // half a second before it is -1 seconds and 500,000,000 nanoseconds.
  return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::int32_t>(time.tv_nsec)};
}

FILE_TIMES TIMES_OF(const struct stat& info) {
  return {TIME_OF(info.st_atim), TIME_OF(info.st_mtim)};
}

timespec TIMESPEC_OF(const FILE_TIME& time) {
  timespec stamp{};
  stamp.tv_sec = static_cast<time_t>(time.seconds);
  stamp.tv_nsec = time.nanoseconds;
  return stamp;
}

}  // namespace

bool FILE_TIMES_OF(int handle, FILE_TIMES& times) {
  struct stat info {};
  if (fstat(handle, &info) != 0) return false;
  times = TIMES_OF(info);
  return true;
}

FILE_TIME FILE_TIME_NOW() {
  timespec now{};
  // The realtime clock counts from 1970 as file times do, so its result can be compared with
  // theirs.
  clock_gettime(CLOCK_REALTIME, &now);
  return TIME_OF(now);
}

bool FILE_TIMES_OF_NAME(const char* name, FILE_TIMES& times) {
  struct stat info {};
  if (stat(name, &info) != 0) return false;
  times = TIMES_OF(info);
  return true;
}

bool FILE_SET_TIMES(int handle, const FILE_TIMES& times) {
  // The order is fixed by futimens: access time first, then modification time.
  const timespec both[2] = {TIMESPEC_OF(times.accessed), TIMESPEC_OF(times.modified)};
  return futimens(handle, both) == 0;
}
