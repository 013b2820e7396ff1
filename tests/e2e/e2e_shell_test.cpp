// What the shell around a run sees on its terminal: where the closing line starts after a prompt
// that left the cursor mid-line, the colours its own text gets once the program has ended, and the
// screen after a stop (SIGTSTP) and a continue (SIGCONT) during which the shell wrote over it.
// Needs Linux: a pseudo-terminal, job control and /proc.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "e2e/fault_files.h"
#include "e2e/job_control.h"
#include "e2e/screen_expect.h"
#include "e2e/stream_handles.h"
#include "strip/strip_test_support.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

constexpr int MAGENTA = 0x0D;
constexpr int FILLED_BLUE = 0x01;

class E2EShell : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  PROGRAM_RESULT run(std::vector<std::string> arguments) {
    return RUN_IN_TERMINAL(std::move(arguments), dir.path());
  }
};

// What the shell left on the screen before the program started: a prompt's text with no line end.
struct LEFT_MID_LINE {
  const char* where;
  std::string before;  // fed to the terminal ahead of the program's output
  int abc_row;         // where "abc" stands at the end
  int closing_row;     // where "Run Complete" stands at the end
};

TEST_F(E2EShell, ClosingLineStartsInColumnOneAfterAPromptLeftMidLine) {
  std::string bottom;
  for (int row = 1; row < 25; ++row) bottom += "line " + std::to_string(row) + "\r\n";
  const LEFT_MID_LINE cases[] = {
      {"top row", "abc", 1, 2},
      // On the bottom row both line feeds of the closing line scroll the window.
      {"bottom row", bottom + "abc", 23, 24},
  };
  const PROGRAM_RESULT result = run({});
  ASSERT_EQ(result.exit_status, 0);
  for (const LEFT_MID_LINE& left : cases) {
    TERMINAL_SCREEN screen(80, 25);
    screen.feed(left.before);
    screen.feed(result.terminal);
    EXPECT_EQ(screen.row_text(left.abc_row), "abc") << left.where;
    EXPECT_SEGMENTS(screen, left.closing_row, 1, {{U"Run Complete", MAGENTA}});
    EXPECT_EQ(screen.row_text(left.closing_row), "Run Complete") << left.where;
    EXPECT_EQ(screen.cursor_row(), left.closing_row + 1) << left.where;
    EXPECT_EQ(screen.cursor_column(), 1) << left.where;
  }
}

TEST_F(E2EShell, ShellTextAfterARunHasTheTerminalsDefaultColours) {
  dir.write("IN.TXT", "text\n");
  const std::vector<std::string> runs[] = {{"IN.TXT", "OUT.TXT"}, {"/?"}, {"MISSING"}, {}};
  for (const auto& arguments : runs) {
    const std::string label = arguments.empty() ? "no argument" : arguments[0];
    const PROGRAM_RESULT result = run(arguments);
    TERMINAL_SCREEN screen(80, 25);
    screen.feed(result.terminal);
    const int row = screen.cursor_row();
    screen.feed("$ ls");
    for (int column = 1; column <= 4; ++column) {
      const SHOWN_CELL cell = screen.cell(column, row);
      EXPECT_TRUE(cell.default_colour) << label << ": column " << column;
      EXPECT_FALSE(cell.blink) << label;
    }
    // The screen itself is as the run left it.
    EXPECT_NE(FIND_ON_SCREEN(screen, "Run Complete").first, 0) << label;
    const auto [column, closing_row] = FIND_ON_SCREEN(screen, "Run Complete");
    EXPECT_EQ(screen.cell(column, closing_row).attribute(), MAGENTA) << label;
  }
}

// A large input that takes long enough for a stop in mid-run, whose output can still be checked.
class E2EStopped : public E2EShell {
 protected:
  const off_t size = off_t{1} << 30;
  const std::string head = COLOURED_TEXT(60000);
  const std::string tail = COLOURED_TEXT(5000);
  void SetUp() override {
    if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size, {{0, head}, {size - 5000, tail}})) {
      GTEST_SKIP() << "no 1 GiB sparse file here";
    }
    ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  }
};

TEST_F(E2EStopped, ContinueRepaintsTheWholeScreenAndTheStagedFileSurvives) {
  for (const std::string staging : {"NORAM", "ram/"}) {
    bool stopped = false;
    std::set<std::string> staged_while_stopped;
    PROGRAM_OPTIONS options;
    options.arguments = {"BIG.BIN", "OUT.TXT", staging};
    options.directory = dir.path();
    options.as_shell_job = true;
    // Once the bar has a cell, the block loop is well under way.
    options.wait_for = "█";
    options.when_seen = [&](pid_t job) {
      stopped = STOP_OVERWRITE_AND_CONTINUE(
          job, [&] { staged_while_stopped = NAMES_IN(dir.file("ram")); });
    };
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
    ASSERT_TRUE(result.seen_mid_run) << staging;
    EXPECT_TRUE(stopped) << staging << ": SIGTSTP did not stop the run";
    EXPECT_EQ(result.exit_status, 0) << staging << " signal " << result.signal;

    // While stopped, the shell's text came out in the terminal's own colours.
    const size_t shell_at = result.terminal.find(SHELL_TEXT);
    ASSERT_NE(shell_at, std::string::npos) << staging;
    TERMINAL_SCREEN at_stop(80, 25);
    at_stop.feed(result.terminal.substr(0, shell_at + SHELL_TEXT.size()));
    EXPECT_TRUE(at_stop.cell(1, 1).default_colour) << staging;
    EXPECT_EQ(at_stop.row_text(1), "[1]+  Stopped                 vornstrip") << staging;

    // After the continue the whole window is the program's again, the banner included.
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(screen.row_text(1), "") << staging;
    EXPECT_EQ(screen.row_text(2), BANNER) << staging;
    EXPECT_EQ(screen.row_text(5), "Striping File: BIG.BIN") << staging;
    EXPECT_EQ(screen.row_text(7), "Output File  : OUT.TXT") << staging;
    EXPECT_SEGMENTS(screen, 11, 10, {{std::u32string(40, U'█'), FILLED_BLUE}});
    EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
    EXPECT_EQ(screen.row_text(19), "") << staging;
    EXPECT_EQ(FIND_ON_SCREEN(screen, "Stopped").first, 0) << staging;

    // The stop neither lost the staged file nor left it behind.
    if (staging == "ram/") {
      EXPECT_EQ(staged_while_stopped, std::set<std::string>{"TMP1.$$$"});
    }
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << staging;
    EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(head) + STRIP_MODEL(tail)) << staging;
  }
}

TEST_F(E2EShell, RepaintComesSoonEvenWhenTheBarHasNoCellDue) {
  // From a pipe the bar has no cell due until the input ends; the repaint must not wait for it.
  PIPE pipe;
  OWNED_FD out = OPEN_TO_WRITE(dir.file("OUT.TXT"));
  const std::string text = COLOURED_TEXT(200000);
  ASSERT_TRUE(WRITE_ALL_OF(pipe.write_end.get(), text.substr(0, 2000)));
  // Written to the terminal while the input goes on after the continue: the repaint comes first.
  const std::string marker = "\x1b]2;still reading\x07";
  bool stopped = false;
  PROGRAM_OPTIONS options;
  options.arguments = {"-", "-"};
  options.directory = dir.path();
  options.stdin_handle = pipe.read_end.get();
  options.stdout_handle = out.get();
  options.as_shell_job = true;
  options.wait_for = "┤";
  options.when_seen = [&](pid_t job) {
    stopped = STOP_OVERWRITE_AND_CONTINUE(job, [] {});
    WRITE_ALL_OF(pipe.write_end.get(), text.substr(2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    WRITE_TO_ITS_TERMINAL(job, marker);
    pipe.write_end.reset();
  };
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(READ_FILE(dir.file("OUT.TXT")) == STRIP_MODEL(text));
  const size_t shell_at = result.terminal.find(SHELL_TEXT);
  const size_t marker_at = result.terminal.find(marker);
  ASSERT_NE(shell_at, std::string::npos);
  ASSERT_NE(marker_at, std::string::npos);
  const size_t repaint_at = result.terminal.find("Presents", shell_at);
  EXPECT_LT(repaint_at, marker_at) << "the window was drawn again only when the input ended";
  EXPECT_EQ(SHOW(result).row_text(2), BANNER);
}

}  // namespace
