// File names on POSIX systems: "/" alone separates, names are bytes, the shell expands patterns.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/file_names.h"

const char* FILE_BASE_NAME(const char* name) {
  const char* slash = std::strrchr(name, '/');
  return slash != nullptr ? slash + 1 : name;
}

std::string FILE_NAME_IN_DIRECTORY(const char* directory, const char* name) {
  std::string joined = directory;
  // An empty `directory` gets the separator too: "" with "b" gives "/b", while "a/" with "b" stays
  // "a/b".
  if (joined.empty() || joined.back() != '/') joined += '/';
  return joined + name;
}

bool FILE_BASE_NAMES_EQUAL(const char* first, const char* second) {
  return std::strcmp(first, second) == 0;
}

int FILE_NAMES_ORDER(const char* first, const char* second) {
  return std::strcmp(first, second);
}

bool FILE_NAME_IS_DIRECTORY(const char* name) {
  struct stat info {};
  // Follows symbolic links, so a link to a directory counts as one; on failure the errno set by
  // stat is left for the caller.
  if (stat(name, &info) != 0) return false;
  if (S_ISDIR(info.st_mode)) return true;
  // The stat call succeeded and so gave no reason of its own.
  errno = ENOTDIR;
  return false;
}

bool FILE_NAMES_MATCHING(const char*, std::vector<std::string>&) {
  return false;
}
