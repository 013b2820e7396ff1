// The file calls on POSIX systems.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/open_posix.h"

static_assert(FILE_NAME_MAX == PATH_MAX);
static_assert(STANDARD_ERROR_HANDLE == STDERR_FILENO);

namespace {

// The standard streams the program was started without, by number.
bool STARTED_CLOSED[STDERR_FILENO + 1] = {};

// `handle` when it is open and was open at the start, else -1 (errno EBADF). POSIX reads and
// writes raw bytes on every handle.
int IF_OPEN(int handle) {
  if (STARTED_CLOSED[handle]) {
    errno = EBADF;
    return -1;
  }
  return fcntl(handle, F_GETFL) == -1 ? -1 : handle;
}

// Waits until `handle`, which gave EAGAIN, is ready for `events`. False on failure (errno set).
bool AWAIT(int handle, short events) {
  pollfd ready{handle, events, 0};
  while (poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool WOULD_BLOCK(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

void FILE_CLAIM_STANDARD_STREAMS() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    STARTED_CLOSED[fd] = true;
    // Every lower number is open by now, so the open takes this one. Without /dev/null the root
    // directory holds the number: it is remembered as closed all the same.
    int taken = OPEN_RETRYING("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (taken < 0) taken = OPEN_RETRYING("/", O_RDONLY | O_DIRECTORY);
    if (taken >= 0 && taken != fd) {
      dup2(taken, fd);
      close(taken);
    }
  }
}

int FILE_STANDARD_INPUT() {
  if (IF_OPEN(STDIN_FILENO) < 0) return -1;
  struct stat info {};
  if (fstat(STDIN_FILENO, &info) == 0 && S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return -1;
  }
  return STDIN_FILENO;
}

int FILE_STANDARD_OUTPUT() {
  return IF_OPEN(STDOUT_FILENO);
}

const char STANDARD_LINE_END[] = "\n";

namespace {

bool WRITE_LINE(int handle, const char* utf8) {
  return FILE_WRITE_ALL(handle, utf8, std::strlen(utf8)) &&
         FILE_WRITE_ALL(handle, STANDARD_LINE_END, std::strlen(STANDARD_LINE_END));
}

}  // namespace

bool FILE_WRITE_STANDARD_OUTPUT_LINE(const char* utf8) {
  return IF_OPEN(STDOUT_FILENO) >= 0 && WRITE_LINE(STDOUT_FILENO, utf8);
}

bool FILE_WRITE_STANDARD_ERROR_LINE(const char* utf8) {
  return WRITE_LINE(STDERR_FILENO, utf8);
}

std::int64_t FILE_LENGTH_AHEAD(int handle) {
  struct stat info {};
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  // Standard input may have been read part way before the program started.
  const off_t position = lseek(handle, 0, SEEK_CUR);
  if (position < 0 || position >= info.st_size) return position < 0 ? info.st_size : 0;
  return info.st_size - position;
}

bool FILE_WORTH_READING_AHEAD(int handle) {
  return FILE_LENGTH_AHEAD(handle) > 0;
}

bool FILE_READ_WOULD_WAIT(int handle, int ms) {
  pollfd ready{handle, POLLIN, 0};
  int got = 0;
  while ((got = poll(&ready, 1, ms)) < 0 && errno == EINTR) {
  }
  return got == 0;
}

namespace {

// True when `directory` is, after every link in it is followed, the directory of this process's
// open descriptors: /proc/PID/fd, or /proc/PID/task/TID/fd (what /proc/self/fd, /dev/fd and
// /proc/thread-self/fd lead to).
bool IS_OWN_DESCRIPTOR_DIRECTORY(const char* directory) {
  char real[PATH_MAX];
  if (realpath(directory, real) == nullptr) return false;
  char own[64];
  const int own_length = std::snprintf(own, sizeof own, "/proc/%ld/", static_cast<long>(getpid()));
  if (std::strncmp(real, own, static_cast<std::size_t>(own_length)) != 0) return false;
  const char* rest = real + own_length;
  if (std::strcmp(rest, "fd") == 0) return true;
  if (std::strncmp(rest, "task/", 5) != 0) return false;
  const char* slash = std::strchr(rest + 5, '/');
  return slash != nullptr && std::strcmp(slash, "/fd") == 0;
}

// True when `name` leads, through its links, to a standard stream the program was started without
// (/dev/stdin, /dev/fd/1, /proc/self/fd/0 ...): it would open the stand-in that took its number,
// and take its empty reads or its lost writes for the stream's.
bool LEADS_TO_CLOSED_STREAM(const char* name) {
  if (!STARTED_CLOSED[STDIN_FILENO] && !STARTED_CLOSED[STDOUT_FILENO] &&
      !STARTED_CLOSED[STDERR_FILENO]) {
    return false;
  }
  char path[PATH_MAX];
  if (std::snprintf(path, sizeof path, "%s", name) >= static_cast<int>(sizeof path)) return false;
  // As many links as the system itself follows in one name.
  for (int links = 0; links < 40; ++links) {
    char* slash = std::strrchr(path, '/');
    const char* base = slash != nullptr ? slash + 1 : path;
    char directory[PATH_MAX] = ".";
    if (slash != nullptr) {
      const auto length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
      std::memcpy(directory, path, length);
      directory[length] = '\0';
    }
    const bool stream_number = base[0] >= '0' && base[0] <= '2' && base[1] == '\0';
    if (stream_number && STARTED_CLOSED[base[0] - '0'] && IS_OWN_DESCRIPTOR_DIRECTORY(directory)) {
      return true;
    }
    char target[PATH_MAX];
    const ssize_t length = readlink(path, target, sizeof target - 1);
    if (length < 0) return false;
    target[length] = '\0';
    if (target[0] == '/' || slash == nullptr) {
      std::memcpy(path, target, static_cast<std::size_t>(length) + 1);
    } else if (std::snprintf(path, sizeof path, "%s/%s", directory, target) >=
               static_cast<int>(sizeof path)) {
      return false;
    }
  }
  return false;
}

}  // namespace

int OPEN_RETRYING(const char* name, int flags, mode_t mode) {
  // A standard stream the program was started without stays closed, by any name.
  if (LEADS_TO_CLOSED_STREAM(name)) {
    errno = EBADF;
    return -1;
  }
  int fd;
  do {
    fd = open(name, flags | O_CLOEXEC | O_NOCTTY, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

namespace {

// A device and an inode name one file, always known for a file that could be looked at.
FILE_SAMENESS SAMENESS(const struct stat& first, const struct stat& second) {
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino ? FILE_SAMENESS::SAME
                                                                        : FILE_SAMENESS::DIFFERENT;
}

// Looks `name` up; false when it leads nowhere, `known` false when it may lead to a file all the
// same. An open resolves a name as stat does, so where stat finds no way through (no entry, no
// search right, a loop, a name too long) no open for writing finds one either.
bool LOOK_UP(const char* name, struct stat& info, bool& known) {
  known = true;
  if (stat(name, &info) == 0) return true;
  known = errno == ENOENT || errno == ENOTDIR || errno == EACCES || errno == ELOOP ||
          errno == ENAMETOOLONG;
  return false;
}

}  // namespace

int FILE_OPEN_READ(const char* name) {
  const int fd = OPEN_RETRYING(name, O_RDONLY);
  // Only advice: the kernel may read further ahead. Its result changes nothing for us.
  if (fd >= 0) (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  return fd;
}

int FILE_OPEN_READ_WITH_STATUS(const char* name, FILE_STATUS& status) {
  // O_NONBLOCK, as for a look, in case the name has become a FIFO since the caller saw a file: a
  // regular file reads the same either way.
  const int fd = OPEN_RETRYING(name, O_RDONLY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (S_ISREG(info.st_mode)) {
    status = {FILE_KIND::REGULAR, info.st_size};
    // Only advice, worth its call only where the kernel's own read-ahead does not cover the file.
    if (info.st_size > 512 * 1024) (void)posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
  }
  if (S_ISDIR(info.st_mode)) {
    status = {FILE_KIND::DIRECTORY, 0};
    return fd;
  }
  // A device: its length through its end, as FILE_STATUS_OF finds it, and back to the start;
  // its reads wait as they would on a handle opened to read.
  const off_t end = lseek(fd, 0, SEEK_END);
  status = {FILE_KIND::OTHER, end > 0 ? end : 0};
  if (end > 0) (void)lseek(fd, 0, SEEK_SET);
  const int flags = fcntl(fd, F_GETFL);
  if (flags != -1) (void)fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int FILE_CREATE_MISSING(const char* name) {
  const int fd = OPEN_RETRYING(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == EEXIST) return FILE_NAME_TAKEN;
  return fd;
}

namespace {

// True when `name` is a symbolic link that the system's own guard for shared directories
// (protected_symlinks) would not follow, whether or not that guard is on: a link in a sticky
// directory that anyone may write to (/tmp), owned neither by this process's user nor by the
// directory's owner. Another user may plant such a link to have a file of ours written over. A
// link owned by us or by the directory's owner cannot be replaced by another user there, the
// sticky bit forbidding it, so the open that follows it opens what was looked at.
bool IS_PLANTED_LINK(const char* name) {
  struct stat link {};
  if (lstat(name, &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  char directory[PATH_MAX] = ".";
  if (const char* slash = std::strrchr(name, '/')) {
    const auto length = slash == name ? 1 : static_cast<std::size_t>(slash - name);
    if (length >= sizeof directory) return true;  // no such name can be opened anyway
    std::memcpy(directory, name, length);
    directory[length] = '\0';
  }
  struct stat holder {};
  // A directory that cannot be looked at is not known to be safe.
  if (stat(directory, &holder) != 0) return true;
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  return shared && link.st_uid != geteuid() && link.st_uid != holder.st_uid;
}

}  // namespace

int FILE_CREATE(const char* name) {
  // A name that is no link is opened without a second look; one that is a link (or that has
  // become one since) is looked at before it is followed.
  const int fd = OPEN_RETRYING(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd >= 0 || errno != ELOOP) return fd;
  if (IS_PLANTED_LINK(name)) {
    errno = EACCES;  // what the system's guard gives
    return -1;
  }
  return OPEN_RETRYING(name, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

int FILE_CREATE_NEW(const char* name) {
  const int fd = OPEN_RETRYING(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == EEXIST) return FILE_NAME_TAKEN;
  return fd;
}

int FILE_DUPLICATE(int handle) {
  // Above the standard descriptors, which stay theirs even when one is closed.
  return fcntl(handle, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
}

bool FILE_REWIND(int handle) {
  return lseek(handle, 0, SEEK_SET) == 0;
}

std::int64_t FILE_READ_SOME(int handle, unsigned char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = read(handle, bytes, size);
    if (got >= 0) return got;
    if (WOULD_BLOCK(errno) ? !AWAIT(handle, POLLIN) : errno != EINTR) return -1;
  }
}

bool FILE_WRITE_ALL(int handle, const void* bytes, std::size_t size) {
  const auto* next = static_cast<const unsigned char*>(bytes);
  while (size > 0) {
    const ssize_t put = write(handle, next, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (WOULD_BLOCK(errno) && AWAIT(handle, POLLOUT)) continue;
      return false;
    }
    if (put == 0) {
      // Otherwise the loop would never end.
      errno = ENOSPC;
      return false;
    }
    next += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool FILE_CLOSE(int handle) {
  // No retry on EINTR: Linux has released the descriptor by then, and a retry could close a
  // descriptor that another open just received.
  return close(handle) == 0 || errno == EINTR;
}

bool FILE_STATUS_OF(int handle, FILE_STATUS& status) {
  struct stat info {};
  if (fstat(handle, &info) != 0) return false;
  if (S_ISREG(info.st_mode)) {
    status = {FILE_KIND::REGULAR, info.st_size};
  } else if (S_ISDIR(info.st_mode)) {
    status = {FILE_KIND::DIRECTORY, 0};
  } else {
    // A block device knows its length only through its end; FIFOs and character devices give an
    // error or 0.
    const off_t end = lseek(handle, 0, SEEK_END);
    status = {FILE_KIND::OTHER, end > 0 ? end : 0};
  }
  return true;
}

FILE_SAMENESS FILE_SAMENESS_OF(int first, int second) {
  struct stat a {};
  struct stat b {};
  if (fstat(first, &a) != 0 || fstat(second, &b) != 0) return FILE_SAMENESS::POSSIBLY_SAME;
  return SAMENESS(a, b);
}

FILE_SAMENESS FILE_SAMENESS_OF_NAME(int handle, const char* name, bool& nothing_there) {
  struct stat a {};
  struct stat b {};
  bool known = true;
  nothing_there = false;
  if (!LOOK_UP(name, b, known)) {
    nothing_there = errno == ENOENT;
    return known ? FILE_SAMENESS::DIFFERENT : FILE_SAMENESS::POSSIBLY_SAME;
  }
  if (fstat(handle, &a) != 0) return FILE_SAMENESS::POSSIBLY_SAME;
  return SAMENESS(a, b);
}

FILE_SAMENESS FILE_SAMENESS_OF_NAME(int handle, const char* name) {
  bool nothing_there = false;
  return FILE_SAMENESS_OF_NAME(handle, name, nothing_there);
}

FILE_SAMENESS FILE_SAMENESS_OF_NAMES(const char* first, const char* second) {
  struct stat a {};
  struct stat b {};
  bool known = true;
  if (!LOOK_UP(first, a, known) || !LOOK_UP(second, b, known)) {
    return known ? FILE_SAMENESS::DIFFERENT : FILE_SAMENESS::POSSIBLY_SAME;
  }
  return SAMENESS(a, b);
}

bool FILE_HELD_SHUT(const char*) {
  return false;
}

FILE_KEY_LOOK FILE_IDENTITY_KEY(const char* name, std::uint64_t& key) {
  struct stat info {};
  bool known = true;
  if (!LOOK_UP(name, info, known)) return known ? FILE_KEY_LOOK::NOWHERE : FILE_KEY_LOOK::UNKNOWN;
  // The inode spread over the word, the device mixed in: a device and an inode name one file.
  key = static_cast<std::uint64_t>(info.st_ino) * 0x9E3779B97F4A7C15U ^
        static_cast<std::uint64_t>(info.st_dev);
  return FILE_KEY_LOOK::KNOWN;
}

bool FILE_ENTRY_IS(const char* name, int handle) {
  struct stat entry {};
  struct stat open_file {};
  return lstat(name, &entry) == 0 && fstat(handle, &open_file) == 0 &&
         SAMENESS(entry, open_file) == FILE_SAMENESS::SAME;
}

bool FILE_HAS_A_NAME(int handle) {
  struct stat info {};
  return fstat(handle, &info) != 0 || info.st_nlink > 0;
}

bool FILE_GIVE_ORDINARY_RIGHTS(const char* name) {
  const mode_t mask = umask(0);
  umask(mask);
  return chmod(name, 0666 & ~mask) == 0;
}

bool FILE_REMOVE(const char* name) {
  return unlink(name) == 0;
}

bool FILE_REAL_NAME(const char* name, int handle, char (&real)[FILE_NAME_MAX]) {
  // Where the open file is, in one call, where the system keeps that for each handle: a name
  // resolved part by part costs a call for each folder on its way, which in a deep tree is most
  // of what a small file costs.
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", handle);
  const ssize_t length = handle >= 0 ? readlink(link, real, sizeof real - 1) : -1;
  if (length > 0 && real[0] == '/') {
    real[length] = '\0';
    return true;
  }
  if (realpath(name, real) != nullptr) return true;
  real[0] = '\0';
  return false;
}

const char FILE_NAME_SEPARATOR = '/';

bool FILE_NAME_NEEDS_SEPARATOR(const char* directory) {
  const std::size_t length = std::strlen(directory);
  if (length == 0 || directory[length - 1] == '/') return false;
  struct stat info {};
  return stat(directory, &info) == 0 && S_ISDIR(info.st_mode);
}

bool FILE_IS_SPECIAL(const char* name) {
  struct stat info {};
  return stat(name, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

bool FILE_NAMES_STREAM(const char* name) {
  struct stat info {};
  return stat(name, &info) == 0 &&
         (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode));
}

bool FILE_NAME_EXISTS(const char* name) {
  struct stat info {};
  return lstat(name, &info) == 0;
}
