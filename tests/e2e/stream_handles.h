// Descriptors an end-to-end test hands the program as its standard streams: files and pipes,
// closed when the test is done with them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

// A descriptor the test keeps, closed at the end of its scope.
class OWNED_FD {
 public:
  explicit OWNED_FD(int fd = -1) : fd_(fd) {}
  ~OWNED_FD() { reset(); }
  OWNED_FD(const OWNED_FD&) = delete;
  OWNED_FD& operator=(const OWNED_FD&) = delete;
  OWNED_FD& operator=(OWNED_FD&& other) noexcept {
    reset();
    fd_ = other.fd_;
    other.fd_ = -1;
    return *this;
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

inline OWNED_FD OPEN_TO_READ(const std::string& path) {
  return OWNED_FD(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

inline OWNED_FD OPEN_TO_WRITE(const std::string& path, int flags = O_TRUNC) {
  return OWNED_FD(open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644));
}

// A pipe whose ends are both close-on-exec, so a program given one end holds no other. It holds
// a megabyte, so a test can put a whole input in before the program runs.
struct PIPE {
  OWNED_FD read_end;
  OWNED_FD write_end;
  PIPE() {
    int fds[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read_end = OWNED_FD(fds[0]);
      write_end = OWNED_FD(fds[1]);
      fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    }
  }
};

inline bool WRITE_ALL_OF(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// The reading end of a pipe that holds `bytes` (small enough for the pipe) and then ends, as
// `printf ... |` gives it; -1 when it cannot be made.
inline int PIPE_OF(const std::string& bytes) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  const bool written =
      write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(ends[1]);
  if (!written) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}
