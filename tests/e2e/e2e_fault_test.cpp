// The real program against real faults: full disks, inputs that are no file or fail to read part
// way, outputs whose close fails, places it may not write, a huge input, long and odd names, an
// output pipe whose reader leaves, and input and output that are one file. Each checks the message
// on the screen, the exit status and the files left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/fault_files.h"
#include "e2e/screen_expect.h"
#include "strip/strip_file.h"
#include "support/byte_rule.h"
#include "support/failing_file.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

constexpr uid_t NOBODY = 65534;
constexpr gid_t NOGROUP = 65534;

const std::string TEXT =
    "A\x03"
    "6B\tC\n";
const std::string STRIPPED = "ABC\r\n";

// The glyph the bar fills its cells with, and the right end of its track: once that is on the
// terminal, the block loop has begun.
const std::string FULL_BLOCK = "█";
const std::string TRACK_END = "┤";

// The failure message at its place, in the failure colour.
void EXPECT_MESSAGE_AT(const TERMINAL_SCREEN& screen, int column, int row,
                       const std::u32string& message) {
  EXPECT_SEGMENTS(screen, row, column, {{message, BLINKING_RED}});
}

// The cells of the track the bar has filled.
int FILLED_CELLS(const TERMINAL_SCREEN& screen) {
  return static_cast<int>(COUNT(screen.text_at(1, 11, 80), FULL_BLOCK));
}

// Where a message lands that the stripper shows before its block loop: right after the output
// line, column 16 plus the output name's length, on row 8.
int AFTER_OUTPUT_LINE(const std::string& output_name) {
  return 16 + static_cast<int>(output_name.size());
}

class E2EFaults : public ::testing::Test {
 protected:
  TEMP_DIR dir;

  PROGRAM_OPTIONS options(std::vector<std::string> arguments) const {
    PROGRAM_OPTIONS options;
    options.arguments = std::move(arguments);
    options.directory = dir.path();
    return options;
  }
  PROGRAM_RESULT run(std::vector<std::string> arguments) const {
    return RUN_IN_TERMINAL(options(std::move(arguments)));
  }
  std::string make_directory(const std::string& name, mode_t mode = 0755) const {
    std::string path = dir.file(name);
    EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    EXPECT_EQ(chmod(path.c_str(), mode), 0) << path;
    return path;
  }
};

TEST_F(E2EFaults, FullDiskIsAWriteFailureBelowTheBarAndTheInputStays) {
  if (MAKE_DEVICE_NODE(dir, "full", 1, 7).empty()) {
    GTEST_SKIP() << "needs root, to make a full disk's device node of its own";
  }
  make_directory("ram");
  // A small output fails only when its buffer goes out at the close, a large one in the loop. A
  // device is never staged, and never removed as an incomplete output.
  for (const std::string& input : {TEXT, COLOURED_TEXT(3 << 20)}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const std::string label = std::to_string(input.size()) + " " + staging;
      dir.write("IN.TXT", input);
      const PROGRAM_RESULT result = run({"IN.TXT", "full", staging});
      EXPECT_EQ(result.exit_status, 1) << label;
      const TERMINAL_SCREEN screen = SHOW(result);
      EXPECT_MESSAGE_AT(screen, 1, 13, U"Unable to write output file");
      EXPECT_EQ(FIND_ON_SCREEN(screen, "removed, incomplete").second, 0) << label;
      EXPECT_LT(FILLED_CELLS(screen), 40) << "a failed run never shows a full bar";
      EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
      EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == input) << "the input must survive";
      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      EXPECT_TRUE(FILE_EXISTS(dir.file("full"))) << label << ": the device was removed";
    }
  }
}

TEST_F(E2EFaults, OutputFifoIsWrittenDirectlyEvenWithStaging) {
  make_directory("ram");
  make_directory("into");
  const std::string input = COLOURED_TEXT(1 << 20);
  dir.write("IN.TXT", input);
  // A run of one file, and a run into a directory where the output's name is a FIFO.
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {"FIFO", {"IN.TXT", "FIFO", "ram/"}},
      {"into/IN.TXT", {"--staging=ram/", "-t", "into", "IN.TXT"}},
  };
  for (const auto& [fifo, arguments] : runs) {
    ASSERT_EQ(mkfifo(dir.file(fifo).c_str(), 0644), 0);
    // The reader is there from the start, so a staged run would finish as well; but it would
    // make a staged file, which the reader sees while the bytes come.
    std::string got;
    bool staged_seen = false;
    std::thread reader([&] {
      const int fd = open(dir.file(fifo).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return;
      char chunk[65536];
      for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
        got.append(chunk, static_cast<size_t>(n));
        staged_seen = staged_seen || !NAMES_IN(dir.file("ram")).empty();
      }
      close(fd);
    });
    const PROGRAM_RESULT result = run(arguments);
    // Should the program never have opened it, the reader still waits for a writer.
    const int late_writer = open(dir.file(fifo).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (late_writer >= 0) close(late_writer);
    reader.join();
    EXPECT_EQ(result.exit_status, 0) << fifo;
    EXPECT_TRUE(got == STRIP_MODEL(input)) << fifo << ": " << got.size() << " bytes";
    EXPECT_FALSE(staged_seen) << fifo;
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << fifo;
  }
}

TEST_F(E2EFaults, FullDiskRemovesTheDirectOutputItCutAndSaysSo) {
  const SMALL_DISK disk(dir.file("disk"));
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  dir.write("IN.TXT", COLOURED_TEXT(1 << 20));
  dir.write("disk/OUT.TXT", "old");
  const PROGRAM_RESULT result = run({"IN.TXT", "disk/OUT.TXT", "NORAM"});
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_MESSAGE_AT(screen, 1, 13, U"Unable to write output file");
  EXPECT_MESSAGE_AT(screen, 1, 14, U"disk/OUT.TXT: No space left on device");
  EXPECT_MESSAGE_AT(screen, 1, 15, U"disk/OUT.TXT: removed, incomplete");
  EXPECT_SEGMENTS(screen, 16, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_FALSE(FILE_EXISTS(dir.file("disk/OUT.TXT")));
}

TEST_F(E2EFaults, FullDiskRemovesTheFileALinkedOutputLeadsToAndSaysSo) {
  // The run cut the file the link leads to, so that is the file it removes and names; the link
  // stays.
  const SMALL_DISK disk(dir.file("disk"));
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  make_directory("into");
  make_directory("ram");
  dir.write("IN.TXT", COLOURED_TEXT(1 << 20));
  // Written directly, alone or into a directory; and the destination of a copy back.
  const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
      {"LINK.TXT", {"IN.TXT", "LINK.TXT", "NORAM"}},
      {"into/IN.TXT", {"--no-staging", "-t", "into", "IN.TXT"}},
      {"STAGED.TXT", {"IN.TXT", "STAGED.TXT", "ram/"}},
  };
  for (const auto& [link, arguments] : runs) {
    dir.write("disk/TARGET.TXT", "old");
    const std::string target = REAL_PATH(dir.file("disk/TARGET.TXT"));
    ASSERT_EQ(symlink(target.c_str(), dir.file(link).c_str()), 0);
    const PROGRAM_RESULT result = run(arguments);
    EXPECT_EQ(result.exit_status, 1) << link;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(FIND_ON_SCREEN(screen, "Unable to ").first, 1) << link;
    EXPECT_EQ(FIND_ON_SCREEN(screen, target + ": removed, incomplete"), std::make_pair(1, 15))
        << link;
    EXPECT_FALSE(FILE_EXISTS(target)) << link << ": the cut target is left";
    struct stat entry {};
    EXPECT_EQ(lstat(dir.file(link).c_str(), &entry), 0) << link;
    EXPECT_TRUE(S_ISLNK(entry.st_mode)) << link << ": the link itself is not the run's to remove";
  }
}

// Into a directory on a full disk: the failed file's reason rows are cleared with its other rows
// for the next file, so the completion line keeps its own row; the list of failures names each
// file as the file lines do, its bytes shown as glyphs and never acted on.
TEST_F(E2EFaults, FullDiskInARunOfSeveralLeavesTheClosingRowsInPlace) {
  const SMALL_DISK disk(dir.file("disk"));
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  dir.write("BIG.TXT", COLOURED_TEXT(1 << 20));
  dir.write("GOOD.TXT", TEXT);
  const std::string odd =
      "a\rb\a\x03"
      "4c.txt";
  const std::string long_name = std::string(100, 'n') + "/x.txt";
  const PROGRAM_RESULT result =
      run({"--no-staging", "-t", "disk", "BIG.TXT", odd, long_name, "GOOD.TXT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(COUNT(result.terminal, "\a"), 0u) << "no bell rung";
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_EQ(screen.row_text(17), "Files stripped: 1 of 4");
  // Each with the system's reason, as the transcript gives it.
  EXPECT_EQ(screen.row_text(18),
            "BIG.TXT: Unable to write output file: disk/BIG.TXT: No space left on device");
  EXPECT_EQ(screen.row_text(19),
            "a♪b•♥4c.txt: That file was not able to be opened: No such file or directory");
  // Shortened so that what failed fits its row: nothing wraps into the row below.
  const std::string failed =
      "...x.txt: That file was not able to be opened: No such file or directory";
  EXPECT_TRUE(screen.row_text(20).ends_with(failed)) << screen.row_text(20);
  EXPECT_EQ(screen.row_text(20).size(), 79u) << screen.row_text(20);
  EXPECT_EQ(screen.row_text(21), "");
  EXPECT_SEGMENTS(screen, 22, 1, {{U"Run Complete", MAGENTA}});
  EXPECT_EQ(READ_FILE(dir.file("disk/GOOD.TXT")), STRIPPED);
  EXPECT_FALSE(FILE_EXISTS(dir.file("disk/BIG.TXT")));
}

TEST_F(E2EFaults, FileAFailedRunCannotRemoveIsNamedEvenWhenQuiet) {
  // Files made in an append-only directory stay there; a file size limit (as `ulimit -f` sets)
  // fails the writes once they pass 50 KiB.
  if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit";
  make_directory("locked");
  const APPEND_ONLY_DIRECTORY locked(dir.file("locked"));
  if (!locked.why_not().empty()) GTEST_SKIP() << locked.why_not();
  dir.write("IN.TXT", COLOURED_TEXT(1 << 20));
  const struct {
    std::vector<std::string> arguments;
    std::string error;  // standard error, line by line
    std::string left;   // the file left in the directory
  } cases[] = {
      {{"-q", "IN.TXT", "locked/OUT.TXT", "NORAM"},
       "vornstrip: IN.TXT: Unable to write output file: locked/OUT.TXT: File too large\n"
       "vornstrip: locked/OUT.TXT: incomplete, could not be removed: Operation not permitted\n",
       "OUT.TXT"},
      {{"-q", "IN.TXT", "OUT.TXT", "locked/"},
       "vornstrip: IN.TXT: Unable to write output file: locked/TMP1.$$$: File too large\n"
       "vornstrip: IN.TXT: The staged file could not be removed; it is left in locked/TMP1.$$$\n",
       "TMP1.$$$"},
  };
  for (const auto& c : cases) {
    PROGRAM_OPTIONS limited = options(c.arguments);
    limited.command = {"/usr/bin/prlimit", "--fsize=51200", "--", PROGRAM_PATH()};
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(limited);
    EXPECT_EQ(result.exit_status, 1) << c.left;
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(NAMES_IN(dir.file("locked")).count(c.left), 1u) << c.left;
    EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << c.left;
  }
  // In a run of several, whose rows are cleared for the next file, the list at the end tells
  // both what failed and what was left.
  make_directory("out");
  dir.write("GOOD.TXT", TEXT);
  PROGRAM_OPTIONS several = options({"--staging=locked/", "-t", "out", "IN.TXT", "GOOD.TXT"});
  several.command = {"/usr/bin/prlimit", "--fsize=51200", "--", PROGRAM_PATH()};
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(several);
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_EQ(screen.row_text(17), "Files stripped: 1 of 2");
  EXPECT_EQ(screen.row_text(18),
            "IN.TXT: Unable to write output file: locked/TMP2.$$$: File too large");
  // The first serial's name is taken by the staged file the quiet run left.
  EXPECT_EQ(screen.row_text(19),
            "IN.TXT: The staged file could not be removed; it is left in locked/TMP2.$$$");
  EXPECT_EQ(READ_FILE(dir.file("out/GOOD.TXT")), STRIPPED);
}

TEST_F(E2EFaults, FullStagingDiskDropsThePartAndLeavesTheDestination) {
  const SMALL_DISK ram(dir.file("ram"));
  if (!ram.why_not().empty()) GTEST_SKIP() << ram.why_not();
  dir.write("IN.TXT", COLOURED_TEXT(1 << 20));
  dir.write("OUT.TXT", "old");
  const PROGRAM_RESULT result = run({"IN.TXT", "OUT.TXT", "ram/"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_MESSAGE_AT(SHOW(result), 1, 13, U"Unable to write output file");
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << "the cut staged file is removed";
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old") << "the destination is not touched";
}

TEST_F(E2EFaults, InputThatIsNoFileIsTheOpenFailureWithNothingCreated) {
  make_directory("SUB");
  make_directory("ram");
  // A FIFO or a device is no file either, but a stream: it is read as one (see the stream tests).
  for (const std::string input : {"SUB", "MISSING"}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const PROGRAM_RESULT result = run({input, "OUT.TXT", staging});
      EXPECT_EQ(result.exit_status, 1) << input;
      const TERMINAL_SCREEN screen = SHOW(result);
      EXPECT_MESSAGE_AT(screen, AFTER_OUTPUT_LINE("OUT.TXT"), 8,
                        U"That file was not able to be opened");
      EXPECT_EQ(result.terminal.find(TRACK_END), std::string::npos) << "no progress bar";
      EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << input;
      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << input;
    }
  }
}

class E2EReadFailure : public E2EFaults {
 protected:
  // A megabyte of text before the failure and more after it, the failure inside a block.
  const std::string content = COLOURED_TEXT(3 << 20);
  const off_t fail_at = (1 << 20) + 700;
  std::string mount_point = make_directory("mnt");
  FAILING_FILE input{mount_point, "IN.TXT", content, {.read_fails_at = fail_at}};
  void SetUp() override {
    if (!input.mounted()) GTEST_SKIP() << input.why_not();
  }
  // The bar shows what was read before the block that held the failure.
  int filled_before_failure() const {
    const off_t last_block = (fail_at - 1) / STRIP_BLOCK_SIZE * STRIP_BLOCK_SIZE;
    return static_cast<int>(40 * last_block / static_cast<off_t>(content.size()));
  }
};

TEST_F(E2EReadFailure, DirectOutputItCutIsRemovedAndSaysSo) {
  // What was read before the failure is only a part: the output is no finished file, and its
  // old text is gone already.
  dir.write("OUT.TXT", "old");
  const PROGRAM_RESULT result = run({input.path(), "OUT.TXT", "NORAM"});
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_MESSAGE_AT(screen, 1, 13, U"Unable to read input file");
  EXPECT_TRUE(screen.row_text(14).ends_with("IN.TXT: Input/output error")) << screen.row_text(14);
  EXPECT_MESSAGE_AT(screen, 1, 15, U"OUT.TXT: removed, incomplete");
  EXPECT_EQ(FILLED_CELLS(screen), filled_before_failure());
  EXPECT_SEGMENTS(screen, 16, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
}

TEST_F(E2EReadFailure, StagedOutputIsDroppedAndTheDestinationLeftAsItWas) {
  make_directory("ram");
  dir.write("OUT.TXT", "old");
  const PROGRAM_RESULT result = run({input.path(), "OUT.TXT", "ram/"});
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_MESSAGE_AT(screen, 1, 13, U"Unable to read input file");
  EXPECT_EQ(FILLED_CELLS(screen), filled_before_failure());
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old");
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

// An output whose close() fails, as a network or nearly full disk may report only at the end:
// every write() went through, and only the close says the text never arrived.
class E2ECloseFailure : public E2EFaults {
 protected:
  std::string mount_point = make_directory("mnt");
  FAILING_FILE output{mount_point, "OUT.TXT", "old", {.close_fails = true}};
  void SetUp() override {
    if (!output.mounted()) GTEST_SKIP() << output.why_not();
  }
};

TEST_F(E2ECloseFailure, DirectOutputIsAWriteFailure) {
  dir.write("IN.TXT", TEXT);
  const PROGRAM_RESULT result = run({"IN.TXT", "mnt/OUT.TXT", "NORAM"});
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_MESSAGE_AT(screen, 1, 13, U"Unable to write output file");
  EXPECT_MESSAGE_AT(screen, 1, 15, U"mnt/OUT.TXT: removed, incomplete");
  EXPECT_EQ(FILLED_CELLS(screen), 0) << "a failed run never shows a full bar";
  EXPECT_SEGMENTS(screen, 16, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT);
  EXPECT_FALSE(FILE_EXISTS(output.path()));
}

TEST_F(E2EFaults, FailedCopyToTheDestinationKeepsTheWholeStagedText) {
  // The destination's disk fills, or its close() fails as a network or nearly full disk may
  // report only at the end.
  const SMALL_DISK disk(dir.file("disk"));
  const std::string mount_point = make_directory("mnt");
  const FAILING_FILE closing{mount_point, "OUT.TXT", "old", {.close_fails = true}};
  make_directory("ram");
  const std::string input = COLOURED_TEXT(1 << 20);
  dir.write("IN.TXT", input);
  const struct {
    std::string destination;
    std::string why_not;  // why this destination cannot be made here
    std::u32string reason, removed;
  } cases[] = {
      {"disk/OUT.TXT", disk.why_not(), U"disk/OUT.TXT: No space left on device",
       U"disk/OUT.TXT: removed, incomplete"},
      {"mnt/OUT.TXT", closing.mounted() ? "" : closing.why_not(),
       U"mnt/OUT.TXT: Input/output error", U"mnt/OUT.TXT: removed, incomplete"},
  };
  std::string skipped;
  for (const auto& c : cases) {
    if (!c.why_not.empty()) {
      skipped += c.destination + ": " + c.why_not + "; ";
      continue;
    }
    SCOPED_TRACE(c.destination);
    const PROGRAM_RESULT result = run({"IN.TXT", c.destination, "ram/"});
    EXPECT_EQ(result.exit_status, 1);
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_SEGMENTS(screen, 13, 1,
                    {{U"Unable to copy output file; the stripped text is kept in ", BLINKING_RED},
                     {U"ram/TMP1.$$$", CYAN}});
    // Why, on the destination the copy was writing to; then what became of its partial copy.
    EXPECT_MESSAGE_AT(screen, 1, 14, c.reason);
    EXPECT_MESSAGE_AT(screen, 1, 15, c.removed);
    EXPECT_TRUE(READ_FILE(dir.file("ram/TMP1.$$$")) == STRIP_MODEL(input));
    EXPECT_FALSE(FILE_EXISTS(dir.file(c.destination))) << "the partial copy";
    // The next case's staged file takes the first serial again.
    EXPECT_EQ(unlink(dir.file("ram/TMP1.$$$").c_str()), 0);
  }
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// A destination whose status cannot be read (stat() fails with EIO) while its name still opens
// it: it might be the staged file itself, which a copy onto it would cut before reading. Unknown
// is never safe: nothing is copied, and the staged file is kept and named.
TEST_F(E2EFaults, StagedCopyToADestinationOfUnknownIdentityKeepsTheStagedFile) {
  const std::string mount_point = make_directory("mnt");
  FAILING_FILE output{mount_point, "OUT.TXT", "old text\n", {.status_fails = true}};
  if (!output.mounted()) GTEST_SKIP() << output.why_not();
  make_directory("ram");
  const std::string input = COLOURED_TEXT(1 << 20);
  dir.write("IN.TXT", input);
  // The name is looked up now; its attributes are stale by the time the run asks for them.
  (void)access(output.path().c_str(), F_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  struct stat info {};
  ASSERT_NE(stat(output.path().c_str(), &info), 0) << "the status of the destination was read";
  ASSERT_EQ(errno, EIO);
  const PROGRAM_RESULT result = run({"IN.TXT", "mnt/OUT.TXT", "ram/"});
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_SEGMENTS(screen, 13, 1,
                  {{U"Unable to copy output file; the stripped text is kept in ", BLINKING_RED},
                   {U"ram/TMP1.$$$", CYAN}});
  EXPECT_MESSAGE_AT(screen, 1, 14, U"mnt/OUT.TXT: Input/output error");
  EXPECT_TRUE(READ_FILE(dir.file("ram/TMP1.$$$")) == STRIP_MODEL(input));
  EXPECT_EQ(READ_FILE(output.path()), "old text\n") << "copied onto a file of unknown identity";
}

TEST_F(E2EFaults, WithoutTheRightsEachPlaceFailsWithItsMessageAndKeepsTheText) {
  // Root passes every mode check, so the program runs as nobody.
  if (geteuid() != 0) GTEST_SKIP() << "running the program as another user needs root";
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  dir.write("IN.TXT", TEXT);
  dir.write("SECRET.TXT", TEXT);
  ASSERT_EQ(chmod(dir.file("SECRET.TXT").c_str(), 0600), 0);
  const std::string locked = make_directory("locked", 0555);
  const std::string ram = make_directory("ram", 0777);
  dir.write("ram/RO.TXT", "old");
  ASSERT_EQ(chmod(dir.file("ram/RO.TXT").c_str(), 0444), 0);

  const struct {
    std::vector<std::string> arguments;
    int column;  // where the message begins
    int row;
    std::u32string message;
  } cases[] = {
      {{"SECRET.TXT", "ram/OUT.TXT", "NORAM"},
       AFTER_OUTPUT_LINE("ram/OUT.TXT"),
       8,
       U"That file was not able to be opened"},
      {{"IN.TXT", "locked/OUT.TXT", "NORAM"},
       AFTER_OUTPUT_LINE("locked/OUT.TXT"),
       8,
       U"Unable to open output file for stripping"},
      {{"IN.TXT", "ram/RO.TXT", "NORAM"},
       AFTER_OUTPUT_LINE("ram/RO.TXT"),
       8,
       U"Unable to open output file for stripping"},
      {{"IN.TXT", "ram/OUT.TXT", "locked/"},
       AFTER_OUTPUT_LINE("ram/OUT.TXT"),
       8,
       U"Unable to open output file for stripping"},
      // Staged well, but the destination cannot be written: the staged file is kept.
      {{"IN.TXT", "locked/OUT.TXT", "ram/"},
       1,
       13,
       U"Unable to copy output file; the stripped text is kept in "},
  };
  for (const auto& c : cases) {
    PROGRAM_OPTIONS as_nobody = options(c.arguments);
    as_nobody.uid = NOBODY;
    as_nobody.gid = NOGROUP;
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(as_nobody);
    const std::string label = c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2];
    EXPECT_EQ(result.exit_status, 1) << label;
    EXPECT_MESSAGE_AT(SHOW(result), c.column, c.row, c.message);
    EXPECT_TRUE(NAMES_IN(locked).empty()) << label;
    EXPECT_EQ(READ_FILE(dir.file("ram/RO.TXT")), "old") << label;
    EXPECT_FALSE(FILE_EXISTS(dir.file("ram/OUT.TXT"))) << label;
  }
  EXPECT_EQ(NAMES_IN(ram), (std::set<std::string>{"RO.TXT", "TMP1.$$$"}));
  EXPECT_EQ(READ_FILE(dir.file("ram/TMP1.$$$")), STRIPPED);
  EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT);
}

TEST_F(E2EFaults, FiveGibibyteSparseInputGivesAnEmptyOutputAndAFullBar) {
  // 5 GiB is 1 GiB in 32 bits: a cut length would overfill the bar five times.
  const off_t size = off_t{5} << 30;
  // In memory where it can be: a disk's file system gives each hole read a zeroed page of the
  // page cache, some 16 s of the system's time for 5 GiB here against 0.3 s on a tmpfs.
  const TEMP_DIR input_dir(RAM_BASE());
  const std::string input = input_dir.file("BIG.BIN");
  if (!MAKE_SPARSE_FILE(input, size)) GTEST_SKIP() << "no 5 GiB sparse file here";
  const PROGRAM_RESULT result = run({input, "OUT.TXT", "NORAM"});
  EXPECT_EQ(result.exit_status, 0);
  bool exists = false;
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT"), &exists), "") << "NUL bytes are all removed";
  EXPECT_TRUE(exists);
  EXPECT_EQ(COUNT(result.terminal, FULL_BLOCK), 40u) << "each cell once, none past the track";
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_EQ(screen.text_at(10, 11, 40), REPEATED(FULL_BLOCK, 40));
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
}

// A relative path of `length` bytes inside `base`, ending in a file name that starts with
// `lead`; the directories on the way are made through descriptors, so that paths beyond the
// system's limit can exist. Returns the path and an open descriptor of its last directory.
std::pair<std::string, int> DEEP_PATH(const std::string& base, size_t length, char lead) {
  std::string path;
  int at = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const std::string component(99, 'd');
  while (path.size() + 100 + 100 <= length) {
    mkdirat(at, component.c_str(), 0755);
    const int next = openat(at, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(at);
    at = next;
    path += component + "/";
  }
  const size_t name_length = length - path.size();
  path.append(1, lead).append(name_length - 5, 'n').append(".txt");
  return {path, at};
}

TEST_F(E2EFaults, LongNamesWorkUpToTheSystemLimitAndAreRefusedPastIt) {
  const auto [input_500, input_500_dir] = DEEP_PATH(dir.path(), 500, 'i');
  const auto [output_500, output_500_dir] = DEEP_PATH(dir.path(), 500, 'o');
  const auto [input_5000, input_5000_dir] = DEEP_PATH(dir.path(), 5000, 'i');
  const auto [output_5000, output_5000_dir] = DEEP_PATH(dir.path(), 5000, 'o');
  ASSERT_EQ(input_500.size(), 500u);
  ASSERT_EQ(input_5000.size(), 5000u);
  dir.write(input_500, TEXT);
  const std::string input_name = input_5000.substr(input_5000.rfind('/') + 1);
  const int fd = openat(input_5000_dir, input_name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, TEXT.data(), TEXT.size()), static_cast<ssize_t>(TEXT.size()));
  close(fd);
  const std::string staging_500 = input_500.substr(0, input_500.rfind('/') + 1);
  const std::string output_5000_name = output_5000.substr(output_5000.rfind('/') + 1);

  {  // 500 bytes: the names are shown shortened to their rows, and the run is whole.
    const PROGRAM_RESULT result = run({input_500, output_500, "NORAM"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(READ_FILE(dir.file(output_500)), STRIPPED);
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(screen.row_text(5),
              "Striping File: " + input_500.substr(0, 20) + "..." + input_500.substr(500 - 41));
    EXPECT_FULL_BAR(screen);
    EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
    EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
  }
  {  // ... also through a staging directory of about that length.
    ASSERT_EQ(unlink(dir.file(output_500).c_str()), 0);
    const PROGRAM_RESULT result = run({input_500, output_500, staging_500});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(READ_FILE(dir.file(output_500)), STRIPPED);
    EXPECT_FALSE(FILE_EXISTS(dir.file(staging_500 + "TMP1.$$$")));
  }
  {  // 5,000 bytes: more than a path may have, so the input cannot be opened.
    const PROGRAM_RESULT result = run({input_5000, "OUT.TXT", "NORAM"});
    EXPECT_EQ(result.exit_status, 1);
    const TERMINAL_SCREEN screen = SHOW(result);
    const auto [column, row] = FIND_ON_SCREEN(screen, "That file was not able to be opened");
    ASSERT_GT(row, 0) << "no open-failure line";
    EXPECT_EQ(screen.cell(column, row).attribute(), BLINKING_RED);
    EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
  }
  {  // ... nor such an output created; staged, the text is kept and the user told where.
    for (const std::string staging : {"NORAM", "ram/"}) {
      if (staging == "ram/") make_directory("ram");
      const PROGRAM_RESULT result = run({input_500, output_5000, staging});
      EXPECT_EQ(result.exit_status, 1) << staging;
      const TERMINAL_SCREEN screen = SHOW(result);
      const std::string message = staging == "ram/"
                                      ? "Unable to copy output file; the stripped text is kept in"
                                      : "Unable to open output file for stripping";
      // Unstaged, the output line's shortened name ends in the last column but one, where the
      // message would not fit: it starts on the row below instead of wrapping into it.
      const auto [column, row] = FIND_ON_SCREEN(screen, message);
      ASSERT_GT(row, 0) << "no message: " << message;
      EXPECT_EQ(column, 1) << staging;
      EXPECT_EQ(screen.row_text(7).size(), 79u) << "the output line is left as it was";
      EXPECT_EQ(screen.cell(column, row).attribute(), BLINKING_RED);
      EXPECT_NE(faccessat(output_5000_dir, output_5000_name.c_str(), F_OK, 0), 0);
    }
    EXPECT_EQ(READ_FILE(dir.file("ram/TMP1.$$$")), STRIPPED);
  }
  for (int fd_left : {input_500_dir, output_500_dir, input_5000_dir, output_5000_dir}) {
    close(fd_left);
  }
}

TEST_F(E2EFaults, NamesWithColourCodesTabsAndHighBytesWork) {
  const struct {
    std::string input;
    std::string output;
    const char* shown;  // the input line as the screen shows it
  } cases[] = {
      {"a\x03"
       "6b.txt",
       "o\x03"
       "6p.txt",
       "Striping File: a\u2665"
       "6b.txt"},
      {"tab\there.txt", "out\tput.txt", "Striping File: tab\u25CBhere.txt"},
      {"\xE9\xFF\x80.txt", "\x80\xFE\xFF.out", "Striping File: \u0398\u00A0\u00C7.txt"},
      // A name is shown, never obeyed: its 0x03 and TAB show as their glyphs, and a final 0x03
      // leaves the line's closing ^C0 alone.
      {"ends in code\x03", "out ends in code\x03", "Striping File: ends in code\u2665"},
  };
  const std::string staging =
      "r\x03"
      "am\t\xFF/";
  make_directory(staging);
  for (const auto& c : cases) {
    dir.write(c.input, TEXT);
    for (const char* staged : {"NORAM", staging.c_str()}) {
      const PROGRAM_RESULT result = run({c.input, c.output, staged});
      EXPECT_EQ(result.exit_status, 0) << c.input;
      EXPECT_EQ(READ_FILE(dir.file(c.output)), STRIPPED) << c.input;
      EXPECT_EQ(READ_FILE(dir.file(c.input)), TEXT) << c.input;
      EXPECT_TRUE(NAMES_IN(dir.file(staging)).empty()) << c.input;
      EXPECT_EQ(SHOW(result).row_text(5), c.shown);
      ASSERT_EQ(unlink(dir.file(c.output).c_str()), 0);
    }
  }
}

TEST_F(E2EFaults, SameFileIsRefusedDirectAndStrippedInPlaceWhenStaged) {
  const std::string ram = make_directory("ram");
  for (const std::string output : {"IN.TXT", "./IN.TXT", "HARD.TXT", "SOFT.TXT"}) {
    for (const std::string staging : {"NORAM", "ram/"}) {
      const std::string label = output + " " + staging;
      std::filesystem::remove(dir.file("HARD.TXT"));
      std::filesystem::remove(dir.file("SOFT.TXT"));
      dir.write("IN.TXT", TEXT);
      ASSERT_EQ(link(dir.file("IN.TXT").c_str(), dir.file("HARD.TXT").c_str()), 0);
      ASSERT_EQ(symlink("IN.TXT", dir.file("SOFT.TXT").c_str()), 0);

      const PROGRAM_RESULT result = run({"IN.TXT", output, staging});
      if (staging == "NORAM") {
        EXPECT_EQ(result.exit_status, 1) << label;
        EXPECT_MESSAGE_AT(SHOW(result), AFTER_OUTPUT_LINE(output), 8,
                          U"Input and output are the same file");
        EXPECT_EQ(result.terminal.find(TRACK_END), std::string::npos) << label;
        EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT) << label;
      } else {
        EXPECT_EQ(result.exit_status, 0) << label;
        EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), STRIPPED) << label;
        EXPECT_TRUE(NAMES_IN(ram).empty()) << label;
      }
      // Every name still leads to the one file: the links are written through, not replaced.
      struct stat in {};
      struct stat hard {};
      struct stat soft {};
      ASSERT_EQ(stat(dir.file("IN.TXT").c_str(), &in), 0);
      ASSERT_EQ(stat(dir.file("HARD.TXT").c_str(), &hard), 0);
      ASSERT_EQ(lstat(dir.file("SOFT.TXT").c_str(), &soft), 0);
      EXPECT_EQ(in.st_ino, hard.st_ino) << label;
      EXPECT_TRUE(S_ISLNK(soft.st_mode)) << label;
    }
  }
}

// Two RAM disks (tmpfs) number their files each from the same start, so each disk's first file
// has the inode number of the other's: only the device tells them apart. The program runs in a
// private mount namespace of its own (unshare -m), where a shell mounts the two disks, makes the
// files, runs it and copies out what it left; the disks go with the namespace.
TEST_F(E2EFaults, FilesOfTwoRamDisksWithOneInodeNumberAreTwoFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting tmpfs in a mount namespace of its own needs root";
  if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare(1) here";
  dir.write("TEXT", TEXT);
  make_directory("a");
  make_directory("b");
  make_directory("c");
  make_directory("left");
  // $1 the program, then its arguments; 99 when the disks cannot be mounted. A third fresh disk's
  // first file shows how the first file of each is numbered: as b/OUT.TXT, on a kernel that
  // numbers each tmpfs from the same start.
  const std::string script =
      "for disk in a b c; do mount -t tmpfs -o size=1m tmpfs $disk || exit 99; done\n"
      "case \"$2\" in a/*) cp TEXT \"$2\" ;; esac\n"
      "printf 'old text\\n' >b/OUT.TXT; : >c/first\n"
      "stat -c %i c/first b/OUT.TXT >left/inodes\n"
      "\"$@\"; status=$?\n"
      "cp b/OUT.TXT left/OUT.TXT; ls -A a >left/a\n"
      "exit $status\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      // The staged file, a's first, and the destination, b's first.
      {"staged on one disk, written to the other", {"TEXT", "b/OUT.TXT", "a/"}},
      {"read from one disk, written to the other", {"a/IN.TXT", "b/OUT.TXT", "NORAM"}},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(dir.file("left/inodes"));
    PROGRAM_OPTIONS options = this->options(c.arguments);
    options.command = {"/usr/bin/unshare", "-m", "--propagation", "private",
                       "/bin/sh",          "-c", script,          "sh",
                       PROGRAM_PATH()};
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
    if (result.exit_status == 99) GTEST_SKIP() << "tmpfs cannot be mounted here: " << result.error;
    bool probed = false;
    const std::string inodes = READ_FILE(dir.file("left/inodes"), &probed);
    if (!probed) GTEST_SKIP() << "no mount namespace of its own here: " << result.error;
    const size_t line_end = inodes.find('\n');
    if (line_end == std::string::npos ||
        inodes.substr(0, line_end + 1) != inodes.substr(line_end + 1)) {
      GTEST_SKIP() << "this kernel numbers the files of two fresh tmpfs mounts apart: " << inodes;
    }
    EXPECT_EQ(result.exit_status, 0) << c.what << "\n" << result.error;
    EXPECT_EQ(READ_FILE(dir.file("left/OUT.TXT")), STRIPPED) << c.what;
    EXPECT_EQ(READ_FILE(dir.file("left/a")), c.arguments[2] == "a/" ? "" : "IN.TXT\n")
        << c.what << ": the staged file was left";
  }
}

TEST_F(E2EFaults, OutputPipeWhoseReaderLeavesIsAWriteFailure) {
  // Far more output than the pipe holds: the program is still writing when the reader goes.
  dir.write("IN.TXT", COLOURED_TEXT(4 << 20));
  const std::string pipe = dir.file("PIPE");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  PROGRAM_OPTIONS leaving = options({"IN.TXT", "PIPE", "NORAM"});
  leaving.wait_for = TRACK_END;
  leaving.when_seen = [&reader](pid_t) {
    close(reader);
    reader = -1;
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(leaving);
  if (reader >= 0) close(reader);
  EXPECT_TRUE(result.seen_mid_run);
  EXPECT_EQ(result.signal, 0) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_MESSAGE_AT(screen, 1, 13, U"Unable to write output file");
  EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
}

}  // namespace
