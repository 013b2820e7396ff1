// The Windows build's vornstrip.exe under Wine in an 80x25 pseudo-terminal: Wine shows the
// program's console there with escape sequences of its own, and the screen is read back through
// the terminal emulator and checked against the same rows as the Linux program's. Skips when the
// build was not given a Windows program (VORNSTRIP_WINDOWS_PROGRAM) and the Wine to run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

  // Runs vornstrip.exe with `arguments` in a pseudo-terminal of `rows` rows.
  PROGRAM_RESULT run(std::vector<std::string> arguments, int rows = 25) {
    PROGRAM_OPTIONS options = WINE_PROGRAM_OPTIONS(std::move(arguments), dir.path());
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

// A run without arguments draws only its closing line, where the console's cursor stands. Wine
// puts that in the top left corner of the terminal, whatever the shell left there.
struct CLOSING_LINE_CASE {
  const char* what;
  int rows;
  int closing_row;
};

TEST_F(E2EWineConsole, NoArgumentRunEndsWithTheClosingLineAndScrollsAtTheBottom) {
  const CLOSING_LINE_CASE cases[] = {
      {"a prompt left mid-line", 25, 2},
      // The second line feed scrolls the window up by a row.
      {"a window of two rows", 2, 1},
  };
  for (const CLOSING_LINE_CASE& c : cases) {
    const PROGRAM_RESULT result = run({}, c.rows);
    EXPECT_EQ(result.exit_status, 0) << c.what;
    TERMINAL_SCREEN screen(80, c.rows);
    screen.feed("abc");
    screen.feed(result.terminal);
    if (c.closing_row > 1) {
      EXPECT_EQ(screen.row_text(1), "abc") << c.what;
    }
    EXPECT_SEGMENTS(screen, c.closing_row, 1, {{U"Run Complete", MAGENTA}});
    EXPECT_EQ(screen.row_text(c.closing_row), "Run Complete") << c.what;
    EXPECT_EQ(screen.row_text(c.closing_row + 1), "") << c.what;
    EXPECT_EQ(screen.cursor_row(), c.closing_row + 1) << c.what;
    EXPECT_EQ(screen.cursor_column(), 1) << c.what;
  }
}

}  // namespace
