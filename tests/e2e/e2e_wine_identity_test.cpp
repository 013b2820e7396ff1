// The Windows build's same-file refusal and staging copy back under Wine, met as a Linux user meets
// them: the program's standard handles made by Wine from descriptors opened here as bash's
// redirections open them, and files on RAM disks (tmpfs), whose volume serial number Wine gives as
// 0 and whose file indexes, its inode numbers, repeat from one mount to the next. Skips when the
// build was not given a Windows program, and the RAM disk cases when tmpfs cannot be mounted here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/stream_handles.h"
#include "e2e/wine_program.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

const std::string TEXT =
    "first\x03"
    "1 line\n"
    "second line\n";
const std::string STRIPPED = "first line\r\nsecond line\r\n";
const std::string SAME_FILE = "Input and output are the same file";

// Runs vornstrip.exe in `directory` with the standard input and output given (-1: /dev/null).
// The file size limit keeps a run that writes its output after its own input from filling the
// disk: it ends at 32 MiB.
PROGRAM_RESULT RUN_UNDER_WINE(const std::vector<std::string>& arguments,
                              const std::string& directory, int input = -1, int output = -1) {
  PROGRAM_OPTIONS options = WINE_PROGRAM_OPTIONS(arguments, directory);
  options.command.insert(options.command.begin(),
                         {"/bin/sh", "-c", "ulimit -f 65536 && exec \"$0\" \"$@\""});
  options.stdin_handle = input;
  options.stdout_handle = output;
  return RUN_WITHOUT_TERMINAL(options);
}

class E2EWineIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* missing = WINE_PROGRAM_MISSING()) GTEST_SKIP() << missing;
  }

  void expect_refused(const PROGRAM_RESULT& result, const std::string& input,
                      const std::string& label) {
    EXPECT_EQ(result.exit_status, 1) << label;
    EXPECT_NE(result.error.find(SAME_FILE), std::string::npos) << label << "\n" << result.error;
    EXPECT_TRUE(READ_FILE(input) == TEXT) << label << ": the input must be untouched";
  }

  TEMP_DIR dir;
};

// How a shell opens the file named by a redirection.
enum class REDIRECTION { NONE, FROM, APPEND_TO, TO, READ_WRITE };

struct REDIRECT {
  REDIRECTION how = REDIRECTION::NONE;
  const char* file = nullptr;
};

struct STREAM_CASE {
  const char* shell;  // the command as typed
  std::vector<std::string> arguments;
  REDIRECT input;
  REDIRECT output;
};

class E2EWineStandardHandles : public E2EWineIdentity {
 protected:
  OWNED_FD open_for(const REDIRECT& redirect) {
    const std::string path = redirect.file ? dir.file(redirect.file) : "";
    switch (redirect.how) {
      case REDIRECTION::FROM:
        return OPEN_TO_READ(path);  // <
      case REDIRECTION::APPEND_TO:
        return OPEN_TO_WRITE(path, O_APPEND);  // >>
      case REDIRECTION::TO:
        return OPEN_TO_WRITE(path);  // >
      case REDIRECTION::READ_WRITE:
        return OWNED_FD(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));  // 1<>
      case REDIRECTION::NONE:
        break;
    }
    return OWNED_FD();
  }

  PROGRAM_RESULT run(const STREAM_CASE& c) {
    dir.write("IN.TXT", TEXT);
    dir.write("OUT.TXT", "old text\n");
    const OWNED_FD input = open_for(c.input);
    const OWNED_FD output = open_for(c.output);
    return RUN_UNDER_WINE(c.arguments, dir.path(), input.get(), output.get());
  }
};

TEST_F(E2EWineStandardHandles, ThoseThatAreTheOtherFileAreRefused) {
  const STREAM_CASE cases[] = {
      {"- IN.TXT NORAM <IN.TXT", {"-", "IN.TXT", "NORAM"}, {REDIRECTION::FROM, "IN.TXT"}, {}},
      {"IN.TXT - NORAM >>IN.TXT", {"IN.TXT", "-", "NORAM"}, {}, {REDIRECTION::APPEND_TO, "IN.TXT"}},
      {"- - <IN.TXT >>IN.TXT",
       {"-", "-"},
       {REDIRECTION::FROM, "IN.TXT"},
       {REDIRECTION::APPEND_TO, "IN.TXT"}},
      {"IN.TXT - NORAM 1<>IN.TXT",
       {"IN.TXT", "-", "NORAM"},
       {},
       {REDIRECTION::READ_WRITE, "IN.TXT"}},
  };
  for (const STREAM_CASE& c : cases) expect_refused(run(c), dir.file("IN.TXT"), c.shell);
}

TEST_F(E2EWineStandardHandles, ThoseThatAreAnotherFileOrAPipeAreWritten) {
  const STREAM_CASE cases[] = {
      {"- OUT.TXT NORAM <IN.TXT", {"-", "OUT.TXT", "NORAM"}, {REDIRECTION::FROM, "IN.TXT"}, {}},
      {"IN.TXT - NORAM >OUT.TXT", {"IN.TXT", "-", "NORAM"}, {}, {REDIRECTION::TO, "OUT.TXT"}},
  };
  for (const STREAM_CASE& c : cases) {
    const PROGRAM_RESULT result = run(c);
    EXPECT_EQ(result.exit_status, 0) << c.shell << "\n" << result.error;
    EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), STRIPPED) << c.shell;
    EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT) << c.shell;
  }

  // A pipe is no file that a write could overwrite: IN.TXT - NORAM | cat
  dir.write("IN.TXT", TEXT);
  PIPE pipe;
  const PROGRAM_RESULT piped =
      RUN_UNDER_WINE({"IN.TXT", "-", "NORAM"}, dir.path(), -1, pipe.write_end.get());
  pipe.write_end.reset();
  EXPECT_EQ(piped.exit_status, 0) << piped.error;
  std::string through(STRIPPED.size() + 1, '\0');
  through.resize(static_cast<size_t>(
      std::max<ssize_t>(0, read(pipe.read_end.get(), through.data(), through.size()))));
  EXPECT_EQ(through, STRIPPED);
}

TEST_F(E2EWineStandardHandles, WinesOwnDescriptorsInPlaceOfClosedOnesTakeNothing) {
  // Wine fills closed standard descriptors with its own, its server's socket among them: the
  // program must neither write into them nor wait on them, and its failures keep their status.
  struct CASE {
    const char* shell;
    std::vector<std::string> arguments;
    const char* redirections;
  };
  const CASE cases[] = {
      {"IN.TXT - NORAM <&- >&- 2>&-", {"IN.TXT", "-", "NORAM"}, "<&- >&- 2>&-"},
      {"MISSING.TXT OUT.TXT NORAM <&- 2>&- >SCREEN.TXT",
       {"MISSING.TXT", "OUT.TXT", "NORAM"},
       "<&- 2>&- >SCREEN.TXT"},
  };
  for (const CASE& c : cases) {
    dir.write("IN.TXT", TEXT);
    PROGRAM_OPTIONS options = WINE_PROGRAM_OPTIONS(c.arguments, dir.path());
    options.command.insert(options.command.begin(),
                           {"/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirections});
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
    EXPECT_EQ(result.exit_status, 1) << c.shell << "\n" << result.error;
    EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << c.shell;
    EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT) << c.shell;
  }
}

// A tmpfs mounted for one test, unmounted at its end (lazily: Wine's server may still hold it).
class RAM_DISK {
 public:
  explicit RAM_DISK(std::string path) : path_(std::move(path)) {
    mkdir(path_.c_str(), 0755);
    if (mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=4m") != 0) error_ = std::strerror(errno);
  }
  // Another mount of the same RAM disk, as `mount --bind` makes.
  RAM_DISK(const RAM_DISK& disk, std::string path) : path_(std::move(path)) {
    mkdir(path_.c_str(), 0755);
    if (mount(disk.path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0)
      error_ = std::strerror(errno);
  }
  ~RAM_DISK() {
    if (error_.empty()) umount2(path_.c_str(), MNT_DETACH);
  }
  RAM_DISK(const RAM_DISK&) = delete;
  RAM_DISK& operator=(const RAM_DISK&) = delete;

  bool mounted() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names relative to the test's directory, where the program runs, keep its lines short.
  std::string windows_name(const std::string& name) const { return windows_directory() + name; }
  // The staging value for the disk: its Windows name with the trailing separator.
  std::string windows_directory() const { return path_.substr(path_.rfind('/') + 1) + "\\"; }

 private:
  std::string path_;
  std::string error_;
};

void WRITE_FILE_AT(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct stat STATUS(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

// Wine reads a file's change time in units of 100 ns; the kernel's clock for it may be coarser.
bool CHANGED_AT_THE_SAME_TIME(const struct stat& a, const struct stat& b) {
  const auto at = [](const struct stat& s) {
    return (static_cast<long long>(s.st_ctim.tv_sec) * 1000000000 + s.st_ctim.tv_nsec) / 100;
  };
  return at(a) == at(b);
}

// Skips unless two fresh tmpfs mounts can be made in the test's directory.
#define MOUNT_TWO_RAM_DISKS(first, second)                                              \
  RAM_DISK first(dir.file(#first));                                                     \
  RAM_DISK second(dir.file(#second));                                                   \
  if (!first.mounted() || !second.mounted()) {                                          \
    GTEST_SKIP() << "tmpfs cannot be mounted here (" << first.error() << second.error() \
                 << "): the RAM disk cases need root or CAP_SYS_ADMIN";                 \
  }

// The Windows name of an absolute Linux path: Wine's drive Z: is the root.
std::string Z_NAME(const std::string& path) {
  std::string name = "Z:" + path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// A directory of the test's own on Wine's drive C:, the prefix's drive_c, with its C: name.
class C_DRIVE_DIR {
 public:
  C_DRIVE_DIR() : dir_(std::string(VORNSTRIP_WINE_PREFIX) + "/drive_c") {}
  std::string file(const std::string& name) const { return dir_.file(name); }
  std::string c_name(const std::string& name) const {
    return "C:\\" + dir_.path().substr(dir_.path().rfind('/') + 1) + "\\" + name;
  }

 private:
  TEMP_DIR dir_;
};

TEST_F(E2EWineIdentity, OneFileThroughTwoDriveLettersIsNeverTakenForTwo) {
  // Wine gives C: and Z: a volume serial each, while the file's index, its inode number, is one.
  C_DRIVE_DIR c_drive;
  const std::string a = c_drive.file("a.txt");
  WRITE_FILE_AT(a, TEXT);
  const std::string h = c_drive.file("h.txt");
  if (link(a.c_str(), h.c_str()) != 0) {
    GTEST_SKIP() << "no hard link can be made here (" << std::strerror(errno) << ")";
  }
  expect_refused(RUN_UNDER_WINE({c_drive.c_name("a.txt"), Z_NAME(h), "NORAM"}, dir.path()), a,
                 "a.txt by C:, its hard link by Z:");

  // Into a directory: out\B.txt, by Z:, is a hard link of the input a.txt, named by C:.
  mkdir(dir.file("out").c_str(), 0755);
  dir.write("B.txt", "B's text\n");
  if (link(a.c_str(), dir.file("out/B.txt").c_str()) != 0) {
    GTEST_SKIP() << "no hard link from the test's directory to Wine's drive C: ("
                 << std::strerror(errno) << ")";
  }
  const PROGRAM_RESULT target =
      RUN_UNDER_WINE({"-t", Z_NAME(dir.file("out")), c_drive.c_name("a.txt"), "B.txt"}, dir.path());
  EXPECT_EQ(target.exit_status, 2) << target.error;
  EXPECT_NE(target.error.find("by another name"), std::string::npos) << target.error;
  EXPECT_EQ(READ_FILE(a), TEXT) << "-t: a.txt must keep its own text";
}

TEST_F(E2EWineIdentity, AnOutputThatIsASymbolicLinkToAnotherInputIsRefused) {
  // Wine follows a Linux symbolic link without a word: no reparse point, one link to the file.
  dir.write("a.txt", TEXT);
  dir.write("B.txt", "B's text\n");
  mkdir(dir.file("out").c_str(), 0755);
  ASSERT_EQ(symlink("../a.txt", dir.file("out/B.txt").c_str()), 0) << std::strerror(errno);
  const PROGRAM_RESULT result = RUN_UNDER_WINE({"-t", "out", "a.txt", "B.txt"}, dir.path());
  EXPECT_EQ(result.exit_status, 2) << result.error;
  EXPECT_NE(result.error.find("by another name"), std::string::npos) << result.error;
  EXPECT_EQ(READ_FILE(dir.file("a.txt")), TEXT) << "a.txt must keep its own text";
}

TEST_F(E2EWineIdentity, FilesOnTwoRamDisksWithTheSameIndexAreToldApart) {
  {
    // Staged on one disk, the destination on the other: the staged file and the destination are
    // each their disk's first file, so they get the same index, and the copy back must be done.
    MOUNT_TWO_RAM_DISKS(staging, destination);
    dir.write("IN.TXT", TEXT);
    const std::string out = destination.file("OUT.TXT");
    WRITE_FILE_AT(out, "old text\n");
    const PROGRAM_RESULT result = RUN_UNDER_WINE(
        {"IN.TXT", destination.windows_name("OUT.TXT"), staging.windows_directory()}, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.error;
    EXPECT_EQ(READ_FILE(out), STRIPPED) << "the staged text must reach the destination";
    EXPECT_FALSE(FILE_EXISTS(staging.file("TMP1.$$$"))) << "the staged file must be removed";
  }
  {
    // The input on one disk, the output on the other, direct.
    MOUNT_TWO_RAM_DISKS(from, to);
    const std::string in = from.file("IN.TXT");
    const std::string out = to.file("OUT.TXT");
    WRITE_FILE_AT(in, TEXT);
    WRITE_FILE_AT(out, "old text\n");
    if (STATUS(in).st_ino != STATUS(out).st_ino) {
      GTEST_SKIP() << "this kernel numbers the files of two fresh tmpfs mounts apart";
    }
    // Two files are told apart by their change times when nothing else can tell: written far
    // enough apart that the times differ, as two files a user made one after the other do.
    for (int tries = 0; CHANGED_AT_THE_SAME_TIME(STATUS(in), STATUS(out)) && tries < 1000;
         tries++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      WRITE_FILE_AT(out, "old text\n");
    }
    const PROGRAM_RESULT result = RUN_UNDER_WINE(
        {from.windows_name("IN.TXT"), to.windows_name("OUT.TXT"), "NORAM"}, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.error;
    EXPECT_EQ(READ_FILE(out), STRIPPED);
    EXPECT_EQ(READ_FILE(in), TEXT);
  }
}

TEST_F(E2EWineIdentity, OneFileOnARamDiskIsKnownByItsOnePathAndNeverByTwo) {
  MOUNT_TWO_RAM_DISKS(disk, staging);
  RAM_DISK again(disk, dir.file("again"));
  ASSERT_TRUE(again.mounted()) << again.error();
  const std::string in = disk.file("IN.TXT");

  // Two paths, one file: its two names prove nothing, and the file is left alone.
  WRITE_FILE_AT(in, TEXT);
  expect_refused(
      RUN_UNDER_WINE({disk.windows_name("IN.TXT"), again.windows_name("IN.TXT"), "NORAM"},
                     dir.path()),
      in, "through the second mount");

  // Staged, the destination named is the staged file itself: it is known for that file by its
  // one path, and left in place; copied onto itself it would be emptied.
  const PROGRAM_RESULT staged = RUN_UNDER_WINE(
      {disk.windows_name("IN.TXT"), staging.windows_name("TMP1.$$$"), staging.windows_directory()},
      dir.path());
  EXPECT_EQ(staged.exit_status, 0) << staged.error;
  EXPECT_EQ(READ_FILE(staging.file("TMP1.$$$")), STRIPPED);
}

TEST_F(E2EWineIdentity, AStagedFileReachedThroughASecondMountIsKeptAndNamed) {
  // The destination is the staged file itself by another mount of its RAM disk: copied onto
  // itself it would be emptied, and removed after that, nothing would be left.
  MOUNT_TWO_RAM_DISKS(staging, unused);
  RAM_DISK again(staging, dir.file("again"));
  ASSERT_TRUE(again.mounted()) << again.error();
  dir.write("IN.TXT", TEXT);
  const PROGRAM_RESULT result = RUN_UNDER_WINE(
      {"IN.TXT", again.windows_name("TMP1.$$$"), staging.windows_directory()}, dir.path());
  EXPECT_EQ(result.exit_status, 1) << result.error;
  const std::size_t kept = result.error.find("kept in");
  EXPECT_NE(kept, std::string::npos) << result.error;
  EXPECT_NE(result.error.find(staging.windows_name("TMP1.$$$"), kept), std::string::npos)
      << result.error;
  EXPECT_EQ(READ_FILE(staging.file("TMP1.$$$")), STRIPPED) << "the staged file must stay whole";
}

TEST_F(E2EWineIdentity, ADestinationHeldShutByCmdsRedirectionIsToldBeforeTheStrip) {
  // cmd opens a file it redirects from shut to writers: the copy back into it could only fail,
  // after the whole strip, and leave the stripped text staged.
  const std::string program = Z_NAME(VORNSTRIP_WINDOWS_PROGRAM);
  if (program.find(' ') != std::string::npos)
    GTEST_SKIP() << "cmd's line needs a name without spaces";
  dir.write("a.txt", TEXT);
  mkdir(dir.file("staging").c_str(), 0755);
  PROGRAM_OPTIONS options =
      WINE_PROGRAM_OPTIONS({"/c", program + " -q - a.txt staging\\ < a.txt"}, dir.path());
  options.command = {VORNSTRIP_WINE, "cmd"};
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
  EXPECT_EQ(result.exit_status, 1) << result.error;
  EXPECT_NE(result.error.find("Unable to open output file"), std::string::npos) << result.error;
  EXPECT_FALSE(FILE_EXISTS(dir.file("staging/TMP1.$$$"))) << "nothing may be left staged";
  EXPECT_EQ(READ_FILE(dir.file("a.txt")), TEXT);
}

}  // namespace
