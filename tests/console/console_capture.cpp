// The capture file and the scoped environment variable of the console tests, on POSIX systems.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/console_test_support.h"

namespace console_test {

BYTE_CAPTURE::BYTE_CAPTURE() {
  const char* dir = std::getenv("TMPDIR");
  std::string path =
      std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/console-capture-XXXXXX";
  fd = mkstemp(path.data());
  // The name goes at once, but the open descriptor keeps the file alive, so nothing is left behind
  // even if a test aborts.
  if (fd >= 0) unlink(path.c_str());
}

BYTE_CAPTURE::~BYTE_CAPTURE() {
  if (fd >= 0) close(fd);
}

std::string BYTE_CAPTURE::take() {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    // Reading at an explicit offset leaves the descriptor's own position where the writer put it,
    // so later output still appends and each call returns only bytes not yet taken.
    const ssize_t got = pread(fd, chunk, sizeof chunk, taken);
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
    taken += got;
  }
  return bytes;
}

SCOPED_ENV::SCOPED_ENV(const char* name_, const char* value) : name(name_) {
  const char* old = std::getenv(name_);
  // Kept apart from the value, so that a variable set to empty is not restored as unset.
  was_set = old != nullptr;
  if (was_set) old_value = old;
  if (value != nullptr) {
    setenv(name_, value, 1);
  } else {
    unsetenv(name_);
  }
}

SCOPED_ENV::~SCOPED_ENV() {
  if (was_set) {
    setenv(name.c_str(), old_value.c_str(), 1);
  } else {
    unsetenv(name.c_str());
  }
}

}  // namespace console_test
