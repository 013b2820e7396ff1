// The real program in an 80x25 pseudo-terminal, its screen read back through a terminal emulator.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "e2e/screen_expect.h"
#include "e2e/screen_table.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

// Checks a run end to end by three results: the exit status, the files left behind, and the rows,
// colours and cursor drawn. The fixture's temporary directory is the working directory of the
// runs, so the relative names in the arguments land there and can be read back with READ_FILE.
// Input is written first, the program is run to its end, and then its captured stream is replayed
// into a screen. Where the final picture could hide something, such as a cell drawn twice or an
// unwanted clear, the raw stream is searched instead.
class E2ERun : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // Covers runs that need only arguments; a test that sets the environment or redirects output
  // fills in PROGRAM_OPTIONS itself.
  PROGRAM_RESULT run(std::vector<std::string> arguments) {
    return RUN_IN_TERMINAL(std::move(arguments), dir.path());
  }
};

TEST_F(E2ERun, StripRunFillsTheRowsAndWritesTheOutput) {
  // The literals are split after \x03 because a hex escape takes every hex digit that follows, so
  // the 1 and the 0 would join it. The text covers a colour code, a bare LF that gains a CR, a tab
  // that goes, and a CR LF that must not be doubled.
  dir.write("IN.TXT",
            "\x03"
            "1Hello\x03"
            "0 world\n\tbye\r\n");
  const PROGRAM_RESULT result = run({"IN.TXT", "OUT.TXT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "Hello world\r\nbye\r\n");

  EXPECT_STRIP_RUN_SCREEN(SHOW(result), U"IN.TXT", U"OUT.TXT");
}

TEST_F(E2ERun, ProgressBarCellsAreEachWrittenOnce) {
  // Forty blocks: the bar grows over forty calls, and never redraws a cell it has filled.
  std::string input;
  // One piece is 16 bytes, so 1280 of them reach 20480 exactly and the resize below cuts nothing;
  // it holds the size if the text changes. 20480 bytes over 40 bar cells is 512 bytes a cell.
  while (input.size() < 20480)
    input +=
        "\x03"
        "2line of text\r\n";
  input.resize(20480);
  dir.write("IN.TXT", input);
  const PROGRAM_RESULT result = run({"IN.TXT", "OUT.TXT"});
  EXPECT_EQ(result.exit_status, 0);
  // Counted in the raw stream, because a cell written twice would look the same on the final
  // screen.
  EXPECT_EQ(COUNT(result.terminal, "█"), 40u);
  EXPECT_EQ(COUNT(result.terminal, "½"), 2u) << "the frame is drawn once";
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_FULL_BAR(screen);
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
}

TEST_F(E2ERun, OneArgumentWritesTheDefaultOutput) {
  dir.write("IN.TXT",
            "A\x03"
            "6B\n");
  const PROGRAM_RESULT result = run({"IN.TXT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("1.OUT")), "AB\r\n");
  EXPECT_FILE_LINES(SHOW(result), U"IN.TXT", U"1.OUT");
}

TEST_F(E2ERun, UsageTextForSlashQuestionMarkTouchesNoFile) {
  dir.write("IN.TXT", "text\n");
  // The input exists and an output is named, so a run that overlooked "/?" would leave a file for
  // the checks below to find.
  const PROGRAM_RESULT result = run({"/?", "IN.TXT", "OUT.TXT", "NORAM", "extra"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
  EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT")));

  EXPECT_USAGE_SCREEN(SHOW(result));
}

TEST_F(E2ERun, InputThatCannotBeOpenedShowsTheOpenFailureLine) {
  const PROGRAM_RESULT result = run({"MISSING.TXT", "OUT.TXT"});
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));

  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_BANNER(screen);
  // The label "Output File  : " takes 15 columns, so the 7 letters of OUT.TXT fill columns 16 to
  // 22 and the next free column is 23.
  EXPECT_FILE_LINES(screen, U"MISSING.TXT", U"OUT.TXT");
  // The failure line starts where the output line's LF left the cursor: column 16 + name length.
  EXPECT_SEGMENTS(screen, 8, 23, {{U"That file was not able to be opened", BLINKING_RED}});
  // The row below names the file and the system's reason; the closing line moves down one row.
  EXPECT_SEGMENTS(screen, 9, 1, {{U"MISSING.TXT: No such file or directory", BLINKING_RED}});
  EXPECT_EQ(result.terminal.find("─"), std::string::npos) << "no progress bar";
  EXPECT_SEGMENTS(screen, 11, 1, {{U"Run Complete", MAGENTA}});
  EXPECT_EMPTY_ROWS(screen, {1, 4, 6, 10, 13, 14, 15, 16});
  // The cursor ends at the start of the row after the closing line, where a shell prompt can
  // follow.
  EXPECT_EQ(screen.cursor_row(), 12);
  EXPECT_EQ(screen.cursor_column(), 1);
}

TEST_F(E2ERun, EmptyInputAndDirectoryAreReportedLikeAMissingOneWithTheirOwnReason) {
  dir.write("EMPTY.TXT", "");
  ASSERT_EQ(mkdir(dir.file("DIR.TXT").c_str(), 0755), 0);
  // A directory has a system error text of its own, while an empty file causes no system error, so
  // its reason is the program's wording.
  const struct {
    const char* input;
    std::string reason;
  } cases[] = {
      {"EMPTY.TXT", "EMPTY.TXT: the file is empty"},
      {"DIR.TXT", "DIR.TXT: Is a directory"},
  };
  for (const auto& c : cases) {
    const PROGRAM_RESULT result = run({c.input, "OUT.TXT"});
    EXPECT_EQ(result.exit_status, 1) << c.input;
    EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << c.input;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(screen.text_at(23, 8, 35), "That file was not able to be opened") << c.input;
    EXPECT_EQ(screen.row_text(9), c.reason);
  }
}

TEST_F(E2ERun, OutputThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  dir.write("IN.TXT", "text\n");
  const PROGRAM_RESULT result = run({"IN.TXT", "no/such/dir/OUT.TXT"});
  // The exit status is the lasting sign of the failure, since the closing lines are drawn just as
  // after a good run.
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  // The 19 characters of no/such/dir/OUT.TXT start at column 16, which puts the message at column
  // 35.
  EXPECT_SEGMENTS(screen, 8, 35, {{U"Unable to open output file for stripping", BLINKING_RED}});
  // The file and the system's reason, on the row below, in the same colour.
  EXPECT_SEGMENTS(screen, 9, 1,
                  {{U"no/such/dir/OUT.TXT: No such file or directory", BLINKING_RED}});
  EXPECT_EMPTY_ROWS(screen, {10, 11, 12, 13, 14});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
}

TEST_F(E2ERun, NoArgumentWritesOnlyTheClosingLineWhereTheCursorStands) {
  const PROGRAM_RESULT result = run({});
  EXPECT_EQ(result.exit_status, 0);
  // What the shell left on the screen stays; the closing line follows the cursor.
  TERMINAL_SCREEN screen(80, 25);
  // Fed by hand so that the screen is not blank when the program's stream arrives. The two lines
  // leave the cursor on row 3; the program leaves that row empty and writes on row 4.
  screen.feed("$ earlier output\r\n$ vornstrip\r\n");
  screen.feed(result.terminal);
  EXPECT_EQ(screen.row_text(1), "$ earlier output");
  EXPECT_EQ(screen.row_text(2), "$ vornstrip");
  EXPECT_EQ(screen.row_text(3), "");
  EXPECT_SEGMENTS(screen, 4, 1, {{U"Run Complete", MAGENTA}});
  EXPECT_EQ(screen.cursor_row(), 5);
  EXPECT_EQ(screen.cursor_column(), 1);
  EXPECT_EQ(result.terminal.find("\x1b[2J"), std::string::npos) << "the screen must not be cleared";
}

TEST_F(E2ERun, DrawsOnTheTerminalEvenWithOutputRedirected) {
  dir.write("IN.TXT", "text\n");
  PROGRAM_OPTIONS options;
  options.arguments = {"IN.TXT", "OUT.TXT"};
  options.directory = dir.path();
  // Only standard output is discarded; the screen is still rebuilt from what reached the terminal.
  options.output_to_null = true;
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_SEGMENTS(SHOW(result), 18, 1, {{U"Run Complete", MAGENTA}});
}

TEST_F(E2ERun, WithoutATerminalTheFinalScreenGoesToStandardError) {
  dir.write("IN.TXT", "text\n");
  PROGRAM_OPTIONS options;
  options.arguments = {"IN.TXT", "OUT.TXT"};
  options.directory = dir.path();
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(options);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "text\r\n");
  EXPECT_EQ(result.error.find('\x1b'), std::string::npos);
  // The whole of standard error has to match, so stray text before or after fails too. The time
  // may be 0.00 or 1.00, which lets a short run cross a second boundary.
  const std::regex transcript(
      "The VORN Project Presents The VORN File Stripper\\. Version 1\\.00ß\\.\n"
      "Written by the VORN File Stripper contributors\n"
      "\n"
      "Striping File: IN\\.TXT\n"
      "\n"
      "Output File  : OUT\\.TXT\n"
      "(\n|.*\n)*"  // the rows of the progress display
      "Done Stripping\\.\n"
      "Total Time was: [01]\\.00 Seconds\n"
      "\n"
      "Run Complete\n");
  EXPECT_TRUE(std::regex_match(result.error, transcript)) << result.error;
}

TEST_F(E2ERun, DumbTerminalGetsTheTranscriptInstead) {
  PROGRAM_OPTIONS options;
  options.arguments = {"MISSING"};
  options.directory = dir.path();
  // The run does have a terminal here, so only the value of TERM can turn the escapes off.
  options.environment = {"TERM=dumb"};
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(result.terminal.find('\x1b'), std::string::npos) << result.terminal;
  EXPECT_NE(result.terminal.find("That file was not able to be opened"), std::string::npos);
}

TEST_F(E2ERun, NoColorSendsNoColourButTheSameGlyphs) {
  dir.write("IN.TXT", "text\n");
  PROGRAM_OPTIONS options;
  options.arguments = {"IN.TXT", "OUT.TXT"};
  options.directory = dir.path();
  options.environment = {"NO_COLOR=1"};
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  EXPECT_EQ(result.exit_status, 0);
  // The pattern matches only sequences ending in "m", which set colour; cursor moves end in other
  // letters and stay allowed.
  EXPECT_EQ(std::regex_search(result.terminal, std::regex("\x1b\\[[0-9;]*m")), false);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_EQ(screen.row_text(2), "The VORN Project Presents The VORN File Stripper. Version 1.00ß.");
  EXPECT_EQ(screen.row_text(18), "Run Complete");
}

}  // namespace

namespace {

TEST_F(E2ERun, StagedRunShowsTheSameScreenAsADirectOne) {
  dir.write("IN.TXT",
            "\x03"
            "1Hello\x03"
            "0 world\n\tbye\r\n");
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  // NORAM makes this the unstaged reference that the second run is compared with.
  const TERMINAL_SCREEN direct = SHOW(run({"IN.TXT", "DIRECT.TXT", "NORAM"}));
  PROGRAM_OPTIONS options;
  options.arguments = {"IN.TXT", "STAGED.TXT"};
  options.directory = dir.path();
  options.environment = {"TEMP= ram/"};
  const PROGRAM_RESULT staged_result = RUN_IN_TERMINAL(options);
  EXPECT_EQ(staged_result.exit_status, 0);
  const TERMINAL_SCREEN staged = SHOW(staged_result);
  EXPECT_EQ(READ_FILE(dir.file("STAGED.TXT")), READ_FILE(dir.file("DIRECT.TXT")));
  // The staged copy must be gone once the text has reached the output.
  EXPECT_FALSE(FILE_EXISTS(dir.file("ram/TMP1.$$$")));
  // Cells are addressed from 1, column first. Glyph and colour are compared separately, so a
  // mismatch tells which of them differs and where.
  for (int row = 1; row <= 25; ++row) {
    if (row == 7 || row == 16) continue;  // the output name and the time may differ
    for (int column = 1; column <= 80; ++column) {
      const SHOWN_CELL a = direct.cell(column, row);
      const SHOWN_CELL b = staged.cell(column, row);
      EXPECT_EQ(a.glyph, b.glyph) << row << "," << column;
      EXPECT_EQ(a.attribute(), b.attribute()) << row << "," << column;
    }
  }
  // The comparison alone would also pass if both screens lacked a bar.
  EXPECT_FULL_BAR(staged);
}

TEST_F(E2ERun, FailedCopyBackIsReportedBelowTheBar) {
  dir.write("IN.TXT", "text\n");
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  // ram exists and nodir does not, so staging succeeds and only the copy to the output fails.
  const PROGRAM_RESULT result = run({"IN.TXT", "nodir/OUT.TXT", "ram/"});
  EXPECT_EQ(result.exit_status, 1);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_SEGMENTS(screen, 13, 1,
                  {{U"Unable to copy output file; the stripped text is kept in ", BLINKING_RED},
                   {U"ram/TMP1.$$$", CYAN}});
  EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  // With no output written, the staged file holds the only stripped text, so it must survive the
  // failure, complete with its CR LF.
  EXPECT_EQ(READ_FILE(dir.file("ram/TMP1.$$$")), "text\r\n");
}

}  // namespace
