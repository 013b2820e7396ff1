// The usual options in front of the program's own arguments: "/?", --help and -h, --version, and
// "--" ending the options, run as a user types them, in a pseudo-terminal read back by libvterm.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "e2e/screen_expect.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

constexpr int MAGENTA = 0x0D;

class E2EOptions : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // With `stdout_file`, standard output goes to that file instead of the terminal.
  PROGRAM_RESULT run(std::vector<std::string> arguments, const std::string& stdout_file = "") {
    PROGRAM_OPTIONS options;
    options.arguments = std::move(arguments);
    options.directory = dir.path();
    if (!stdout_file.empty()) {
      options.stdout_handle =
          open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
    if (options.stdout_handle >= 0) close(options.stdout_handle);
    return result;
  }
};

TEST_F(E2EOptions, SlashQuestionMarkDrawsTheUsageScreenAndHelpIsTextOnStandardOutput) {
  dir.write("IN.TXT", "text\n");
  const PROGRAM_RESULT usage = run({"/?"});
  ASSERT_EQ(usage.exit_status, 0);
  ASSERT_NE(SHOW(usage).row_text(5).find("Format of command is"), std::string::npos);
  // Names after it change nothing: byte for byte the same screen, drawn the same way.
  const PROGRAM_RESULT followed = run({"/?", "IN.TXT", "OUT.TXT", "x", "y"});
  EXPECT_EQ(followed.exit_status, 0);
  EXPECT_EQ(followed.terminal, usage.terminal);
  // "-" as the output after it is no text on the terminal: the usage screen is still drawn.
  const PROGRAM_RESULT to_standard_output = run({"/?", "-"});
  EXPECT_EQ(to_standard_output.exit_status, 0);
  EXPECT_EQ(to_standard_output.terminal, usage.terminal);

  for (const char* word : {"--help", "-h"}) {
    const PROGRAM_RESULT help = run({word, "IN.TXT", "OUT.TXT"}, dir.file("help.txt"));
    EXPECT_EQ(help.exit_status, 0) << word;
    EXPECT_EQ(help.terminal, "") << word << ": nothing drawn";
    const std::string text = READ_FILE(dir.file("help.txt"));
    EXPECT_EQ(text.rfind("Usage: vornstrip [OPTION]... [--] INPUT [OUTPUT [STAGING | NORAM]]\n", 0),
              0u)
        << word;
    EXPECT_NE(text.find("\n  -q, --quiet "), std::string::npos) << word;
    EXPECT_NE(text.find("\n 2  the command line was refused\n"), std::string::npos) << word;
    EXPECT_TRUE(text.ends_with("\nSee vornstrip(1).\n")) << word;
    // Plain text for a pager: no escape, no colour code, no line past column 79.
    EXPECT_EQ(text.find_first_of("\x1b\x03\r"), std::string::npos) << word;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      EXPECT_LE(end - start, 79u) << word << ": " << text.substr(start, end - start);
    }
  }
}

TEST_F(E2EOptions, VersionIsOneUtf8LineOnStandardOutputAndNothingIsDrawn) {
  // On the terminal itself: the line and not one byte more, no clear, no colour, no move.
  const PROGRAM_RESULT shown = run({"--version"});
  EXPECT_EQ(shown.exit_status, 0);
  EXPECT_EQ(shown.terminal, "vornstrip 1.00\xC3\x9F\r\n");

  // Redirected: the line goes to the file, the terminal gets nothing at all.
  const PROGRAM_RESULT redirected = run({"--version", "IN.TXT"}, dir.file("version.txt"));
  EXPECT_EQ(redirected.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("version.txt")), "vornstrip 1.00\xC3\x9F\n");
  EXPECT_EQ(redirected.terminal, "");
  EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT")));
}

TEST_F(E2EOptions, HelpOrVersionThatCannotBeWrittenSaysTheWriteErrorAndNothingElse) {
  // A full disk as standard output: a device node of the test's own, the one /dev/full is.
  const std::string full = dir.file("full");
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "making a full device node needs root: " << std::strerror(errno);
  }
  dir.write("IN.TXT", "text\n");
  for (const char* word : {"--help", "-h", "--version", "-V"}) {
    const PROGRAM_RESULT result = run({word, "IN.TXT", "OUT.TXT"}, full);
    EXPECT_EQ(result.exit_status, 1) << word;
    // Said as other tools say it, and nothing drawn.
    EXPECT_EQ(result.terminal, "vornstrip: write error: No space left on device\r\n") << word;
  }
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT")));
  EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT")));
}

// Words that look like options but are names: after "--", after the first name, and "./-x".
struct NAMED_RUN {
  std::vector<std::string> arguments;
  std::string input;   // the file stripped
  std::string output;  // the file written
};

TEST_F(E2EOptions, DashWordsAreFileNamesAfterDoubleDashOrAName) {
  const NAMED_RUN runs[] = {
      {{"--", "--help", "out.txt"}, "--help", "out.txt"},
      {{"--", "--version", "-h"}, "--version", "-h"},
      {{"--", "--"}, "--", "1.OUT"},
      {{"./-x", "-y"}, "./-x", "-y"},
      {{"IN.TXT", "--help"}, "IN.TXT", "--help"},
  };
  for (const NAMED_RUN& named : runs) {
    TEMP_DIR here;
    here.write(named.input,
               "A\x03"
               "6B\n");
    PROGRAM_OPTIONS options;
    options.arguments = named.arguments;
    options.directory = here.path();
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
    EXPECT_EQ(result.exit_status, 0) << named.input;
    EXPECT_EQ(READ_FILE(here.file(named.output)), "AB\r\n") << named.input;
    const TERMINAL_SCREEN screen = SHOW(result);
    EXPECT_EQ(screen.row_text(5), "Striping File: " + named.input);
    EXPECT_EQ(screen.row_text(7), "Output File  : " + named.output);
    EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
  }
}

TEST_F(E2EOptions, DoubleDashAloneIsARunWithNoArgument) {
  const PROGRAM_RESULT result = run({"--"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.terminal.find("\x1b[2J"), std::string::npos) << "the screen must not be cleared";
  EXPECT_NE(result.terminal.find("Run Complete"), std::string::npos);
}

TEST_F(E2EOptions, SlashQuestionMarkAfterDoubleDashIsAName) {
  const TERMINAL_SCREEN screen = SHOW(run({"--", "/?"}));
  EXPECT_EQ(screen.row_text(5), "Striping File: /?");
  EXPECT_EQ(screen.text_at(21, 8, 35), "That file was not able to be opened");
}

}  // namespace
