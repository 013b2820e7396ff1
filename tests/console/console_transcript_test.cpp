// Transcript mode: with no terminal to draw on, the final screen is printed as plain text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/console_test_support.h"
#include "console/console_testing.h"

namespace {

using console_test::BYTE_CAPTURE;
using console_test::CHILD_RESULT;
using console_test::PTY_SCREEN;
using console_test::RUN_CHILD;

std::string TRANSCRIPT() {
  BYTE_CAPTURE capture;
  CONSOLE_WRITE_TRANSCRIPT(capture.fd);
  return capture.take();
}

class ConsoleTranscript : public ::testing::Test {
 protected:
  void SetUp() override { CONSOLE_RESET_FOR_TESTS(20, 8); }
  void TearDown() override { CONSOLE_RESET_FOR_TESTS(80, 25); }
};

TEST_F(ConsoleTranscript, PrintsTheUsedRowsTrimmedAsUtf8) {
  GOTOXY(3, 2);
  TEXTATTR(0x0E);
  CPRINTF("Hi \xb3\xdb  ");
  GOTOXY(1, 4);
  CPRINTF("%c", 0xE1);
  CONSOLE_PUT_BYTE(0);  // drawn as a blank, so trimmed like one
  // Blanks in a colour are still blanks.
  TEXTATTR(0x40);
  GOTOXY(1, 6);
  CPRINTF("          ");
  EXPECT_EQ(TRANSCRIPT(), "  Hi │█\n\nß\n");
}

TEST_F(ConsoleTranscript, KeepsAFullRowAndControlGlyphs) {
  GOTOXY(1, 8);
  CPRINTF("%s", std::string(20, 'x').c_str());  // scrolls, leaving row 7 full
  CPRINTF("\t\x1b\x01");
  EXPECT_EQ(TRANSCRIPT(), std::string(20, 'x') + "\n○←☺\n");
}

TEST_F(ConsoleTranscript, ABlankScreenPrintsNothing) {
  TEXTATTR(0x1F);
  CLRSCR();
  EXPECT_EQ(TRANSCRIPT(), "");
}

void CLOSING_LINE() {
  TEXTATTR(0x0D);
  CPRINTF("\r\nRun Complete");
  TEXTATTR(0x0F);
  CPRINTF("\r\n");
}

TEST(ConsoleTranscriptRun, WithoutATerminalTheFinalScreenGoesToStandardError) {
  const CHILD_RESULT result = RUN_CHILD(nullptr, [] {
    unsetenv("TERM");
    CONSOLE_START();
    CLRSCR();
    GOTOXY(1, 2);
    CPRINTF("banner");
    GOTOXY(10, 11);
    CPRINTF("\xc3\xc4\xc4\xb4");
    CLOSING_LINE();
    CONSOLE_FINISH();
    return 0;
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.error, "banner\n\n\n\n\n\n\n\n\n         ├──┤\nRun Complete\n");
}

TEST(ConsoleTranscriptRun, AConsoleWindowThatRefusesItsFirstCallGivesTheTranscript) {
  // No console window is open here, so the window's every call fails, the first one included.
  const CHILD_RESULT result = RUN_CHILD(nullptr, [] {
    CONSOLE_START_ON_WINDOW(80, 25);
    CLRSCR();
    GOTOXY(1, 2);
    CPRINTF("banner");
    CONSOLE_FLUSH();
    CLOSING_LINE();
    CONSOLE_FINISH();
    return 0;
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.error, "banner\nRun Complete\n");
}

TEST(ConsoleTranscriptRun, TermDumbDrawsNothingLive) {
  PTY_SCREEN screen(80, 25);
  const CHILD_RESULT result = RUN_CHILD(&screen, [] {
    setenv("TERM", "dumb", 1);
    CONSOLE_START();
    CLOSING_LINE();
    CONSOLE_FINISH();
    return 0;
  });
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.terminal, "");
  EXPECT_EQ(result.error, "Run Complete\n");
}

}  // namespace
