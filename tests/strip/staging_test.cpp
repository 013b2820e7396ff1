// Staging: choosing the staging directory, the staged file's name and rights, the copy back, and
// every way the copy back can fail without losing the stripped text.
#include "strip/staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "console/console.h"
#include "console/console_testing.h"
#include "screen/failure.h"
#include "screen/failure_testing.h"
#include "strip/file_copy.h"
#include "strip/temp_name.h"
#include "strip/temp_name_testing.h"
#include "strip_test_support.h"
#include "support/same_bytes.h"

namespace {

TEST(StagingSetup, ThirdArgumentThenTempDecide) {
  const char* const undefined = nullptr;
  const struct {
    const char* third;  // null: absent
    const char* temp;   // null: not defined
    const char* staged;
  } rows[] = {
      {nullptr, "E:\\", "E:\\"},
      {nullptr, "  /mnt/ram/", "/mnt/ram/"},
      {nullptr, " \t/x /", "\t/x /"},  // only blanks go, and only at the front
      {nullptr, "", ""},
      {nullptr, "   ", ""},
      {nullptr, undefined, nullptr},
      {"NORAM", "/tmp/", nullptr},
      {"noram", "/tmp/", nullptr},
      {"NoRaM", undefined, nullptr},
      {"NORAMS", "/tmp/", "NORAMS"},
      {"NORA", "/tmp/", "NORA"},
      {"E:\\", undefined, "E:\\"},
      {"/dev/shm/", "/tmp/", "/dev/shm/"},
      {" /keep ", "/tmp/", " /keep "},  // the argument is taken unchanged
      {"", "/tmp/", ""},
  };
  for (const auto& row : rows) {
    char program[] = "vornstrip", in[] = "IN", out[] = "OUT";
    std::string third = row.third ? row.third : "";
    char* argv[] = {program, in, out, third.data(), nullptr};
    const int argc = row.third ? 4 : 3;
    const char* staged = STAGING_DIRECTORY(argc, argv, row.temp);
    const std::string label = std::string("third '") + (row.third ? row.third : "(none)") +
                              "' TEMP '" + (row.temp ? row.temp : "(undefined)") + "'";
    if (row.staged == nullptr) {
      EXPECT_EQ(staged, nullptr) << label;
    } else {
      ASSERT_NE(staged, nullptr) << label;
      EXPECT_STREQ(staged, row.staged) << label;
    }
  }
}

TEST(StagingSetup, ReadsOnlyTheUpperCaseTempVariable) {
  char program[] = "vornstrip", in[] = "IN";
  char* argv[] = {program, in, nullptr};
  unsetenv("TEMP");
  setenv("temp", "/lower/", 1);
  SETUP_STAGING(2, argv);
  EXPECT_EQ(TEMP_PATH, nullptr);
  setenv("TEMP", " /upper/", 1);
  SETUP_STAGING(2, argv);
  ASSERT_NE(TEMP_PATH, nullptr);
  EXPECT_STREQ(TEMP_PATH, "/upper/");
  unsetenv("TEMP");
  unsetenv("temp");
  TEMP_PATH = nullptr;
}

TEST(TempName, SerialRunsFromOneAndWrapsPastZero) {
  RESET_TEMP_NAME_SERIAL();
  char name[TEMP_NAME_SIZE];
  EXPECT_STREQ(NEXT_TEMP_NAME(name), "TMP1.$$$");
  EXPECT_STREQ(NEXT_TEMP_NAME(name), "TMP2.$$$");
  for (int serial = 3; serial < 65535; ++serial) NEXT_TEMP_NAME(name);
  EXPECT_STREQ(NEXT_TEMP_NAME(name), "TMP65535.$$$");
  EXPECT_STREQ(NEXT_TEMP_NAME(name), "TMP1.$$$");
  RESET_TEMP_NAME_SERIAL();
}

TEST(FileCopy, CopiesEveryByteFromTheStartOfTheHandleWhateverTheLength) {
  TEMP_DIR dir;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{32767},
                                 std::size_t{32768}, std::size_t{32769}, std::size_t{100000}}) {
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at) bytes[at] = static_cast<char>(at * 7 + 3);
    // Written through the handle, which is left at the end, as the stripper leaves it.
    const int from = open(dir.file("from").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(from, 0);
    ASSERT_EQ(write(from, bytes.data(), size), static_cast<ssize_t>(size));
    const std::string to = dir.write("to", std::string(200000, 'o'));  // longer: cut first
    const COPY_RESULT result = FILECOPY(from, to.c_str());
    EXPECT_TRUE(result.copied) << size;
    EXPECT_FALSE(result.destination_removed) << size;
    EXPECT_TRUE(SAME_BYTES(READ_FILE(to), bytes)) << size;
    close(from);
  }
  const int from = open(dir.file("from").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(from, 0);
  EXPECT_FALSE(FILECOPY(from, dir.file("no/such/dir").c_str()).copied);
  // A device cannot be removed as an incomplete output: it is no file of this run's making.
  const std::string device = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  if (!device.empty()) {
    const COPY_RESULT full = FILECOPY(from, device.c_str());
    EXPECT_FALSE(full.copied);
    EXPECT_FALSE(full.destination_removed);
    EXPECT_TRUE(FILE_EXISTS(device));
  }
  close(from);
  if (device.empty()) GTEST_SKIP() << "the full disk needs root, to make a device node of its own";
}

// Real stripping runs with staging in force, in a temporary current directory.
class StagingRun : public StripFixture {
 protected:
  void SetUp() override {
    StripFixture::SetUp();
    ASSERT_NE(getcwd(saved_directory, sizeof saved_directory), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ASSERT_EQ(mkdir("stage", 0755), 0);
    RESET_TEMP_NAME_SERIAL();
    WHILE_STRIPPING = nullptr;
    STRIP_BLOCK_HOOK = [](std::int64_t, std::int64_t, int) {
      if (WHILE_STRIPPING) WHILE_STRIPPING();
    };
  }
  void TearDown() override {
    TEMP_PATH = nullptr;
    RESET_TEMP_NAME_SERIAL();
    WHILE_STRIPPING = nullptr;
    ASSERT_EQ(chdir(saved_directory), 0);
    StripFixture::TearDown();
  }

  // Strips `input` from in.txt into `output` with staging in `staging_directory`, all in the
  // current directory: the test's own, unless the test went elsewhere.
  void strip_staged(const std::string& input, const char* staging_directory,
                    const char* output = "out.txt") {
    std::ofstream("in.txt", std::ios::binary | std::ios::trunc) << input;
    TEMP_PATH = staging_directory;
    EXPECT_EQ(STRIP_FILE("in.txt", output), 0);
  }

  // Called at every block while the stripper runs.
  static inline std::function<void()> WHILE_STRIPPING;
  char saved_directory[PATH_MAX];
};

mode_t MODE_OF(const char* name) {
  struct stat info {};
  return lstat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(StagingRun, StagedFileIsPrivateWhileItExistsAndGoneAfter) {
  bool seen = false;
  WHILE_STRIPPING = [&] {
    seen = true;
    EXPECT_EQ(MODE_OF("stage/TMP1.$$$"), 0600u);
    EXPECT_FALSE(FILE_EXISTS("out.txt")) << "the destination is opened only for the copy";
  };
  strip_staged(
      "A\x03"
      "6B\n",
      "stage/");
  EXPECT_TRUE(seen);
  EXPECT_EQ(READ_FILE("out.txt"), "AB\r\n");
  EXPECT_FALSE(FILE_EXISTS("stage/TMP1.$$$"));
  EXPECT_FALSE(FAILURE_SHOWN());
  EXPECT_EQ(MODEL_FILLED_CELLS(11), 40);
}

TEST_F(StagingRun, ExistingDirectoryIsUsedWithOrWithoutItsSeparatorAndOtherTextIsAPrefix) {
  const std::string absolute = dir.file("stage");
  const struct {
    std::string staging;
    std::string staged;  // where the staged file is while the stripper runs
  } cases[] = {
      {"stage", "stage/TMP1.$$$"},
      {"stage/", "stage/TMP1.$$$"},
      {absolute, absolute + "/TMP1.$$$"},
      {"stage/pre", "stage/preTMP1.$$$"},  // no directory of that name: a prefix
      {"", "TMP1.$$$"},                    // the current directory
  };
  for (const auto& c : cases) {
    RESET_TEMP_NAME_SERIAL();
    bool seen = false;
    WHILE_STRIPPING = [&] { seen = FILE_EXISTS(c.staged); };
    strip_staged("text\n", c.staging.c_str());
    EXPECT_TRUE(seen) << c.staging;
    EXPECT_EQ(READ_FILE("out.txt"), "text\r\n") << c.staging;
    EXPECT_FALSE(FILE_EXISTS(c.staged)) << c.staging;
    EXPECT_FALSE(FILE_EXISTS("stageTMP1.$$$")) << c.staging;
    EXPECT_FALSE(FAILURE_SHOWN()) << c.staging;
  }
}

TEST_F(StagingRun, NamesTakenHereOrInTheStagingDirectoryAreSkippedAndLeftAlone) {
  dir.write("TMP1.$$$", "mine 1");
  dir.write("TMP2.$$$", "mine 2");
  WHILE_STRIPPING = [] { EXPECT_TRUE(FILE_EXISTS("stage/TMP3.$$$")); };
  strip_staged("text\n", "stage/");
  EXPECT_EQ(READ_FILE("out.txt"), "text\r\n");
  EXPECT_EQ(READ_FILE("TMP1.$$$"), "mine 1");
  EXPECT_EQ(READ_FILE("TMP2.$$$"), "mine 2");

  // In a shared staging directory: a stranger's file and a planted link are never opened.
  RESET_TEMP_NAME_SERIAL();
  ASSERT_EQ(unlink("TMP1.$$$"), 0);
  ASSERT_EQ(unlink("TMP2.$$$"), 0);
  dir.write("stage/TMP1.$$$", "stranger");
  dir.write("victim", "precious");
  ASSERT_EQ(symlink("../victim", "stage/TMP2.$$$"), 0);
  WHILE_STRIPPING = [] { EXPECT_TRUE(FILE_EXISTS("stage/TMP3.$$$")); };
  strip_staged("again\n", "stage/");
  EXPECT_EQ(READ_FILE("out.txt"), "again\r\n");
  EXPECT_EQ(READ_FILE("stage/TMP1.$$$"), "stranger");
  EXPECT_EQ(READ_FILE("victim"), "precious");
  EXPECT_FALSE(FILE_EXISTS("stage/TMP3.$$$"));
}

TEST_F(StagingRun, EmptyAndBlockSizedStagedFilesCopyWhole) {
  strip_staged(
      "\x01\x02\x03"
      "6\r",
      "stage/");
  bool exists = false;
  EXPECT_EQ(READ_FILE("out.txt", &exists), "");
  EXPECT_TRUE(exists);
  strip_staged(std::string(32768, 'x'), "stage/");
  EXPECT_TRUE(SAME_BYTES(READ_FILE("out.txt"), std::string(32768, 'x')));
  EXPECT_FALSE(FAILURE_SHOWN());
}

TEST_F(StagingRun, InputAndOutputMayBeTheSameFile) {
  strip_staged(
      "A\x03"
      "6B\nC\r\n",
      "stage/", "in.txt");
  EXPECT_EQ(READ_FILE("in.txt"), "AB\r\nC\r\n");
  EXPECT_FALSE(FAILURE_SHOWN());
}

TEST_F(StagingRun, DestinationThatIsTheStagedFileStaysAsAnOrdinaryFile) {
  // With an empty staging text the first staged name is TMP1.$$$ in the current directory.
  const mode_t old_mask = umask(022);
  strip_staged(
      "A\x03"
      "6B\n",
      "", "TMP1.$$$");
  umask(old_mask);
  EXPECT_EQ(READ_FILE("TMP1.$$$"), "AB\r\n");
  EXPECT_EQ(MODE_OF("TMP1.$$$"), 0644u);
  EXPECT_FALSE(FAILURE_SHOWN());
}

TEST_F(StagingRun, MissingOrTooLongStagingDirectoryIsAnOutputFailure) {
  const std::string too_long = std::string(PATH_MAX, 'd') + "/";
  // A directory that exists, and leaves no room for a staged name within the system's limit.
  std::string no_room;
  while (no_room.size() + 100 < PATH_MAX - 100) no_room += std::string(99, 'd') + "/";
  no_room += std::string(PATH_MAX - 6 - no_room.size() - 1, 'e') + "/";
  ASSERT_TRUE(std::filesystem::create_directories(no_room));
  ASSERT_EQ(no_room.size(), PATH_MAX - 6u);  // "TMP1.$$$" would pass the limit by 2
  const struct {
    std::string staging;
    const char* reason;  // how the reason row below the message ends
  } cases[] = {
      {"nowhere/", ": No such file or directory"},
      {too_long, ": File name too long"},
      {no_room, ": File name too long"},
  };
  for (const auto& [staging, reason] : cases) {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    RESET_FAILURES();
    errno = ENOENT;  // what a look for a free name leaves behind
    strip_staged("text\n", staging.c_str());
    EXPECT_EQ(MODEL_ROW(1), "Unable to open output file for stripping");
    EXPECT_TRUE(MODEL_ROW(2).ends_with(reason)) << MODEL_ROW(2);
    EXPECT_FALSE(FILE_EXISTS("out.txt"));
    EXPECT_TRUE(FAILURE_SHOWN());
    EXPECT_EQ(MODEL_FILLED_CELLS(11), 0);
  }
}

TEST_F(StagingRun, FailedCopyKeepsTheStagedFileAndSaysWhere) {
  const std::string device = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  for (const char* destination : {"no/such/dir/out.txt", "full"}) {
    if (destination == std::string("full") && device.empty()) continue;
    CONSOLE_RESET_FOR_TESTS(80, 25);
    RESET_FAILURES();
    RESET_TEMP_NAME_SERIAL();
    strip_staged(
        "A\x03"
        "6B\n",
        "stage/", destination);
    EXPECT_TRUE(FAILURE_SHOWN()) << destination;
    EXPECT_EQ(MODEL_ROW(13),
              "Unable to copy output file; the stripped text is kept in stage/TMP1.$$$")
        << destination;
    EXPECT_EQ(CONSOLE_CELL(1, 13).attr, FAILURE_ATTRIBUTE);
    EXPECT_EQ(CONSOLE_CELL(58, 13).attr, 0x0B) << "the name stands out";
    EXPECT_EQ(READ_FILE("stage/TMP1.$$$"), "AB\r\n") << destination;
    ASSERT_EQ(unlink("stage/TMP1.$$$"), 0);
  }
  if (device.empty()) GTEST_SKIP() << "the full disk needs root, to make a device node of its own";
}

TEST_F(StagingRun, StagingDirectoryRemovedMidRunStillCopiesAndNeverNamesAFileGone) {
  // The copy reads what was written, so the destination gets it all the same; when the copy
  // fails as well, the message names no kept file, as there is none.
  for (const char* destination : {"out.txt", "no/such/dir/out.txt"}) {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    RESET_FAILURES();
    RESET_TEMP_NAME_SERIAL();
    ASSERT_EQ(mkdir("gone", 0755), 0);
    WHILE_STRIPPING = [] { std::filesystem::remove_all("gone"); };
    strip_staged(
        "A\x03"
        "6B\n",
        "gone/", destination);
    EXPECT_FALSE(FILE_EXISTS("gone")) << destination;
    if (std::string(destination) == "out.txt") {
      EXPECT_EQ(READ_FILE("out.txt"), "AB\r\n");
      EXPECT_FALSE(FAILURE_SHOWN());
      EXPECT_EQ(MODEL_ROW(13), "") << "nothing is left to tell of";
    } else {
      EXPECT_TRUE(FAILURE_SHOWN());
      EXPECT_EQ(MODEL_ROW(13),
                "Unable to copy output file; the staged file is no longer at gone/TMP1.$$$");
    }
  }
}

TEST_F(StagingRun, EverySerialTakenIsAnOutputFailureNotAHang) {
  // Run in memory where it can be: 65,535 files made, looked for and removed cost some 2.5 s of
  // the system's time on a disk's file system here, 0.8 s on a tmpfs.
  const TEMP_DIR ram(RAM_BASE());
  ASSERT_EQ(chdir(ram.path().c_str()), 0);
  ASSERT_EQ(mkdir("stage", 0755), 0);
  char name[TEMP_NAME_SIZE];
  for (int serial = 1; serial <= 65535; ++serial) {
    NEXT_TEMP_NAME(name);
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << name;
    close(fd);
  }
  RESET_TEMP_NAME_SERIAL();
  strip_staged("text\n", "stage/");
  EXPECT_EQ(MODEL_ROW(1), "Unable to open output file for stripping");
  EXPECT_FALSE(FILE_EXISTS("out.txt"));
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
}

}  // namespace
