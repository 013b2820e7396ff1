// STRIP_FILE and CHECK_EXIST on real files in a temporary directory: what each failure shows on
// the screen, and that none of them costs the user a byte.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_testing.h"
#include "screen/failure.h"
#include "screen/failure_testing.h"
#include "strip/check_exist.h"
#include "strip/output_file.h"
#include "strip/strip_messages.h"
#include "strip/strip_report.h"
#include "strip_test_support.h"

namespace {

const std::string INPUT_TEXT =
    "A\x03"
    "6B\n";

// The early failures come before the first block, so neither bar call is made.
void EXPECT_NO_PROGRESS_BAR() {
  for (int row = 10; row <= 12; ++row) EXPECT_EQ(MODEL_ROW(row), "") << "bar row " << row;
}

class StripFiles : public StripFixture {
 protected:
  // Strips the file `in` into `out`, expects the run to fail with `message` (on `row`, in the
  // failure colour) and, below it, the reason line `reason` when one is given, the cursor two
  // lines below the last, and the input unchanged. Messages stand on row 1, where the cursor is,
  // unless the progress bar was drawn: then below it, on row 13.
  void expect_failure(const std::string& in, const std::string& out, const char* message,
                      const std::string& reason, int row = 1) {
    const std::string before = READ_FILE(in);
    EXPECT_EQ(STRIP_FILE(in.c_str(), out.c_str()), 0);
    EXPECT_TRUE(FAILURE_SHOWN());
    EXPECT_EQ(MODEL_ROW(row), message);
    EXPECT_EQ(CONSOLE_CELL(1, row).attr, FAILURE_ATTRIBUTE);
    const int last = reason.empty() ? row : row + 1;
    if (!reason.empty()) {
      EXPECT_EQ(MODEL_ROW(last), reason);
      EXPECT_EQ(CONSOLE_CELL(1, last).attr, FAILURE_ATTRIBUTE);
      EXPECT_EQ(CONSOLE_CELL(static_cast<int>(reason.size()), last).attr, FAILURE_ATTRIBUTE);
    }
    EXPECT_EQ(MODEL_ROW(last + 1), "") << "one message only";
    EXPECT_EQ(MODEL_ROW(last + 2), "") << "one message only";
    EXPECT_EQ(CONSOLE_CURSOR_Y(), last + 2);
    if (row == 1) EXPECT_NO_PROGRESS_BAR();
    EXPECT_EQ(READ_FILE(in), before) << "the input must survive";
  }

  // Resets the screen and the failure record between the cases of one test.
  void fresh_screen() {
    CONSOLE_RESET_FOR_TESTS(80, 25);
    RESET_FAILURES();
    block_calls.clear();
  }
};

TEST_F(StripFiles, InputThatCannotBeStrippedGivesOneAndTouchesNothing) {
  const std::string out = dir.file("out.txt");
  const std::string empty = dir.write("empty.txt", "");
  const std::string directory = dir.file("sub");
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  for (const std::string& in : {empty, dir.file("missing.txt"), directory}) {
    EXPECT_EQ(STRIP_FILE(in.c_str(), out.c_str()), 1) << in;
    EXPECT_FALSE(FILE_EXISTS(out)) << in;
    EXPECT_FALSE(FAILURE_SHOWN()) << in;
    EXPECT_EQ(MODEL_ROW(1), "") << in;
    EXPECT_TRUE(block_calls.empty()) << in;
    EXPECT_NO_PROGRESS_BAR();
  }
}

TEST_F(StripFiles, CheckExistGivesLengthsOfFilesAndTellsStreams) {
  const std::string fifo = dir.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string directory = dir.file("sub");
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  EXPECT_EQ(CHECK_EXIST(dir.write("a.txt", "12345").c_str()), 5);
  EXPECT_EQ(CHECK_EXIST(dir.write("e.txt", "").c_str()), 0);
  EXPECT_EQ(CHECK_EXIST(dir.file("missing").c_str()), 0);
  EXPECT_EQ(CHECK_EXIST(directory.c_str()), 0);
  EXPECT_EQ(CHECK_EXIST("/dev/null"), STREAM_LENGTH);
  EXPECT_EQ(CHECK_EXIST(fifo.c_str()), STREAM_LENGTH) << "and it must not wait for a writer";
}

TEST_F(StripFiles, StandardInputReadPartWayIsMeasuredFromWhereItStands) {
  // A file on standard input that an earlier program read part way: the bar counts the bytes
  // still ahead only, so it grows to full with the last block instead of jumping at the end.
  const std::string text(300000, 'x');
  constexpr off_t already_read = 200000;
  const int fd = open(dir.write("in.txt", text).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, already_read, SEEK_SET), already_read);
  const int saved_input = dup(STDIN_FILENO);
  ASSERT_GE(saved_input, 0);
  ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
  close(fd);
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(STRIP_FILE("-", out.c_str()), 0);
  dup2(saved_input, STDIN_FILENO);
  close(saved_input);
  EXPECT_TRUE(READ_FILE(out) == text.substr(already_read));
  ASSERT_FALSE(block_calls.empty());
  EXPECT_EQ(block_calls.front().total_size, 100000);
  EXPECT_EQ(block_calls.back().status_bar_length, 39) << "the cells before the last block";
}

TEST_F(StripFiles, CheckExistCountsPastFourGibibytes) {
  // Sparse files: no disk space is used. 4 GiB exactly is 0 in 32 bits, 5 GiB wraps.
  const off_t gib = off_t{1} << 30;
  for (const off_t size : {4 * gib, 5 * gib + 3}) {
    const std::string big = dir.write("big", "");
    if (truncate(big.c_str(), size) != 0) GTEST_SKIP() << "no sparse file: " << errno;
    EXPECT_EQ(CHECK_EXIST(big.c_str()), size);
  }
}

TEST_F(StripFiles, NewOutputIsAnOrdinaryWritableFile) {
  const mode_t old_mask = umask(022);
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(STRIP_FILE(in.c_str(), out.c_str()), 0);
  umask(old_mask);
  struct stat info {};
  ASSERT_EQ(stat(out.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(READ_FILE(out), "AB\r\n");
  EXPECT_FALSE(FAILURE_SHOWN());
}

TEST_F(StripFiles, ExistingLongerOutputKeepsNoneOfItsOldBytes) {
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string out = dir.write("out.txt", std::string(10000, 'o'));
  EXPECT_EQ(STRIP_FILE(in.c_str(), out.c_str()), 0);
  EXPECT_EQ(READ_FILE(out), "AB\r\n");
}

TEST_F(StripFiles, OutputThatCannotBeOpenedShowsTheOutputMessage) {
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string plain = dir.write("plain", "keep");
  const std::string directory = dir.file("sub");
  ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
  const std::string too_long = dir.file(std::string(PATH_MAX, 'n'));
  const struct {
    std::string out;
    std::string reason;
  } cases[] = {
      {directory, directory + ": Is a directory"},
      {plain + "/x", plain + "/x: Not a directory"},
      {dir.file("missing/out.txt"), dir.file("missing/out.txt") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    fresh_screen();
    expect_failure(in, c.out, "Unable to open output file for stripping", c.reason);
    EXPECT_TRUE(block_calls.empty()) << c.out.substr(0, 80);
  }
  EXPECT_EQ(READ_FILE(plain), "keep");

  // A name too long for the row is shortened in the middle: its start and its end stay, and so
  // does the whole reason, within one row.
  fresh_screen();
  EXPECT_EQ(STRIP_FILE(in.c_str(), too_long.c_str()), 0);
  EXPECT_EQ(MODEL_ROW(1), "Unable to open output file for stripping");
  const std::string reason = MODEL_ROW(2);
  EXPECT_LT(reason.size(), 80U);
  EXPECT_EQ(reason.substr(0, 10), too_long.substr(0, 10));
  const std::string end = std::string(20, 'n') + ": File name too long";
  ASSERT_GT(reason.size(), end.size());
  EXPECT_EQ(reason.substr(reason.size() - end.size()), end) << reason;
  EXPECT_NE(reason.find("...n"), std::string::npos) << reason;
  EXPECT_EQ(MODEL_ROW(3), "");
}

TEST_F(StripFiles, ReadOnlyOutputShowsTheOutputMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string out = dir.write("out.txt", "old");
  ASSERT_EQ(chmod(out.c_str(), 0444), 0);
  expect_failure(in, out, "Unable to open output file for stripping", out + ": Permission denied");
  EXPECT_EQ(READ_FILE(out), "old");
}

TEST_F(StripFiles, SameFileUnderAnyNameIsRefusedAndLeftAlone) {
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string hard = dir.file("hard.txt");
  ASSERT_EQ(link(in.c_str(), hard.c_str()), 0);
  const std::string soft = dir.file("soft.txt");
  ASSERT_EQ(symlink("in.txt", soft.c_str()), 0);
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  for (const std::string& out :
       {in, hard, soft, dir.path() + "/./in.txt", dir.path() + "/sub/../in.txt"}) {
    fresh_screen();
    expect_failure(in, out, "Input and output are the same file", "");
    EXPECT_TRUE(block_calls.empty()) << out;
  }
  // The same holds when the input is named through the link.
  fresh_screen();
  expect_failure(soft, in, "Input and output are the same file", "");
}

TEST_F(StripFiles, OutputSeenMissingThatIsThereByNowIsTheInputAndIsRefused) {
  // A run into a directory makes an output it found missing as a new file: one that has come
  // since, and is the input by some name, must still be refused, never cut.
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string hard = dir.file("hard.txt");
  ASSERT_EQ(link(in.c_str(), hard.c_str()), 0);
  const std::string soft = dir.file("soft.txt");
  ASSERT_EQ(symlink("in.txt", soft.c_str()), 0);
  for (const std::string& out : {in, hard, soft}) {
    fresh_screen();
    STRIP_OUTCOME outcome;
    STRIP_CHECKED_FILE(in.c_str(), out.c_str(), CHECK_EXIST(in.c_str()), outcome,
                       OUTPUT_FORM::PLAIN, true);
    EXPECT_TRUE(outcome.UNFINISHED()) << out;
    REPORT_STRIP_OUTCOME(outcome);
    EXPECT_EQ(MODEL_ROW(1), "Input and output are the same file") << out;
    EXPECT_TRUE(block_calls.empty()) << out;
    EXPECT_EQ(READ_FILE(in), INPUT_TEXT) << out << ": the input must survive";
  }
}

TEST_F(StripFiles, FullDiskShowsTheWriteMessage) {
  const std::string full = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  if (full.empty()) GTEST_SKIP() << "needs root, to make a full disk's device node of its own";
  // A small output fails only when the buffer goes out at the close; a large one in the loop.
  const std::string small = dir.write("small.txt", INPUT_TEXT);
  const std::string large = dir.write("large.txt", std::string(OUTPUT_BUFFER_SIZE + 1, 'x'));
  for (const std::string& in : {small, large}) {
    fresh_screen();
    expect_failure(in, full, "Unable to write output file", full + ": No space left on device", 13);
    EXPECT_LT(MODEL_FILLED_CELLS(11), 40) << "a failed run never shows a full bar";
  }
}

TEST_F(StripFiles, StripperTellsNothingItselfAndItsOutcomeNamesEachFailureWithItsError) {
  // What failed, on which file and with which error is left in the outcome; only its report
  // puts it on the screen, with the reason line the error gives.
  const std::string in = dir.write("in.txt", INPUT_TEXT);
  const std::string missing = dir.file("none/out.txt");
  const std::string full = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  struct CASE {
    std::string out;
    bool at_open;  // else a write failure, below the bar
    const char* message;
    bool named;
    int error;
  };
  std::vector<CASE> cases = {
      {missing, true, OUTPUT_OPEN_FAILED_MESSAGE, true, ENOENT},
      {in, true, SAME_FILE_MESSAGE, false, 0},
  };
  if (!full.empty()) cases.push_back({full, false, WRITE_FAILED_MESSAGE, true, ENOSPC});
  for (const CASE& one : cases) {
    fresh_screen();
    STRIP_OUTCOME outcome;
    STRIP_CHECKED_FILE(in.c_str(), one.out.c_str(), CHECK_EXIST(in.c_str()), outcome);
    EXPECT_FALSE(FAILURE_SHOWN()) << one.out;
    EXPECT_EQ(MODEL_ROW(1), "") << one.out;
    EXPECT_EQ(MODEL_ROW(13), "") << one.out;
    EXPECT_TRUE(outcome.UNFINISHED()) << one.out;
    const STRIP_FAILURE& failure = one.at_open ? outcome.open : outcome.write;
    EXPECT_EQ(failure.message, one.message) << one.out;
    EXPECT_EQ(failure.name == nullptr ? "" : std::string(failure.name), one.named ? one.out : "");
    EXPECT_EQ(failure.error.number, one.error) << one.out;
    EXPECT_EQ(outcome.bar_on_screen, !one.at_open) << one.out;
    REPORT_STRIP_OUTCOME(outcome);
    EXPECT_TRUE(FAILURE_SHOWN()) << one.out;
    const int row = one.at_open ? 1 : 13;
    EXPECT_EQ(MODEL_ROW(row), FAILURE_TEXT(one.message)) << one.out;
    if (one.named) {
      EXPECT_EQ(MODEL_ROW(row + 1), one.out + ": " + SYSTEM_REASON(one.error)) << one.out;
    }
  }
  EXPECT_EQ(READ_FILE(in), INPUT_TEXT) << "the input must survive";
}

TEST_F(StripFiles, ReadFailureShowsTheReadMessage) {
  // A real file whose read fails: the loopback interface has no link speed to report.
  const char* in = "/sys/class/net/lo/speed";
  char probe[64];
  const int fd = open(in, O_RDONLY);
  const bool fails = fd >= 0 && read(fd, probe, sizeof probe) < 0;
  if (fd >= 0) close(fd);
  if (!fails || CHECK_EXIST(in) == 0) GTEST_SKIP() << in << " reads or is missing here";
  const std::string out = dir.file("out.txt");
  EXPECT_EQ(STRIP_FILE(in, out.c_str()), 0);
  EXPECT_EQ(MODEL_ROW(1), "Unable to read input file");
  EXPECT_EQ(CONSOLE_CELL(1, 1).attr, FAILURE_ATTRIBUTE);
  EXPECT_EQ(MODEL_ROW(2), std::string(in) + ": " + std::strerror(EINVAL));
  EXPECT_TRUE(FAILURE_SHOWN());
  EXPECT_EQ(READ_FILE(out), "") << "a failed read is no data";
}

TEST_F(StripFiles, FailedRunLeavesNothingBehindForTheNextCall) {
  const std::string full = MAKE_DEVICE_NODE(dir, "full", 1, 7);
  if (full.empty()) GTEST_SKIP() << "needs root, to make a full disk's device node of its own";
  const std::string large = dir.write("large.txt", std::string(OUTPUT_BUFFER_SIZE + 1, 'x'));
  EXPECT_EQ(STRIP_FILE(large.c_str(), full.c_str()), 0);
  ASSERT_TRUE(FAILURE_SHOWN());
  fresh_screen();
  EXPECT_EQ(strip(INPUT_TEXT), "AB\r\n");
}

}  // namespace
