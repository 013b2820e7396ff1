// A file that fails for real: the one file of a small FUSE filesystem, served by a child process
// through libfuse, whose reads fail part way through, whose close fails or whose writes stall.
// A writable one's name may be removed.
#pragma once

#include <sys/types.h>

#include <string>

// What goes wrong with the file.
struct FILE_FAULT {
  // Reads below this offset return the bytes (a read across it stops short there), reads from it
  // on fail with EIO; -1 for none. The file is read-only.
  off_t read_fails_at = -1;
  // The file may be opened for writing, cut and written, but every close() of a descriptor open
  // for writing fails with EIO, as when the last data cannot reach the disk.
  bool close_fails = false;
  // The file may be opened for writing, cut and written, but a write that reaches past this
  // offset is held unanswered, as by a stuck disk or server, until the writer's process is
  // interrupted by a signal (the write then fails with EINTR) or release() lets it through;
  // -1 for none. Each hold is told to stalled().
  off_t write_stalls_at = -1;
  // Each read is answered this many milliseconds late, as by a slow disk or network.
  int read_delay_ms = 0;
  // The file may be opened for writing, cut and written, and each write is answered this many
  // milliseconds late, as by a slow disk; 0 for none.
  int write_delay_ms = 0;
  // The file may be opened for writing, cut and written, but its status cannot be read: once the
  // attributes its name was found with are a few milliseconds old, every stat() of it fails with
  // EIO, while its name still opens it.
  bool status_fails = false;
  // The file may be opened for writing, cut and written, but setting its access or modification
  // time fails with EPERM, as on a file system that keeps no times of its own.
  bool times_fail = false;
};

class FAILING_FILE {
 public:
  // Mounts on the empty directory `mount_point` a filesystem holding only the file `name` with
  // the content `bytes`, misbehaving as `fault` says. Needs /dev/fuse and the right to mount;
  // without them `mounted()` is false.
  FAILING_FILE(const std::string& mount_point, const std::string& name, const std::string& bytes,
               FILE_FAULT fault);
  // Unmounts the filesystem and ends its server.
  ~FAILING_FILE();
  FAILING_FILE(const FAILING_FILE&) = delete;
  FAILING_FILE& operator=(const FAILING_FILE&) = delete;

  bool mounted() const { return server_ > 0; }
  // Why the filesystem could not be mounted, when it was not.
  const std::string& why_not() const { return why_not_; }
  // The full path of the file.
  std::string path() const { return mount_point_ + "/" + name_; }

  // Waits up to `seconds` for the server to hold a write (write_stalls_at); true once it has.
  // Each hold is told once.
  bool stalled(int seconds) const;
  // Answers the write held now, and lets every later one through.
  void release() const;

 private:
  std::string mount_point_;
  std::string name_;
  std::string why_not_;
  pid_t server_ = -1;
  int stalls_ = -1;  // reading end of the pipe on which the server tells each hold
};
