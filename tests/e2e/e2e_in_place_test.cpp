// Stripping in place with the real program: runs cut by signals at random points, a full disk, a
// directory that cannot be written, a symbolic link, hard links, and the owner, group and rights
// the replaced file keeps. After each, every file is its whole old text or its whole new text,
// and no temporary file is left beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fault_files.h"
#include "support/byte_rule.h"
#include "support/program_run.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"

namespace {

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

// The names of the temporary files a run of the program left in `directory`.
std::set<std::string> TEMPORARY_FILES_IN(const std::string& directory) {
  std::set<std::string> left;
  for (const std::string& name : NAMES_IN(directory)) {
    if (name.starts_with(".vornstrip-") && name.ends_with(".tmp")) left.insert(name);
  }
  return left;
}

class E2EInPlace : public ::testing::Test {
 protected:
  TEMP_DIR dir;

  PROGRAM_RESULT run(std::vector<std::string> arguments, uid_t uid = static_cast<uid_t>(-1),
                     gid_t gid = static_cast<gid_t>(-1)) const {
    PROGRAM_OPTIONS options;
    options.arguments = std::move(arguments);
    options.directory = dir.path();
    options.uid = uid;
    options.gid = gid;
    return RUN_WITHOUT_TERMINAL(options);
  }
};

// Each signal at random points of a run over three large files: every file is either its old
// text or its stripped text, never a mix nor cut short. SIGINT and SIGTERM leave no temporary
// file; SIGKILL, which nothing can catch, may leave the one being written, by its documented
// name.
TEST_F(E2EInPlace, InterruptionsAtRandomPointsLeaveEachFileOldOrNew) {
  const std::vector<std::string> names = {"A.TXT", "B.TXT", "C.TXT"};
  const std::string old_text = COLOURED_TEXT(12 << 20);
  const std::string new_text = STRIP_MODEL(old_text);
  // The whole run's length on this machine, so that the random points fall across it.
  for (const std::string& name : names) dir.write(name, old_text);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(run({"-q", "-i", "A.TXT", "B.TXT", "C.TXT"}).exit_status, 0);
  const auto whole_run = std::chrono::steady_clock::now() - start;
  const auto span_us = std::chrono::duration_cast<std::chrono::microseconds>(whole_run).count();

  std::mt19937 random(20270103);
  std::uniform_int_distribution<long> at_us(0, span_us);
  int cut_runs = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGKILL}) {
    for (int round = 0; round < 6; round++) {
      const std::string label =
          std::string(strsignal(signal_number)) + ", round " + std::to_string(round);
      for (const std::string& name : names) dir.write(name, old_text);
      const long delay_us = at_us(random);
      PROGRAM_OPTIONS options;
      options.arguments = {"-q", "-i", "A.TXT", "B.TXT", "C.TXT"};
      options.directory = dir.path();
      options.when_started = [&](pid_t program) {
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
        kill(program, signal_number);
      };
      const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
      if (result.signal != 0) cut_runs++;
      for (const std::string& name : names) {
        const std::string bytes = READ_FILE(dir.file(name));
        if (bytes != old_text) {
          EXPECT_TRUE(SAME_BYTES(bytes, new_text)) << label << ": " << name << " is a mix";
        }
      }
      const std::set<std::string> left = TEMPORARY_FILES_IN(dir.path());
      if (signal_number == SIGKILL) {
        EXPECT_LE(left.size(), 1u) << label;
        for (const std::string& name : left) std::filesystem::remove(dir.file(name));
      } else {
        EXPECT_TRUE(left.empty()) << label << ": " << (left.empty() ? "" : *left.begin());
        if (result.signal != 0) {
          EXPECT_EQ(result.signal, signal_number) << label;
        }
      }
      EXPECT_EQ(NAMES_IN(dir.path()), std::set<std::string>(names.begin(), names.end())) << label;
    }
  }
  // Not a proof of timing, only that the points were not all past the end.
  RecordProperty("runs cut by the signal", cut_runs);
}

TEST_F(E2EInPlace, FullDiskLeavesTheFileAsItWasAndRemovesTheTemporaryFile) {
  const SMALL_DISK disk(dir.file("disk"));
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  // The file and its new text do not both fit on the 64 KiB disk.
  const std::string old_text = COLOURED_TEXT(40000);
  dir.write("disk/A.TXT", old_text);
  const PROGRAM_RESULT result = run({"-q", "-i", "disk/A.TXT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(
      result.error.find("vornstrip: disk/A.TXT: Unable to write output file: disk/.vornstrip-"),
      std::string::npos)
      << result.error;
  EXPECT_NE(result.error.find(".tmp: No space left on device\n"), std::string::npos)
      << result.error;
  EXPECT_NE(result.error.find(".tmp: removed, incomplete\n"), std::string::npos) << result.error;
  EXPECT_TRUE(SAME_BYTES(READ_FILE(dir.file("disk/A.TXT")), old_text));
  EXPECT_EQ(NAMES_IN(dir.file("disk")), std::set<std::string>{"A.TXT"});
}

// No new file can be made beside the file: the file stays as it is, with the reason said.
TEST_F(E2EInPlace, DirectoryThatCannotBeWrittenLeavesTheFileAsItWas) {
  if (geteuid() != 0) GTEST_SKIP() << "runs the program as another user, which needs root";
  ASSERT_EQ(mkdir(dir.file("shut").c_str(), 0755), 0);
  dir.write("shut/A.TXT", COLOURED_TEXT(3000));
  ASSERT_EQ(chmod(dir.file("shut/A.TXT").c_str(), 0666), 0);
  const std::string before = READ_FILE(dir.file("shut/A.TXT"));
  // Another user may write the file, but not its directory.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const PROGRAM_RESULT result = run({"-q", "-i", "shut/A.TXT"}, NOBODY, NOGROUP);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.error.find("vornstrip: shut/A.TXT: Unable to open output file for stripping: "
                              "shut/.vornstrip-"),
            std::string::npos)
      << result.error;
  EXPECT_NE(result.error.find(".tmp: Permission denied\n"), std::string::npos) << result.error;
  EXPECT_EQ(READ_FILE(dir.file("shut/A.TXT")), before);
  EXPECT_EQ(NAMES_IN(dir.file("shut")), std::set<std::string>{"A.TXT"});

  // A read-only mount: the same for root.
  const SMALL_DISK disk(dir.file("disk"));
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  dir.write("disk/A.TXT", before);
  ASSERT_EQ(mount(nullptr, dir.file("disk").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
      << std::strerror(errno);
  const PROGRAM_RESULT read_only = run({"-q", "-i", "disk/A.TXT"});
  EXPECT_EQ(read_only.exit_status, 1);
  EXPECT_NE(read_only.error.find("Unable to open output file for stripping: "), std::string::npos)
      << read_only.error;
  EXPECT_NE(read_only.error.find(": Read-only file system\n"), std::string::npos)
      << read_only.error;
  EXPECT_EQ(READ_FILE(dir.file("disk/A.TXT")), before);
}

// The link stays a link, and the file it leads to, in another directory, gets the new text with
// its own owner, group and rights; the temporary file was made there, beside it.
TEST_F(E2EInPlace, SymbolicLinkIsFollowedAndKept) {
  ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
  const std::string old_text = COLOURED_TEXT(5000);
  dir.write("real/T.TXT", old_text);
  ASSERT_EQ(chmod(dir.file("real/T.TXT").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(dir.file("real/T.TXT").c_str(), 1234, 4321), 0);
  }
  ASSERT_EQ(symlink("real/T.TXT", dir.file("L.TXT").c_str()), 0);
  const PROGRAM_RESULT result = run({"-q", "-i", "L.TXT"});
  EXPECT_EQ(result.exit_status, 0) << result.error;
  EXPECT_EQ(result.error, "");
  struct stat link {};
  ASSERT_EQ(lstat(dir.file("L.TXT").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_TRUE(SAME_BYTES(READ_FILE(dir.file("real/T.TXT")), STRIP_MODEL(old_text)));
  struct stat target {};
  ASSERT_EQ(stat(dir.file("real/T.TXT").c_str(), &target), 0);
  EXPECT_EQ(target.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(target.st_uid, 1234u);
    EXPECT_EQ(target.st_gid, 4321u);
  }
  EXPECT_EQ(NAMES_IN(dir.path()), (std::set<std::string>{"L.TXT", "real"}));
  EXPECT_EQ(NAMES_IN(dir.file("real")), std::set<std::string>{"T.TXT"});
}

// A new file at one name would part it from its other names: refused for that file, whose names
// all keep the old text, while the run goes on to the next.
TEST_F(E2EInPlace, FileOfSeveralHardLinksIsRefusedForThatFile) {
  dir.write("A.TXT", COLOURED_TEXT(2000));
  const std::string before = READ_FILE(dir.file("A.TXT"));
  ASSERT_EQ(link(dir.file("A.TXT").c_str(), dir.file("B.TXT").c_str()), 0);
  dir.write("C.TXT", before);
  const PROGRAM_RESULT result = run({"-q", "-i", "A.TXT", "C.TXT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.error,
            "vornstrip: A.TXT: Not stripped in place: the file has other names (hard links)\n");
  EXPECT_EQ(READ_FILE(dir.file("A.TXT")), before);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("B.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2u);
  EXPECT_TRUE(SAME_BYTES(READ_FILE(dir.file("C.TXT")), STRIP_MODEL(before)));
  EXPECT_EQ(NAMES_IN(dir.path()), (std::set<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
}

// The owner and group are kept where the user may give them; where the owner cannot be kept the
// set-user bit goes, so that the file never runs as its new owner by surprise, and the set-group
// bit stays with the group that was kept.
TEST_F(E2EInPlace, OwnerGroupAndRightsAreKeptAndSetIdBitsOnlyWithTheirOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "gives files to other users, which needs root";
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string text = COLOURED_TEXT(1000);
  dir.write("ROOT.TXT", text);
  ASSERT_EQ(chown(dir.file("ROOT.TXT").c_str(), 1234, 4321), 0);
  ASSERT_EQ(chmod(dir.file("ROOT.TXT").c_str(), 06754), 0);
  const PROGRAM_RESULT as_root = run({"-q", "-i", "ROOT.TXT"});
  EXPECT_EQ(as_root.exit_status, 0) << as_root.error;
  struct stat info {};
  ASSERT_EQ(stat(dir.file("ROOT.TXT").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 06754u);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 4321u);

  // Run by another user of the file's group, who may write it but not give it away.
  dir.write("SHARED.TXT", text);
  ASSERT_EQ(chown(dir.file("SHARED.TXT").c_str(), 1234, 5678), 0);
  ASSERT_EQ(chmod(dir.file("SHARED.TXT").c_str(), 06775), 0);
  const PROGRAM_RESULT as_member = run({"-q", "-i", "SHARED.TXT"}, 5678, 5678);
  EXPECT_EQ(as_member.exit_status, 0) << as_member.error;
  ASSERT_EQ(stat(dir.file("SHARED.TXT").c_str(), &info), 0);
  EXPECT_TRUE(SAME_BYTES(READ_FILE(dir.file("SHARED.TXT")), STRIP_MODEL(text)));
  EXPECT_EQ(info.st_uid, 5678u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(info.st_mode & 07777, 02775u);
}

// Without a terminal the transcript lists each name and what became of it, then the screen of
// -t: the count, and below it the files listed, a second name of one file among them.
TEST_F(E2EInPlace, TranscriptListsEachFileAndTheCount) {
  const std::string text = COLOURED_TEXT(3000);
  dir.write("A.TXT", text);
  ASSERT_EQ(symlink("A.TXT", dir.file("LINK.TXT").c_str()), 0);
  const PROGRAM_RESULT result = run({"-i", "A.TXT", "MISSING.TXT", "LINK.TXT"});
  EXPECT_EQ(result.exit_status, 1);
  const std::string& error = result.error;
  EXPECT_TRUE(
      error.starts_with("A.TXT: Stripped in place\n"
                        "MISSING.TXT: That file was not able to be opened: No such file or "
                        "directory\n"
                        "LINK.TXT: the same file as A.TXT; stripped once\n"))
      << error;
  EXPECT_NE(error.find("\nFiles stripped: 2 of 3\n"
                       "MISSING.TXT: That file was not able to be opened: No such file or "
                       "directory\n"
                       "LINK.TXT: the same file as A.TXT; stripped once\n"),
            std::string::npos)
      << error;
  EXPECT_TRUE(SAME_BYTES(READ_FILE(dir.file("A.TXT")), STRIP_MODEL(text)));
}

}  // namespace
