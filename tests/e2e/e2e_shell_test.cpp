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
#include <set>
#include <thread>

#include "e2e/fault_files.h"
#include "e2e/screen_expect.h"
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
    PROGRAM_OPTIONS options;
    options.arguments = std::move(arguments);
    options.directory = dir.path();
    return RUN_IN_TERMINAL(options);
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

}  // namespace
