// The FUSE server behind FAILING_FILE: answers the few requests that opening, examining, reading,
// writing and closing one file take, failing the reads or the closes as asked.
#include "support/failing_file.h"

#define FUSE_USE_VERSION 35
#include <fcntl.h>
#include <fuse3/fuse_lowlevel.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr fuse_ino_t FILE_NODE = 2;
// Attributes and names stay valid for the whole test: nothing changes behind the kernel's back.
constexpr double VALID_SECONDS = 3600;

// The name whose lookup lets held writes through.
constexpr const char RELEASE_NAME[] = ".release";

struct SERVED_FILE {
  const char* name;
  std::string bytes;
  FILE_FAULT fault;
  int stalls = -1;            // where each hold is told
  fuse_req_t held = nullptr;  // the write held unanswered, if any
  size_t held_size = 0;
  bool released = false;
  bool removed = false;  // unlinked: the name is gone
};

bool WRITABLE(const FILE_FAULT& fault) {
  return fault.close_fails || fault.write_stalls_at >= 0 || fault.write_delay_ms > 0 ||
         fault.status_fails || fault.times_fail;
}

SERVED_FILE& SERVED(fuse_req_t request) {
  return *static_cast<SERVED_FILE*>(fuse_req_userdata(request));
}

struct stat ATTRIBUTES(fuse_ino_t node, const SERVED_FILE& file) {
  struct stat attr {};
  attr.st_ino = node;
  attr.st_uid = geteuid();
  attr.st_gid = getegid();
  if (node == FUSE_ROOT_ID) {
    attr.st_mode = S_IFDIR | 0755;
    attr.st_nlink = 2;
  } else {
    attr.st_mode = S_IFREG | (WRITABLE(file.fault) ? 0666 : 0444);
    attr.st_nlink = 1;
    attr.st_size = static_cast<off_t>(file.bytes.size());
    attr.st_blocks = (attr.st_size + 511) / 512;
  }
  attr.st_blksize = 4096;
  return attr;
}

void LOOKUP(fuse_req_t request, fuse_ino_t parent, const char* name) {
  SERVED_FILE& file = SERVED(request);
  if (parent == FUSE_ROOT_ID && std::strcmp(name, RELEASE_NAME) == 0) {
    file.released = true;
    if (file.held != nullptr) fuse_reply_write(file.held, file.held_size);
    file.held = nullptr;
  }
  if (parent != FUSE_ROOT_ID || std::strcmp(name, file.name) != 0 || file.removed) {
    fuse_reply_err(request, ENOENT);
    return;
  }
  fuse_entry_param entry{};
  entry.ino = FILE_NODE;
  entry.generation = 1;
  entry.attr = ATTRIBUTES(FILE_NODE, file);
  entry.attr_timeout = entry.entry_timeout = VALID_SECONDS;
  // The name stays known, its attributes expire at once: each later stat() asks for them again.
  if (file.fault.status_fails) entry.attr_timeout = 0;
  fuse_reply_entry(request, &entry);
}

void GETATTR(fuse_req_t request, fuse_ino_t node, fuse_file_info*) {
  if (node == FILE_NODE && SERVED(request).fault.status_fails) {
    fuse_reply_err(request, EIO);
    return;
  }
  const struct stat attr = ATTRIBUTES(node, SERVED(request));
  fuse_reply_attr(request, &attr, VALID_SECONDS);
}

// Only a writable file may be cut, by an open with O_TRUNC.
void SETATTR(fuse_req_t request, fuse_ino_t node, struct stat* wanted, int to_set,
             fuse_file_info*) {
  SERVED_FILE& file = SERVED(request);
  if (node != FILE_NODE || !WRITABLE(file.fault)) {
    fuse_reply_err(request, EPERM);
    return;
  }
  constexpr int TIMES =
      FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME | FUSE_SET_ATTR_ATIME_NOW | FUSE_SET_ATTR_MTIME_NOW;
  if (file.fault.times_fail && (to_set & TIMES) != 0) {
    fuse_reply_err(request, EPERM);
    return;
  }
  if ((to_set & FUSE_SET_ATTR_SIZE) != 0) file.bytes.resize(static_cast<size_t>(wanted->st_size));
  const struct stat attr = ATTRIBUTES(node, file);
  fuse_reply_attr(request, &attr, file.fault.status_fails ? 0 : VALID_SECONDS);
}

void OPEN(fuse_req_t request, fuse_ino_t node, fuse_file_info* info) {
  SERVED_FILE& file = SERVED(request);
  if (node != FILE_NODE) {
    fuse_reply_err(request, EISDIR);
    return;
  }
  if ((info->flags & O_ACCMODE) != O_RDONLY && !WRITABLE(file.fault)) {
    fuse_reply_err(request, EACCES);
    return;
  }
  if ((info->flags & O_TRUNC) != 0) file.bytes.clear();
  // The handle says whether the descriptor may write: a flush is told nothing else.
  info->fh = (info->flags & O_ACCMODE) != O_RDONLY ? 1 : 0;
  // Direct I/O: every read and write of the program reaches this server, none stays in a cache.
  info->direct_io = 1;
  fuse_reply_open(request, info);
}

void READ(fuse_req_t request, fuse_ino_t, size_t size, off_t offset, fuse_file_info*) {
  const SERVED_FILE& file = SERVED(request);
  const off_t fail_at = file.fault.read_fails_at;
  if (file.fault.read_delay_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(file.fault.read_delay_ms));
  }
  if (fail_at >= 0 && offset >= fail_at) {
    fuse_reply_err(request, EIO);
    return;
  }
  const auto length = static_cast<off_t>(file.bytes.size());
  off_t end = std::min(offset + static_cast<off_t>(size), length);
  if (fail_at >= 0) end = std::min(end, fail_at);
  const off_t start = std::min(offset, length);
  fuse_reply_buf(request, file.bytes.data() + start,
                 static_cast<size_t>(std::max(end - start, off_t{0})));
}

void ON_INTERRUPT(fuse_req_t request, void* data) {
  SERVED_FILE& file = *static_cast<SERVED_FILE*>(data);
  if (file.held != request) return;
  file.held = nullptr;
  fuse_reply_err(request, EINTR);
}

void WRITE(fuse_req_t request, fuse_ino_t, const char* bytes, size_t size, off_t offset,
           fuse_file_info*) {
  SERVED_FILE& file = SERVED(request);
  const auto at = static_cast<size_t>(offset);
  if (file.bytes.size() < at + size) file.bytes.resize(at + size);
  std::memcpy(file.bytes.data() + at, bytes, size);
  if (file.fault.write_delay_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(file.fault.write_delay_ms));
  }
  const off_t stall_at = file.fault.write_stalls_at;
  if (stall_at < 0 || file.released || offset + static_cast<off_t>(size) <= stall_at) {
    fuse_reply_write(request, size);
    return;
  }
  // Held: answered by an interruption of the writer or by the release. The interruption may
  // have come already, in which case it is answered at once.
  file.held = request;
  file.held_size = size;
  (void)!::write(file.stalls, "s", 1);
  fuse_req_interrupt_func(request, ON_INTERRUPT, &file);
}

// A writable file's name may be removed; the file stays for whoever has it open.
void UNLINK(fuse_req_t request, fuse_ino_t parent, const char* name) {
  SERVED_FILE& file = SERVED(request);
  if (parent != FUSE_ROOT_ID || std::strcmp(name, file.name) != 0 || file.removed) {
    fuse_reply_err(request, ENOENT);
    return;
  }
  if (!WRITABLE(file.fault)) {
    fuse_reply_err(request, EACCES);
    return;
  }
  file.removed = true;
  fuse_reply_err(request, 0);
}

// close() reports what the flush of its descriptor answers.
void FLUSH(fuse_req_t request, fuse_ino_t, fuse_file_info* info) {
  const bool writable = info->fh == 1;
  fuse_reply_err(request, SERVED(request).fault.close_fails && writable ? EIO : 0);
}

void RELEASE(fuse_req_t request, fuse_ino_t, fuse_file_info*) {
  fuse_reply_err(request, 0);
}

// libfuse's complaints, kept for the reason a mount failed.
char LOG[512];

void KEEP_LOG(fuse_log_level, const char* format, va_list arguments) {
  const size_t used = std::strlen(LOG);
  std::vsnprintf(LOG + used, sizeof LOG - used, format, arguments);
}

// The server process: mounts, tells the parent through `report` (an empty message on success,
// the reason otherwise), serves until asked to stop, unmounts.
[[noreturn]] void SERVE(const char* mount_point, SERVED_FILE file, int report) {
  fuse_set_log_func(KEEP_LOG);
  fuse_lowlevel_ops operations{};
  operations.lookup = LOOKUP;
  operations.getattr = GETATTR;
  operations.setattr = SETATTR;
  operations.open = OPEN;
  operations.read = READ;
  operations.write = WRITE;
  operations.unlink = UNLINK;
  operations.flush = FLUSH;
  operations.release = RELEASE;
  char program[] = "vornstrip-test";
  char* argv[] = {program, nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, argv);
  fuse_session* session = fuse_session_new(&args, &operations, sizeof operations, &file);
  if (session == nullptr || fuse_set_signal_handlers(session) != 0 ||
      fuse_session_mount(session, mount_point) != 0) {
    const char* why = LOG[0] != '\0' ? LOG : "libfuse could not mount";
    (void)!write(report, why, std::strlen(why));
    _exit(1);
  }
  close(report);
  fuse_session_loop(session);
  fuse_session_unmount(session);
  fuse_session_destroy(session);
  _exit(0);
}

}  // namespace

FAILING_FILE::FAILING_FILE(const std::string& mount_point, const std::string& name,
                           const std::string& bytes, FILE_FAULT fault)
    : mount_point_(mount_point), name_(name) {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    why_not_ = std::string("no FUSE here: /dev/fuse: ") + std::strerror(errno);
    return;
  }
  int report[2];
  int stalls[2];
  if (pipe(report) != 0 || pipe2(stalls, O_CLOEXEC) != 0) {
    why_not_ = std::string("pipe failed: ") + std::strerror(errno);
    return;
  }
  const pid_t server = fork();
  if (server == 0) {
    close(report[0]);
    close(stalls[0]);
    SERVED_FILE file{name_.c_str(), bytes, fault};
    file.stalls = stalls[1];
    SERVE(mount_point_.c_str(), std::move(file), report[1]);
  }
  close(report[1]);
  close(stalls[1]);
  stalls_ = stalls[0];
  if (server < 0) {
    why_not_ = std::string("fork failed: ") + std::strerror(errno);
    close(report[0]);
    return;
  }
  // The server closes its end once mounted, or writes why it could not mount and ends.
  char why[512];
  ssize_t got;
  do {
    got = read(report[0], why, sizeof why);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got != 0) {
    why_not_ = "no FUSE mount here: " +
               (got > 0 ? std::string(why, static_cast<size_t>(got)) : std::strerror(errno));
    waitpid(server, nullptr, 0);
    return;
  }
  server_ = server;
}

bool FAILING_FILE::stalled(int seconds) const {
  pollfd ready{stalls_, POLLIN, 0};
  char told = 0;
  return poll(&ready, 1, seconds * 1000) == 1 && read(stalls_, &told, 1) == 1;
}

void FAILING_FILE::release() const {
  // The lookup is the server's cue; the name itself is never there.
  (void)access((mount_point_ + "/" + RELEASE_NAME).c_str(), F_OK);
}

FAILING_FILE::~FAILING_FILE() {
  if (stalls_ >= 0) close(stalls_);
  if (server_ <= 0) return;
  // The server leaves its loop on SIGTERM and unmounts; one that does not is killed and the
  // mount detached.
  kill(server_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (waitpid(server_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(server_, SIGKILL);
      waitpid(server_, nullptr, 0);
      umount2(mount_point_.c_str(), MNT_DETACH);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
