// The usual options on Windows: --version and --help as text on standard output, in a console and
// redirected, and "/?" drawing the usage screen in a console window.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "e2e/screen_table.h"
#include "support/temp_dir.h"
#include "windows/windows_run.h"

namespace {

// Each test gets its own fixture object and so its own directory, while the runs within one test
// share it: a file left by an earlier run would still be there for the later checks.
class E2EWindowsOptions : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // A fatal assertion needs a function returning void, so a window that cannot be read back is
  // recorded as a failure here and the shot is returned anyway. Callers must test taken before
  // they use the rows or cells.
  CONSOLE_SHOT in_console(std::vector<std::string> arguments) const {
    const CONSOLE_SHOT shot = RUN_IN_CONSOLE(UNSTAGED_RUN(dir.path(), std::move(arguments)));
    EXPECT_TRUE(shot.taken) << "no console window read back";
    return shot;
  }
};

TEST_F(E2EWindowsOptions, VersionIsOneUtf8LineOnStandardOutputAndNothingIsDrawn) {
  for (const STREAM_END output : {STREAM_END::FILE, STREAM_END::PIPE}) {
    const std::string label = output == STREAM_END::FILE ? "file" : "pipe";
    // IN.TXT is never written in this test, so a run that went on to strip it would have no input
    // to open. Status 0 and an empty standard error show that the name is ignored.
    WINDOWS_RUN_OPTIONS o = UNSTAGED_RUN(dir.path(), {"--version", "IN.TXT"});
    o.output = output;
    const WINDOWS_RUN result = RUN_DETACHED(o);
    EXPECT_TRUE(result.finished) << label;
    EXPECT_EQ(result.exit_code, 0u) << label;
    // C3 9F is the UTF-8 form of ß, the same character the console row below is compared with.
    EXPECT_EQ(result.output, "vornstrip 1.00\xC3\x9F\r\n") << label;
    EXPECT_EQ(result.error, "") << label << ": no screen, not even as a transcript";
    EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT"))) << label;
  }

  // In a console the line is the console's text, after the prompt, and the window is not cleared.
  const CONSOLE_SHOT shot = in_console({"--version"});
  if (!shot.taken) return;
  EXPECT_EQ(shot.exit_code, 0u);
  EXPECT_EQ(shot.row_text(1), "C:\\>vornstrip 1.00ß");
  EXPECT_EQ(shot.row_text(2), "");
  // The line's own end leaves the cursor at the start of the row below the prompt.
  EXPECT_EQ(shot.cursor_row(), 2);
  EXPECT_EQ(shot.cursor_column(), 1);
}

TEST_F(E2EWindowsOptions, HelpIsTextOnStandardOutputAndNothingIsDrawn) {
  for (const char* word : {"--help", "-h"}) {
    WINDOWS_RUN_OPTIONS o = UNSTAGED_RUN(dir.path(), {word, "IN.TXT"});
    o.output = STREAM_END::PIPE;
    const WINDOWS_RUN result = RUN_DETACHED(o);
    EXPECT_TRUE(result.finished) << word;
    EXPECT_EQ(result.exit_code, 0u) << word;
    // Searching backwards from position 0 can match only at the very start, so text before the
    // usage line gives npos and fails.
    EXPECT_EQ(result.output.rfind("Usage: vornstrip [OPTION]... [--] INPUT [OUTPUT [STAGING | "
                                  "NORAM]]\r\n",
                                  0),
              0u)
        << word;
    EXPECT_TRUE(result.output.ends_with("\r\nSee vornstrip(1).\r\n")) << word;
    EXPECT_EQ(result.error, "") << word << ": no screen, not even as a transcript";
  }
  // One check after the loop covers both spellings, as they ran in the same directory.
  EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT")));
}

TEST_F(E2EWindowsOptions, SlashQuestionMarkShowsTheUsageScreenWhateverFollows) {
  // The input exists here, so a missing OUT.TXT cannot be put down to a failed open.
  dir.write("IN.TXT", "text\n");
  const CONSOLE_SHOT usage = in_console({"/?"});
  // This shot is the reference for the comparison below, which means nothing without it.
  if (!usage.taken) return;
  EXPECT_EQ(usage.exit_code, 0u);
  EXPECT_USAGE_SCREEN(usage);
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"/?", "IN.TXT", "OUT.TXT"}}) {
    const CONSOLE_SHOT shot = in_console(arguments);
    if (!shot.taken) continue;
    EXPECT_EQ(shot.exit_code, 0u) << arguments[0];
    EXPECT_USAGE_SCREEN(shot);
    // Cell for cell what "/?" leaves, the attribute for later text too.
    for (size_t i = 0; i < usage.cells.size() && i < shot.cells.size(); i++) {
      EXPECT_EQ(shot.cells[i].glyph, usage.cells[i].glyph) << arguments[0] << " cell " << i;
      EXPECT_EQ(shot.cells[i].attribute(), usage.cells[i].attribute())
          << arguments[0] << " cell " << i;
    }
    EXPECT_EQ(shot.attribute, usage.attribute) << arguments[0];
  }
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
  EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT")));
}

}  // namespace
