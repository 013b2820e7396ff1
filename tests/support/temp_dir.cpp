// Temporary directories and small file helpers for tests.
#include "support/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Removes the entry `name` of the directory `parent` with all it holds, through descriptors, so
// that trees deeper than a path may name are removed too.
void REMOVE_TREE_AT(int parent, const char* name) {
  // Without AT_REMOVEDIR this takes files and symbolic links, the link itself and not its target;
  // a directory makes it fail and is handled below.
  if (unlinkat(parent, name, 0) == 0) return;
  const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // The entries can be unlinked only while their directory grants write and search rights.
  fchmod(fd, 0700);
  DIR* entries = fdopendir(fd);
  if (entries == nullptr) {
    // Once fdopendir succeeds the stream owns the descriptor and closedir closes it, so only this
    // path closes it by hand.
    close(fd);
    return;
  }
  while (const dirent* entry = readdir(entries)) {
    const std::string child = entry->d_name;
    // Following "." or ".." would recurse without end or climb out of the tree. Each child is
    // named relative to fd, so no path grows with the depth.
    if (child != "." && child != "..") REMOVE_TREE_AT(fd, child.c_str());
  }
  closedir(entries);
  unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

TEMP_DIR::TEMP_DIR() : TEMP_DIR(std::string()) {}

TEMP_DIR::TEMP_DIR(const std::string& base) {
  const char* variable = std::getenv("TMPDIR");
  const std::string chosen = !base.empty()                      ? base
                             : variable != nullptr && *variable ? variable
                                                                : "/tmp";
  // mkdtemp writes the unique name over the six X's in place, so the string must be modifiable.
  std::string pattern = chosen + "/vornstrip-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TEMP_DIR::~TEMP_DIR() {
  // Errors go into a code, since an exception leaving a destructor would end the test process.
  std::error_code ignored;
  // Restore rights a test may have taken away, so that everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // The iterator enters a directory only on the next increment, so the rights must be back by
    // then. Links are skipped because chmod would follow them out of the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0700);
  }
  std::filesystem::remove_all(path_, ignored);
  if (FILE_EXISTS(path_)) REMOVE_TREE_AT(AT_FDCWD, path_.c_str());
}

std::string TEMP_DIR::write(const std::string& name, const std::string& bytes) const {
  const std::string full = file(name);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  // The stream closes on return, so the caller finds the bytes in the file.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::string RAM_BASE() {
  struct statfs info {};
  const char* base = "/dev/shm";
  // The type is checked because the path may exist as an ordinary directory on disk.
  if (statfs(base, &info) != 0 || info.f_type != TMPFS_MAGIC || access(base, W_OK) != 0) return "";
  return base;
}

std::string MAKE_DEVICE_NODE(const TEMP_DIR& dir, const std::string& name, unsigned major,
                             unsigned minor) {
  const std::string path = dir.file(name);
  if (mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) != 0) return "";
  // On a nodev mount mknod can succeed while opening fails, so only an open proves the node works.
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    unlink(path.c_str());
    return "";
  }
  close(fd);
  return path;
}

std::string READ_FILE(const std::string& path, bool* exists) {
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = in.is_open();
  // A file that cannot be opened reads as "", the same as an empty one; only `exists` tells them
  // apart.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FILE_EXISTS(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &info) == 0;
}
