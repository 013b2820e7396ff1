// Files and screen readings shared by the end-to-end fault tests: coloured text, large sparse
// inputs with text at known places, directories nothing can be removed from, a small disk that
// fills up, and where on the screen something stands.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/terminal_screen.h"

// Text of `size` bytes with colour codes, control bytes and line ends in every line.
inline std::string COLOURED_TEXT(size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text.append("\x03").append(std::to_string(line % 8)).append("line ");
    text.append(std::to_string(line)).append("\x07\tof text\r\n");
  }
  text.resize(size);
  return text;
}

// `glyph` (UTF-8) `times` over.
inline std::string REPEATED(const std::string& glyph, int times) {
  std::string row;
  for (int i = 0; i < times; ++i) row += glyph;
  return row;
}

// The names in a directory, "." and ".." left out.
inline std::set<std::string> NAMES_IN(const std::string& directory) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Makes `path` a sparse file of `size` bytes holding each piece's text at its offset and NUL bytes
// (holes, no disk space) everywhere else. False when the file system cannot hold it.
inline bool MAKE_SPARSE_FILE(const std::string& path, off_t size,
                             const std::vector<std::pair<off_t, std::string>>& pieces = {}) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool made = ftruncate(fd, size) == 0;
  for (const auto& [offset, text] : pieces) {
    made =
        made && pwrite(fd, text.data(), text.size(), offset) == static_cast<ssize_t>(text.size());
  }
  return close(fd) == 0 && made;
}

// The 1-based (column, row) where `text` (UTF-8, at most one row's worth of glyphs) begins on the
// screen, read row by row; (0, 0) when it is not there.
inline std::pair<int, int> FIND_ON_SCREEN(const TERMINAL_SCREEN& screen, const std::string& text,
                                          int columns = 80, int rows = 25) {
  for (int row = 1; row <= rows; ++row) {
    const std::string shown = screen.text_at(1, row, columns);
    const size_t at = shown.find(text);
    if (at == std::string::npos) continue;
    // Columns count glyphs, not UTF-8 bytes.
    int column = 1;
    for (size_t i = 0; i < at; ++i) column += (shown[i] & 0xC0) != 0x80 ? 1 : 0;
    return {column, row};
  }
  return {0, 0};
}

// The lowest row that shows anything, 0 for a blank screen.
inline int LAST_USED_ROW(const TERMINAL_SCREEN& screen, int rows = 25) {
  for (int row = rows; row >= 1; --row) {
    if (!screen.row_text(row).empty()) return row;
  }
  return 0;
}

// The last SGR (attribute) sequence in a terminal stream, empty when there is none.
inline std::string LAST_SGR(const std::string& stream) {
  for (size_t at = stream.rfind("\x1b["); at != std::string::npos;
       at = at == 0 ? std::string::npos : stream.rfind("\x1b[", at - 1)) {
    size_t end = at + 2;
    while (end < stream.size() &&
           (std::isdigit(static_cast<unsigned char>(stream[end])) != 0 || stream[end] == ';')) {
      ++end;
    }
    if (end < stream.size() && stream[end] == 'm') return stream.substr(at, end + 1 - at);
  }
  return "";
}

// A directory made append-only (chattr +a) for its lifetime: files may be made and written in it,
// but no name in it removed. Needs root and a file system that keeps the flag (ext4 does, tmpfs
// does not); without them `why_not()` says so.
class APPEND_ONLY_DIRECTORY {
 public:
  explicit APPEND_ONLY_DIRECTORY(const std::string& path)
      : fd_(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    int flags = 0;
    if (fd_ < 0 || ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
      why_not_ = "no attributes on " + path + ": " + std::strerror(errno);
      return;
    }
    flags |= FS_APPEND_FL;
    if (ioctl(fd_, FS_IOC_SETFLAGS, &flags) != 0) {
      why_not_ = "cannot make " + path +
                 " append-only (needs root and ext4 or the like): " + std::strerror(errno);
    }
  }
  ~APPEND_ONLY_DIRECTORY() {
    int flags = 0;
    if (why_not_.empty() && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_APPEND_FL;
      ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) close(fd_);
  }
  APPEND_ONLY_DIRECTORY(const APPEND_ONLY_DIRECTORY&) = delete;
  APPEND_ONLY_DIRECTORY& operator=(const APPEND_ONLY_DIRECTORY&) = delete;
  const std::string& why_not() const { return why_not_; }

 private:
  int fd_;
  std::string why_not_;
};

// A small tmpfs mounted on a new directory of the test's, unmounted at the end: a real disk
// that fills up.
class SMALL_DISK {
 public:
  explicit SMALL_DISK(const std::string& path) : path_(path) {
    mkdir(path.c_str(), 0755);
    if (mount("vornstrip-test", path.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why_not_ = std::string("no small tmpfs here (mounting needs root): ") + std::strerror(errno);
    }
  }
  ~SMALL_DISK() {
    if (why_not_.empty()) umount2(path_.c_str(), MNT_DETACH);
  }
  SMALL_DISK(const SMALL_DISK&) = delete;
  SMALL_DISK& operator=(const SMALL_DISK&) = delete;
  const std::string& why_not() const { return why_not_; }

 private:
  std::string path_;
  std::string why_not_;
};

// Where `path` leads with its links followed, as the program names a file a link leads to.
inline std::string REAL_PATH(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::canonical(path, ignored).string();
}
