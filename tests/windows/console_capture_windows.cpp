// The capture file and the scoped environment variable of the console tests, on Windows: the
// capture is a temporary file that the system removes when it is closed.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "console/console_test_support.h"

namespace console_test {

BYTE_CAPTURE::BYTE_CAPTURE() {
  wchar_t directory[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, directory) == 0 ||
      GetTempFileNameW(directory, L"cap", 0, name) == 0) {
    return;
  }
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
  if (fd < 0) CloseHandle(file);
}

BYTE_CAPTURE::~BYTE_CAPTURE() {
  if (fd >= 0) _close(fd);
}

std::string BYTE_CAPTURE::take() {
  // Reading leaves the position at the end, where the renderer's next bytes go.
  std::string bytes;
  if (_lseeki64(fd, taken, SEEK_SET) < 0) return bytes;
  char chunk[4096];
  for (;;) {
    const int got = _read(fd, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
    taken += got;
  }
  return bytes;
}

// An empty value removes the variable.
SCOPED_ENV::SCOPED_ENV(const char* name_, const char* value) : name(name_) {
  const char* old = std::getenv(name_);
  was_set = old != nullptr;
  if (was_set) old_value = old;
  _putenv_s(name_, value != nullptr ? value : "");
}

SCOPED_ENV::~SCOPED_ENV() {
  _putenv_s(name.c_str(), was_set ? old_value.c_str() : "");
}

}  // namespace console_test
