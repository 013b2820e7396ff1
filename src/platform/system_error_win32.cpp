// The system's errors on Windows: every failure of this layer sets errno for the layers above
// and keeps, for this thread, the system error it came from, whose words are the ones shown.
// clang-format off
// First, so that the system headers after it find windows.h included and its clash undone.
#include "platform/windows_api_win32.h"
// clang-format on
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system_error.h"
#include "platform/system_errors_win32.h"

namespace {

// This thread's last failure: its errno, and the system error behind it (0 for none). Per
// thread, so that a failure met on the writer thread never lends its words to one of the main
// thread's; a failure handed from one thread to another carries its code (SET_SYSTEM_ERROR).
struct LAST_FAILURE {
  int number;
  DWORD code;
};
thread_local LAST_FAILURE LAST = {0, 0};

// The system error that stands for an errno value of this layer when no code came with it.
DWORD STANDING_FOR(int number) {
  switch (number) {
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case EACCES:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case EIO:
      return ERROR_GEN_FAILURE;
    default:
      return 0;
  }
}

int ERRNO_FOR(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

}  // namespace

void SET_ERRNO(unsigned long error) {
  errno = ERRNO_FOR(error);
  LAST = {errno, error};
}

SYSTEM_ERROR LAST_SYSTEM_ERROR() {
  // errno set by other code since (the C runtime, or a caller's own) has no code of ours.
  const int number = errno;
  return {number, LAST.number == number ? LAST.code : 0};
}

void SET_SYSTEM_ERROR(SYSTEM_ERROR error) {
  errno = error.number;
  LAST = {error.number, static_cast<DWORD>(error.code)};
}

SYSTEM_ERROR SYSTEM_ERROR_ALONE(int number) {
  errno = number;
  LAST = {number, 0};
  return {number, 0};
}

void SYSTEM_ERROR_TEXT(SYSTEM_ERROR error, char* text, std::size_t size) {
  if (size == 0) return;
  const DWORD code = error.code != 0 ? static_cast<DWORD>(error.code) : STANDING_FOR(error.number);
  wchar_t wide[512];
  const DWORD length =
      code == 0 ? 0
                : FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, wide, sizeof wide / sizeof wide[0], nullptr);
  const int written = length == 0
                          ? 0
                          : WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), text,
                                                static_cast<int>(size - 1), nullptr, nullptr);
  if (written > 0) {
    text[written] = 0;
  } else {
    std::snprintf(text, size, "%s", std::strerror(error.number));
  }
}
