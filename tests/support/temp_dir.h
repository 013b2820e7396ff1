// A temporary directory for tests that use real files; removed with everything in it at the end.
#pragma once

#include <string>

class TEMP_DIR {
 public:
  // In $TMPDIR, or /tmp.
  TEMP_DIR();
  // In `base`; in $TMPDIR or /tmp when `base` is empty.
  explicit TEMP_DIR(const std::string& base);
  ~TEMP_DIR();
  TEMP_DIR(const TEMP_DIR&) = delete;
  TEMP_DIR& operator=(const TEMP_DIR&) = delete;

  const std::string& path() const { return path_; }
  // The full path of `name` inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` to `name` inside the directory and returns its full path.
  std::string write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// A directory in memory (a tmpfs) where temporary directories can be made, or "" when there is
// none: where reading a large sparse file costs no page of its own for the holes.
std::string RAM_BASE();

// Makes the character device node `name` in `dir`, device `major`, `minor` (1, 7 is a full disk;
// 1, 3 a null device), and returns its path, or "" when no working node can be made there (not
// root, or a file system mounted nodev). A test hands the program a node of its own, never a
// shared one such as /dev/full, which a fault that removes or replaces outputs would take from the
// whole machine.
std::string MAKE_DEVICE_NODE(const TEMP_DIR& dir, const std::string& name, unsigned major,
                             unsigned minor);

// The whole content of a file; `exists` is set to whether it could be opened.
std::string READ_FILE(const std::string& path, bool* exists = nullptr);
bool FILE_EXISTS(const std::string& path);
