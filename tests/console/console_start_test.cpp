// Start-up in a real process: the console draws on the controlling terminal, not on standard
// output, and takes the terminal's size.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstdlib>

#include "console/console.h"
#include "console/console_test_support.h"

namespace {

using console_test::CHILD_RESULT;
using console_test::PTY_SCREEN;
using console_test::RUN_CHILD;

// The closing line of a run without arguments, with the colours the writer would set.
void CLOSING_LINE() {
  TEXTATTR(0x0D);
  CPRINTF("\r\nRun Complete");
  TEXTATTR(0x0F);
  CPRINTF("\r\n");
}

TEST(ConsoleStart, DrawsOnTheControllingTerminalInItsSize) {
  PTY_SCREEN screen(100, 30);
  const CHILD_RESULT result = RUN_CHILD(&screen, [] {
    setenv("TERM", "xterm", 1);
    unsetenv("NO_COLOR");
    CONSOLE_START();
    const bool sized = CONSOLE_COLUMNS() == 100 && CONSOLE_ROWS() == 30;
    CLOSING_LINE();
    CONSOLE_FINISH();
    return sized ? 0 : 3;
  });
  EXPECT_EQ(result.exit_code, 0) << "3: the window does not have the terminal's size";
  // Standard output went to /dev/null, so all of this came through the controlling terminal.
  EXPECT_EQ(screen.shown.row_text(2), "Run Complete");
  EXPECT_EQ(screen.shown.cursor_row(), 3);
  EXPECT_EQ(screen.shown.cursor_column(), 1);
  EXPECT_NE(result.terminal.find("\x1b[0;95;40m\x1b"
                                 "DRun Complete"),
            std::string::npos)
      << "in light magenta";
  EXPECT_EQ(result.error, "") << "no transcript while there is a terminal";
}

TEST(ConsoleStart, ATerminalThatCannotTellItsSizeGivesEightyByTwentyFive) {
  PTY_SCREEN screen(80, 25);
  winsize unknown{};
  ioctl(screen.slave, TIOCSWINSZ, &unknown);
  const CHILD_RESULT result = RUN_CHILD(&screen, [] {
    CONSOLE_START();
    const bool sized = CONSOLE_COLUMNS() == 80 && CONSOLE_ROWS() == 25;
    CONSOLE_FINISH();
    return sized ? 0 : 3;
  });
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
