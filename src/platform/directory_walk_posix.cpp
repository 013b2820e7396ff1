// Walking and making directories on POSIX systems: each level read through its own open handle
// (openat, fstatat), entries sorted by their bytes.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/directory_walk.h"
#include "platform/file_names.h"

namespace {

struct LISTED {
  std::string name;
  unsigned char type;  // the entry's d_type, DT_UNKNOWN where the file system gives none
};

struct WALK {
  const std::function<void(WALKED_ENTRY&)>& visit;
  std::size_t below;
  bool watching;
  dev_t watched_device;
  ino_t watched_inode;
};

void ADD(WALK& walk, std::string name, WALKED_KIND kind, SYSTEM_ERROR error = {}) {
  WALKED_ENTRY entry{std::move(name), walk.below, kind, error};
  walk.visit(entry);
}

bool IS_WATCHED(const WALK& walk, int handle) {
  if (!walk.watching) return false;
  struct stat info {};
  return fstat(handle, &info) == 0 && info.st_dev == walk.watched_device &&
         info.st_ino == walk.watched_inode;
}

void WALK_OPEN(WALK& walk, int handle, const std::string& name);

// The entries of `directory` but "." and "..", sorted by name; false, errno set, when the list
// could not be read to its end.
bool LIST_ENTRIES(DIR* directory, std::vector<LISTED>& listed) {
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      listed.push_back({entry->d_name, entry->d_type});
    }
    errno = 0;
  }
  if (errno != 0) return false;
  std::sort(listed.begin(), listed.end(),
            [](const LISTED& a, const LISTED& b) { return a.name < b.name; });
  return true;
}

// A subdirectory `entry` of the directory open as `handle`, named `path`: walked, unless it has
// become a link since it was listed (not followed either) or is the watched one.
void WALK_SUBDIRECTORY(WALK& walk, int handle, const LISTED& entry, std::string path) {
  const int child =
      openat(handle, entry.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (child < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      ADD(walk, std::move(path), WALKED_KIND::DIRECTORY_LINK);
    } else if (errno != ENOENT) {
      ADD(walk, std::move(path), WALKED_KIND::UNREADABLE, LAST_SYSTEM_ERROR());
    }
  } else if (IS_WATCHED(walk, child)) {
    close(child);
    ADD(walk, std::move(path), WALKED_KIND::WATCHED);
  } else {
    WALK_OPEN(walk, child, path);
  }
}

// One listed entry of the directory open as `handle`, named `path`, by its kind.
void WALK_ENTRY(WALK& walk, int handle, const LISTED& entry, std::string path) {
  unsigned char type = entry.type;
  struct stat info {};
  if (type == DT_UNKNOWN) {
    if (fstatat(handle, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone since it was listed: there is nothing left to strip.
      if (errno != ENOENT) ADD(walk, std::move(path), WALKED_KIND::UNREADABLE, LAST_SYSTEM_ERROR());
      return;
    }
    type = S_ISREG(info.st_mode)   ? DT_REG
           : S_ISDIR(info.st_mode) ? DT_DIR
           : S_ISLNK(info.st_mode) ? DT_LNK
                                   : DT_FIFO;
  }
  if (type == DT_REG) {
    ADD(walk, std::move(path), WALKED_KIND::FILE);
  } else if (type == DT_DIR) {
    WALK_SUBDIRECTORY(walk, handle, entry, std::move(path));
  } else if (type == DT_LNK) {
    if (fstatat(handle, entry.name.c_str(), &info, 0) != 0) {
      ADD(walk, std::move(path), WALKED_KIND::DANGLING_LINK);
    } else {
      ADD(walk, std::move(path),
          S_ISREG(info.st_mode)   ? WALKED_KIND::FILE
          : S_ISDIR(info.st_mode) ? WALKED_KIND::DIRECTORY_LINK
                                  : WALKED_KIND::SPECIAL);
    }
  } else {
    ADD(walk, std::move(path), WALKED_KIND::SPECIAL);
  }
}

// Lists the directory open as `handle`, named `name`, and walks its subdirectories; closes it.
void WALK_OPEN(WALK& walk, int handle, const std::string& name) {
  DIR* directory = fdopendir(handle);
  if (directory == nullptr) {
    const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
    close(handle);
    ADD(walk, name, WALKED_KIND::UNREADABLE, error);
    return;
  }
  std::vector<LISTED> listed;
  if (!LIST_ENTRIES(directory, listed)) {
    // A list cut short would leave files out unsaid: the folder fails as a whole.
    const SYSTEM_ERROR error = LAST_SYSTEM_ERROR();
    closedir(directory);
    ADD(walk, name, WALKED_KIND::UNREADABLE, error);
    return;
  }
  for (const LISTED& entry : listed) {
    WALK_ENTRY(walk, handle, entry, FILE_NAME_IN_DIRECTORY(name.c_str(), entry.name.c_str()));
  }
  closedir(directory);
}

}  // namespace

void WALK_DIRECTORY(const char* directory, const char* watched,
                    const std::function<void(WALKED_ENTRY&)>& visit) {
  WALK walk{visit, FILE_NAME_IN_DIRECTORY(directory, "").size(), false, 0, 0};
  struct stat info {};
  if (watched != nullptr && stat(watched, &info) == 0) {
    walk.watching = true;
    walk.watched_device = info.st_dev;
    walk.watched_inode = info.st_ino;
  }
  const int handle = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) {
    ADD(walk, directory, WALKED_KIND::UNREADABLE, LAST_SYSTEM_ERROR());
  } else if (IS_WATCHED(walk, handle)) {
    close(handle);
    ADD(walk, directory, WALKED_KIND::WATCHED);
  } else {
    WALK_OPEN(walk, handle, directory);
  }
}

bool DIRECTORY_MAKE(const char* name) {
  if (mkdir(name, 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat info {};
  if (stat(name, &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}
