// The Windows build's vornstrip.exe under Wine in an 80x25 pseudo-terminal: Wine shows the
// program's console there with escape sequences of its own, and the screen is read back through
// the terminal emulator and checked against the same rows as the Linux program's. Skips when the
// build was not given a Windows program (VORNSTRIP_WINDOWS_PROGRAM) and the Wine to run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/fault_files.h"
#include "e2e/screen_expect.h"
#include "e2e/screen_table.h"
#include "e2e/wine_program.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

class E2EWineConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* missing = WINE_PROGRAM_MISSING()) GTEST_SKIP() << missing;
  }

  TEMP_DIR dir;

  // Runs vornstrip.exe with `arguments` in a pseudo-terminal of `rows` rows, with standard input
  // or output closed as after `<&-` or `>&-` when asked.
  PROGRAM_RESULT run(std::vector<std::string> arguments, int rows = 25, bool stdin_closed = false,
                     bool stdout_closed = false) {
    PROGRAM_OPTIONS options = WINE_PROGRAM_OPTIONS(std::move(arguments), dir.path());
    options.stdin_closed = stdin_closed;
    options.stdout_closed = stdout_closed;
    options.rows = rows;
    options.until_ended = true;
    return RUN_IN_TERMINAL(options);
  }
};

TEST_F(E2EWineConsole, StripRunAndUsageShowTheSameRowsAsOnLinux) {
  dir.write("IN.TXT",
            "\x03"
            "1Hello\x03"
            "0 world\n\tbye\r\n");
  const PROGRAM_RESULT strip = run({"IN.TXT", "OUT.TXT", "NORAM"});
  EXPECT_EQ(strip.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "Hello world\r\nbye\r\n");
  EXPECT_STRIP_RUN_SCREEN(SHOW(strip), U"IN.TXT", U"OUT.TXT");

  const PROGRAM_RESULT usage = run({"/?"});
  EXPECT_EQ(usage.exit_status, 0);
  EXPECT_USAGE_SCREEN(SHOW(usage));
}

// A run without arguments writes only its closing line, as text where the terminal's cursor
// stands, the way a plain program's output goes: whatever rows Wine's console window takes for its
// own, the shell's lines above stay and its next prompt lands right below the line.
struct CLOSING_LINE_CASE {
  const char* what;
  int rows;
  std::string shell_lines;  // what the terminal showed before the run, the cursor after it
  int closing_row;
};

std::string SHELL_LINES(int count) {
  std::string lines;
  for (int line = 1; line <= count; ++line) lines += "line " + std::to_string(line) + "\r\n";
  return lines + "$ vornstrip.exe";
}

TEST_F(E2EWineConsole, NoArgumentRunWritesTheClosingLineAtTheTerminalsCursor) {
  const CLOSING_LINE_CASE cases[] = {
      {"a prompt left mid-line", 25, "abc", 2},
      {"below twenty lines of the shell's", 25, SHELL_LINES(20), 22},
      // The second line feed scrolls the window up by a row.
      {"a window of two rows", 2, "abc", 1},
  };
  for (const CLOSING_LINE_CASE& c : cases) {
    const PROGRAM_RESULT result = run({}, c.rows);
    EXPECT_EQ(result.exit_status, 0) << c.what;
    TERMINAL_SCREEN screen(80, c.rows);
    screen.feed(c.shell_lines);
    screen.feed(result.terminal);
    if (c.closing_row > 1) {
      EXPECT_EQ(screen.row_text(c.closing_row - 1),
                c.shell_lines.substr(c.shell_lines.rfind('\n') + 1))
          << c.what;
    }
    for (int row = 1; row < c.closing_row - 1; ++row)
      EXPECT_EQ(screen.row_text(row), "line " + std::to_string(row)) << c.what;
    EXPECT_SEGMENTS(screen, c.closing_row, 1, {{U"Run Complete", MAGENTA}});
    EXPECT_EQ(screen.row_text(c.closing_row), "Run Complete") << c.what;
    if (c.closing_row < c.rows) {
      EXPECT_EQ(screen.row_text(c.closing_row + 1), "") << c.what;
    }
    EXPECT_EQ(screen.cursor_row(), std::min(c.closing_row + 1, c.rows)) << c.what;
    EXPECT_EQ(screen.cursor_column(), 1) << c.what;
  }
}

TEST_F(E2EWineConsole, ClosedStandardStreamsTakeNothingAndGiveNothing) {
  // Run from a Linux shell with descriptor 1 closed, Wine hands the program a standard handle
  // that no write gets through: the text must not reach the terminal, nor the version line.
  dir.write("IN.TXT", "ONLY-IN-THE-INPUT\n");
  const PROGRAM_RESULT strip = run({"IN.TXT", "-", "NORAM"}, 25, false, true);
  EXPECT_EQ(strip.exit_status, 1);
  EXPECT_EQ(strip.terminal.find("ONLY-IN-THE-INPUT"), std::string::npos) << strip.terminal;
  const TERMINAL_SCREEN screen = SHOW(strip);
  EXPECT_NE(FIND_ON_SCREEN(screen, "Unable to write output file").second, 0);
  EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), "ONLY-IN-THE-INPUT\n");

  const PROGRAM_RESULT version = run({"--version"}, 25, false, true);
  EXPECT_EQ(version.exit_status, 1);
  // Only the write error reaches the console, on standard error, in the system's words.
  EXPECT_EQ(version.terminal.find("vornstrip 1.00"), std::string::npos) << version.terminal;
  EXPECT_EQ(FIND_ON_SCREEN(SHOW(version), "vornstrip: write error: ").first, 1) << version.terminal;

  // With descriptor 0 closed, Wine hands over a directory: the input cannot be opened, and the
  // output is never opened, so it keeps its text.
  dir.write("OUT.TXT", "old");
  const PROGRAM_RESULT input = run({"-", "OUT.TXT", "NORAM"}, 25, true);
  EXPECT_EQ(input.exit_status, 1);
  EXPECT_NE(FIND_ON_SCREEN(SHOW(input), "Unable to open input file for stripping").second, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old");
}

// With two standard descriptors closed, Wine puts descriptors of its own in their places before
// the program starts: its working directory, then its server's socket, which shows as a pipe. The
// program takes both for closed: it writes nothing into Wine's server, and a failure still ends
// the run with its status.
TEST_F(E2EWineConsole, WinesOwnDescriptorsInPlaceOfClosedOnesAreTakenForClosed) {
  struct CASE {
    const char* shell;
    std::vector<std::string> arguments;
    bool stdin_closed;
    bool stdout_closed;
    const char* shown;
  };
  const CASE cases[] = {
      {"IN.TXT - NORAM <&- >&-",
       {"IN.TXT", "-", "NORAM"},
       true,
       true,
       "Unable to write output file"},
      {"MISSING.TXT OUT.TXT NORAM <&- >&-",
       {"MISSING.TXT", "OUT.TXT", "NORAM"},
       true,
       true,
       "That file was not able to be opened"},
      // Wine's server opens every file: /dev/stdin there is the server's, never the program's.
      {"'Z:\\dev\\stdin' OUT.TXT NORAM <&-",
       {"Z:\\dev\\stdin", "OUT.TXT", "NORAM"},
       true,
       false,
       "Unable to open input file for stripping"},
  };
  for (const CASE& c : cases) {
    dir.write("IN.TXT", "ONLY-IN-THE-INPUT\n");
    const PROGRAM_RESULT result = run(c.arguments, 25, c.stdin_closed, c.stdout_closed);
    EXPECT_EQ(result.exit_status, 1) << c.shell << "\n" << result.terminal;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_NE(FIND_ON_SCREEN(screen, c.shown).second, 0) << c.shell << "\n" << result.terminal;
    EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << c.shell;
  }
}

}  // namespace
