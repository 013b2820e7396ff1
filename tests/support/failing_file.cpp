// The FUSE server behind FAILING_FILE: answers the few requests that opening, examining and reading
// one file take, and fails every read from a chosen offset on.
#include "support/failing_file.h"

#include <fcntl.h>
#include <linux/fuse.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

namespace {

constexpr uint64_t ROOT_NODE = FUSE_ROOT_ID;
constexpr uint64_t FILE_NODE = 2;
// Every request but a write fits; the kernel asks for at least FUSE_MIN_READ_BUFFER.
constexpr size_t REQUEST_BUFFER_SIZE = size_t{64} * 1024;
constexpr uint32_t MAX_WRITE = 4096;
// Attributes and names stay valid for the whole test: nothing here ever changes.
constexpr uint64_t VALID_SECONDS = 3600;

struct SERVED_FILE {
  const char* name;
  const std::string* bytes;
  off_t fail_at;
};

void REPLY(int fd, uint64_t unique, int error, const void* body = nullptr, size_t size = 0) {
  fuse_out_header header{};
  header.len = static_cast<uint32_t>(sizeof header + size);
  header.error = -error;
  header.unique = unique;
  iovec parts[2] = {{&header, sizeof header}, {const_cast<void*>(body), size}};
  // A reply the kernel refuses (the request was interrupted) needs nothing more from us.
  (void)writev(fd, parts, size > 0 ? 2 : 1);
}

fuse_attr ATTRIBUTES(uint64_t node, const SERVED_FILE& file) {
  fuse_attr attr{};
  attr.ino = node;
  if (node == ROOT_NODE) {
    attr.mode = S_IFDIR | 0555;
    attr.nlink = 2;
  } else {
    attr.mode = S_IFREG | 0444;
    attr.nlink = 1;
    attr.size = file.bytes->size();
    attr.blocks = (attr.size + 511) / 512;
  }
  attr.blksize = 4096;
  return attr;
}

void ANSWER_READ(int fd, const fuse_in_header& header, const fuse_read_in& in,
                 const SERVED_FILE& file) {
  const auto offset = static_cast<off_t>(in.offset);
  if (offset >= file.fail_at) {
    REPLY(fd, header.unique, EIO);
    return;
  }
  const auto size = static_cast<off_t>(file.bytes->size());
  const off_t end = std::min({offset + static_cast<off_t>(in.size), file.fail_at, size});
  const size_t length = end > offset ? static_cast<size_t>(end - offset) : 0;
  REPLY(fd, header.unique, 0, file.bytes->data() + std::min(offset, size), length);
}

// Handles one request; false once the filesystem is to stop.
bool ANSWER(int fd, const unsigned char* request, const SERVED_FILE& file) {
  fuse_in_header header;
  std::memcpy(&header, request, sizeof header);
  const unsigned char* body = request + sizeof header;
  switch (header.opcode) {
    case FUSE_INIT: {
      fuse_init_in in;
      std::memcpy(&in, body, sizeof in);
      fuse_init_out out{};
      out.major = FUSE_KERNEL_VERSION;
      out.minor = FUSE_KERNEL_MINOR_VERSION;
      out.max_readahead = in.max_readahead;
      out.max_background = 1;
      out.congestion_threshold = 1;
      out.max_write = MAX_WRITE;
      out.time_gran = 1;
      REPLY(fd, header.unique, 0, &out, sizeof out);
      return true;
    }
    case FUSE_LOOKUP: {
      if (header.nodeid != ROOT_NODE ||
          std::strcmp(reinterpret_cast<const char*>(body), file.name) != 0) {
        REPLY(fd, header.unique, ENOENT);
        return true;
      }
      fuse_entry_out out{};
      out.nodeid = FILE_NODE;
      out.generation = 1;
      out.entry_valid = out.attr_valid = VALID_SECONDS;
      out.attr = ATTRIBUTES(FILE_NODE, file);
      REPLY(fd, header.unique, 0, &out, sizeof out);
      return true;
    }
    case FUSE_GETATTR: {
      fuse_attr_out out{};
      out.attr_valid = VALID_SECONDS;
      out.attr = ATTRIBUTES(header.nodeid, file);
      REPLY(fd, header.unique, 0, &out, sizeof out);
      return true;
    }
    case FUSE_OPEN: {
      if (header.nodeid != FILE_NODE) {
        REPLY(fd, header.unique, EISDIR);
        return true;
      }
      // Direct I/O: every read of the program reaches this server, none is served from a cache.
      fuse_open_out out{};
      out.fh = 1;
      out.open_flags = FOPEN_DIRECT_IO;
      REPLY(fd, header.unique, 0, &out, sizeof out);
      return true;
    }
    case FUSE_READ: {
      fuse_read_in in;
      std::memcpy(&in, body, sizeof in);
      ANSWER_READ(fd, header, in, file);
      return true;
    }
    case FUSE_FLUSH:
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
      REPLY(fd, header.unique, 0);
      return true;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
      return true;  // these take no reply
    case FUSE_DESTROY:
      REPLY(fd, header.unique, 0);
      return false;
    default:
      REPLY(fd, header.unique, ENOSYS);
      return true;
  }
}

[[noreturn]] void SERVE(int fd, const SERVED_FILE& file) {
  static unsigned char request[REQUEST_BUFFER_SIZE];
  for (;;) {
    const ssize_t got = read(fd, request, sizeof request);
    if (got < 0) {
      // ENOENT: the request was interrupted before we took it.
      if (errno == EINTR || errno == ENOENT || errno == EAGAIN) continue;
      _exit(0);  // ENODEV: unmounted
    }
    if (static_cast<size_t>(got) < sizeof(fuse_in_header)) continue;
    if (!ANSWER(fd, request, file)) _exit(0);
  }
}

}  // namespace

FAILING_FILE::FAILING_FILE(const std::string& mount_point, const std::string& name,
                           const std::string& bytes, off_t fail_at)
    : mount_point_(mount_point), name_(name) {
  const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    why_not_ = std::string("/dev/fuse cannot be opened: ") + std::strerror(errno);
    return;
  }
  const std::string options = "fd=" + std::to_string(fd) +
                              ",rootmode=40000,user_id=" + std::to_string(geteuid()) +
                              ",group_id=" + std::to_string(getegid()) + ",allow_other";
  if (mount("vornstrip-test", mount_point.c_str(), "fuse", MS_NOSUID | MS_NODEV | MS_RDONLY,
            options.c_str()) != 0) {
    why_not_ = std::string("no FUSE mount here (it needs root): ") + std::strerror(errno);
    close(fd);
    return;
  }
  const pid_t server = fork();
  if (server == 0) {
    const SERVED_FILE file{name_.c_str(), &bytes, fail_at};
    SERVE(fd, file);
  }
  close(fd);
  if (server < 0) {
    why_not_ = std::string("fork failed: ") + std::strerror(errno);
    umount2(mount_point.c_str(), MNT_DETACH);
    return;
  }
  server_ = server;
}

FAILING_FILE::~FAILING_FILE() {
  if (server_ <= 0) return;
  umount2(mount_point_.c_str(), MNT_DETACH);
  // The kernel ends the connection with the unmount; a server that does not notice is ended.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waitpid(server_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
