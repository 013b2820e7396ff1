// A file whose reads fail part way through, for real: the one file of a small FUSE filesystem,
// served by a child process straight over the kernel's /dev/fuse protocol.
#pragma once

#include <sys/types.h>

#include <string>

class FAILING_FILE {
 public:
  // Mounts on the empty directory `mount_point` a read-only filesystem holding only the file
  // `name` with the content `bytes`. Its length is that of `bytes`; reads below `fail_at` return
  // the bytes (a read across it stops short there), reads from `fail_at` on fail with EIO.
  // Needs /dev/fuse and the right to mount (root); without them `mounted()` is false.
  FAILING_FILE(const std::string& mount_point, const std::string& name, const std::string& bytes,
               off_t fail_at);
  // Unmounts the filesystem and ends its server.
  ~FAILING_FILE();
  FAILING_FILE(const FAILING_FILE&) = delete;
  FAILING_FILE& operator=(const FAILING_FILE&) = delete;

  bool mounted() const { return server_ > 0; }
  // Why the filesystem could not be mounted, when it was not.
  const std::string& why_not() const { return why_not_; }
  // The full path of the file.
  std::string path() const { return mount_point_ + "/" + name_; }

 private:
  std::string mount_point_;
  std::string name_;
  std::string why_not_;
  pid_t server_ = -1;
};
