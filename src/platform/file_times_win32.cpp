// The times of files on Windows: FILETIME's 100-nanosecond steps, read and set on a handle.
// clang-format off
// First, so that the system headers after it find windows.h included and its clash undone.
#include "platform/windows_api_win32.h"
// clang-format on
#include <cstdint>

#include "platform/file_times.h"
#include "platform/files_win32.h"
#include "platform/system_errors_win32.h"

namespace {

// FILETIME counts 100-nanosecond steps from the start of 1601; FILE_TIME counts from 1970.
constexpr std::int64_t STEPS_PER_SECOND = 10'000'000;
constexpr std::int64_t STEPS_BEFORE_1970 = 116'444'736'000'000'000;

FILE_TIME TIME_OF(const FILETIME& time) {
  const auto steps =
      static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) -
      STEPS_BEFORE_1970;
  std::int64_t seconds = steps / STEPS_PER_SECOND;
  std::int64_t rest = steps % STEPS_PER_SECOND;
  if (rest < 0) {
    rest += STEPS_PER_SECOND;
    seconds--;
  }
  return {seconds, static_cast<std::int32_t>(rest * 100)};
}

FILETIME FILETIME_OF(const FILE_TIME& time) {
  const auto steps = static_cast<std::uint64_t>(time.seconds * STEPS_PER_SECOND +
                                                time.nanoseconds / 100 + STEPS_BEFORE_1970);
  return {static_cast<DWORD>(steps), static_cast<DWORD>(steps >> 32)};
}

bool TIMES_OF_HANDLE(HANDLE file, FILE_TIMES& times) {
  FILETIME accessed{};
  FILETIME modified{};
  if (!GetFileTime(file, nullptr, &accessed, &modified)) {
    SET_ERRNO(GetLastError());
    return false;
  }
  times = {TIME_OF(accessed), TIME_OF(modified)};
  return true;
}

}  // namespace

bool FILE_TIMES_OF(int handle, FILE_TIMES& times) {
  return TIMES_OF_HANDLE(SYSTEM_HANDLE(handle), times);
}

FILE_TIME FILE_TIME_NOW() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return TIME_OF(now);
}

bool FILE_TIMES_OF_NAME(const char* name, FILE_TIMES& times) {
  // Only the attributes are asked for, so a file whose contents may not be read still tells.
  const HANDLE file =
      OPEN_SYSTEM(name, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  if (file == INVALID_HANDLE_VALUE) {
    SET_ERRNO(GetLastError());
    return false;
  }
  const bool told = TIMES_OF_HANDLE(file, times);
  CloseHandle(file);
  return told;
}

bool FILE_SET_TIMES(int handle, const FILE_TIMES& times) {
  const FILETIME accessed = FILETIME_OF(times.accessed);
  const FILETIME modified = FILETIME_OF(times.modified);
  if (SetFileTime(SYSTEM_HANDLE(handle), nullptr, &accessed, &modified)) return true;
  SET_ERRNO(GetLastError());
  return false;
}
