// A temporary directory for tests that use real files; removed with everything in it at the end.
#pragma once

#include <string>

class TEMP_DIR {
 public:
  TEMP_DIR();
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

// The whole content of a file; `exists` is set to whether it could be opened.
std::string READ_FILE(const std::string& path, bool* exists = nullptr);
bool FILE_EXISTS(const std::string& path);
