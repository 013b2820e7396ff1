// Replacing a file on POSIX systems: rename over it, its owner, group and rights kept first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/file_replacement.h"
#include "platform/open_posix.h"

namespace {

FILE_IDENTITY IDENTITY_OF(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

int FILE_OPEN_TO_REPLACE(const char* name, bool& through_link) {
  // A name that is no link opens at once; one that is a link fails (ELOOP) and is followed.
  through_link = false;
  const int fd = OPEN_RETRYING(name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd >= 0 || errno != ELOOP) return fd;
  through_link = true;
  return OPEN_RETRYING(name, O_RDONLY | O_NONBLOCK);
}

bool FILE_REPLACED_OF(int handle, const char* name, FILE_REPLACED& file) {
  struct stat info {};
  if (fstat(handle, &info) != 0) return false;
  file.identity = IDENTITY_OF(info);
  file.kind = S_ISREG(info.st_mode)   ? FILE_KIND::REGULAR
              : S_ISDIR(info.st_mode) ? FILE_KIND::DIRECTORY
                                      : FILE_KIND::OTHER;
  file.length = info.st_size;
  file.links = static_cast<std::uint64_t>(info.st_nlink);
  // The mode decides, as for a direct write, and root may write any file: a read-only mount or
  // an immutable file then fails the creation of the new file or the rename, with its reason.
  static const bool ROOT = geteuid() == 0;
  file.write_error = ROOT || faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0 ? 0 : errno;
  file.mode = static_cast<unsigned>(info.st_mode & 07777);
  file.owner = static_cast<long>(info.st_uid);
  file.group = static_cast<long>(info.st_gid);
  return true;
}

bool FILE_ENTRY_HAS_IDENTITY(const char* name, const FILE_IDENTITY& identity) {
  struct stat entry {};
  return lstat(name, &entry) == 0 && IDENTITY_OF(entry) == identity;
}

bool FILE_SETTLE_REPLACEMENT(int handle, const FILE_REPLACED& original, FILE_IDENTITY& identity) {
  auto mode = static_cast<mode_t>(original.mode);
  const auto owner = static_cast<uid_t>(original.owner);
  const auto group = static_cast<gid_t>(original.group);
  struct stat info {};
  if (fstat(handle, &info) != 0) return false;
  identity = IDENTITY_OF(info);
  // The owner first: a change of owner clears the set-id bits, which the rights then give back.
  // Another's file can be given its owner only by root; its group by a member of that group.
  bool owner_kept = info.st_uid == owner;
  bool group_kept = info.st_gid == group;
  if (!owner_kept || !group_kept) {
    if (fchown(handle, owner, group) == 0) {
      owner_kept = group_kept = true;
    } else if (!group_kept) {
      group_kept = fchown(handle, static_cast<uid_t>(-1), group) == 0;
    }
  }
  if (!owner_kept) mode &= static_cast<mode_t>(~S_ISUID);
  if (!group_kept) mode &= static_cast<mode_t>(~S_ISGID);
  if ((info.st_mode & 07777) != mode && fchmod(handle, mode) != 0) return false;
  return fsync(handle) == 0;
}

bool FILE_REPLACE(const char* replacement, const char* name) {
  return rename(replacement, name) == 0;
}

bool FILE_FLUSH_DIRECTORY(const char* directory) {
  const int fd = OPEN_RETRYING(directory, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  // A file system that cannot flush a directory (EINVAL) has nothing of it to flush.
  const bool flushed = fsync(fd) == 0 || errno == EINVAL;
  const int error = errno;
  close(fd);
  errno = error;
  return flushed;
}

unsigned long FILE_PROCESS_NUMBER() {
  static const auto NUMBER = static_cast<unsigned long>(getpid());
  return NUMBER;
}
