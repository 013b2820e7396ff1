// Runs disturbed from outside: SIGINT or SIGTERM in mid-run, a terminal that goes away with or
// without nohup, an input that grows while it is read, and a standard error that is closed or a
// pipe nobody reads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "e2e/fault_files.h"
#include "support/byte_rule.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

// Once the right end of the track is on the terminal, the block loop has begun.
const std::string TRACK_END = "┤";

// A large input that costs no disk space and whose output can still be checked: text at the
// start, in the middle and at the end, NUL bytes between. Reading it takes long enough that a
// signal or a hang-up sent as the bar appears lands in mid-run.
class E2EInterrupt : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  const off_t size = off_t{1} << 30;
  const std::string head = COLOURED_TEXT(100000);
  const std::string middle = COLOURED_TEXT(3000);
  const std::string tail = COLOURED_TEXT(7000);

  void SetUp() override {
    if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size,
                          {{0, head}, {size / 2, middle}, {size - 7000, tail}})) {
      GTEST_SKIP() << "no 1 GiB sparse file here";
    }
    ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  }
  std::string stripped() const {
    return STRIP_MODEL(head) + STRIP_MODEL(middle) + STRIP_MODEL(tail);
  }
  PROGRAM_OPTIONS options(const std::string& staging) const {
    PROGRAM_OPTIONS options;
    options.arguments = {"BIG.BIN", "OUT.TXT", staging};
    options.directory = dir.path();
    options.wait_for = TRACK_END;
    return options;
  }
};

TEST_F(E2EInterrupt, SignalInMidRunLeavesASaneTerminalAndNoStagedFile) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const std::string label = std::string(strsignal(signal_number)) + ", " + staging;
      PROGRAM_OPTIONS interrupted = options(staging);
      interrupted.when_seen = [signal_number](pid_t program) { kill(program, signal_number); };
      const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
      ASSERT_TRUE(result.seen_mid_run) << label << ": the run ended before the signal";
      EXPECT_EQ(result.signal, signal_number) << label << ", exit " << result.exit_status;

      EXPECT_EQ(LAST_SGR(result.terminal), "\x1b[0m") << label << ": attribute reset";
      TERMINAL_SCREEN screen(80, 25);
      screen.feed(result.terminal);
      EXPECT_EQ(screen.cursor_column(), 1) << label;
      EXPECT_GT(screen.cursor_row(), LAST_USED_ROW(screen)) << label << ": a fresh line";

      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      if (staging == "ram/") {
        EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << label << ": destination made early";
      }
      unlink(dir.file("OUT.TXT").c_str());
    }
  }
}

TEST_F(E2EInterrupt, HangupEndsTheRunByItsSignalWithNoStagedFile) {
  PROGRAM_OPTIONS hung_up = options("ram/");
  hung_up.close_terminal = true;
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(hung_up);
  ASSERT_TRUE(result.seen_mid_run) << "the run ended before the hang-up";
  EXPECT_EQ(result.signal, SIGHUP) << "exit " << result.exit_status;
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
}

TEST_F(E2EInterrupt, UnderNohupALostTerminalLosesNoOutput) {
  for (const std::string staging : {"NORAM", "ram/"}) {
    PROGRAM_OPTIONS detached = options(staging);
    detached.ignore_hangup = true;
    detached.close_terminal = true;
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(detached);
    ASSERT_TRUE(result.seen_mid_run) << staging << ": the run ended before the terminal went";
    EXPECT_EQ(result.signal, 0) << staging;
    EXPECT_EQ(result.exit_status, 0) << staging;
    EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == stripped()) << staging << ": output incomplete";
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << staging;
    unlink(dir.file("OUT.TXT").c_str());
  }
}

TEST_F(E2EInterrupt, InputThatGrowsDuringTheRunKeepsTheBarOnItsTrack) {
  // A file still being written: once the bar is up, the input doubles in length.
  PROGRAM_OPTIONS growing = options("NORAM");
  const std::string path = dir.file("BIG.BIN");
  growing.when_seen = [&path, this](pid_t) { EXPECT_EQ(truncate(path.c_str(), 2 * size), 0); };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(growing);
  ASSERT_TRUE(result.seen_mid_run) << "the run ended before the input grew";
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == stripped());
  TERMINAL_SCREEN screen(80, 25);
  screen.feed(result.terminal);
  EXPECT_EQ(screen.row_text(11), std::string(9, ' ') + REPEATED("█", 40));
  EXPECT_EQ(screen.row_text(12),
            std::string(9, ' ') + "0" + REPEATED("─", 18) + "½" + REPEATED("─", 18) + "100");
}

TEST(E2EDetached, ClosedOrUnreadStandardErrorLosesNoOutput) {
  // Without a terminal the screen goes to standard error at the very end; when that cannot be
  // written, the work is done all the same.
  TEMP_DIR dir;
  const std::string text = COLOURED_TEXT(1 << 20);
  dir.write("IN.TXT", text);
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  for (const STDERR_TARGET target : {STDERR_TARGET::CLOSED, STDERR_TARGET::CLOSED_PIPE}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const std::string label =
          (target == STDERR_TARGET::CLOSED ? "closed, " : "pipe with no reader, ") + staging;
      PROGRAM_OPTIONS options;
      options.arguments = {"IN.TXT", "OUT.TXT", staging};
      options.directory = dir.path();
      options.stderr_target = target;
      const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
      EXPECT_EQ(result.signal, 0) << label;
      EXPECT_EQ(result.exit_status, 0) << label;
      EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text)) << label;
      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      unlink(dir.file("OUT.TXT").c_str());
    }
  }
}

}  // namespace

namespace {

// A run of several files ends at the interruption, with the clean-up of a run of one: the files
// after it are not begun, and no staged file is left.
TEST_F(E2EInterrupt, SignalDuringARunOfSeveralFilesEndsTheWholeRun) {
  dir.write("first.txt", "a\n");
  dir.write("third.txt", "c\n");
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  PROGRAM_OPTIONS interrupted;
  interrupted.arguments = {"--staging=ram/", "-t", "out", "first.txt", "BIG.BIN", "third.txt"};
  interrupted.directory = dir.path();
  // The name shows first on the big file's own input line.
  interrupted.wait_for = "BIG.BIN";
  interrupted.when_seen = [](pid_t program) { kill(program, SIGINT); };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(interrupted);
  ASSERT_TRUE(result.seen_mid_run) << "the run ended before the signal";
  EXPECT_EQ(result.signal, SIGINT) << "exit " << result.exit_status;
  EXPECT_EQ(READ_FILE(dir.file("out/first.txt")), "a\r\n");
  EXPECT_FALSE(FILE_EXISTS(dir.file("out/BIG.BIN"))) << "destination made early";
  EXPECT_FALSE(FILE_EXISTS(dir.file("out/third.txt"))) << "the run went on";
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

}  // namespace
