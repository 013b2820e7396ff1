// The runs an archive calls for, on Linux and, when the build was given the Windows program, under
// Wine: the filter of no name (`printf ... | vornstrip --html > page`), with and without a
// terminal, the bytes exact; the refusal of options with no name at a terminal; the skips of -n
// and -u on the screen, in its transcript and in the list of a run of several; and -p's times, to
// the nanosecond, on a direct, a staged, a -t and an in-place output, and its failure.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e/command_table.h"
#include "e2e/screen_expect.h"
#include "e2e/stream_handles.h"
#include "e2e/wine_program.h"
#include "support/conversions.h"
#include "support/failing_file.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

using PROGRAM = TESTED_PROGRAM;

int CREATE(const std::string& name) {
  return open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

TEST(E2EArchive, NoNameWithStandardInputNoTerminalIsTheFilterExactToTheByte) {
  for (const PROGRAM& program : TESTED_PROGRAMS()) {
    for (const bool terminal : {false, true}) {
      const std::string label = std::string(program.what) + (terminal ? ", terminal" : "");
      TEMP_DIR dir;
      // --html from a pipe, and the plain text from a file: both as "- -" writes them.
      struct FORM {
        std::vector<std::string> arguments;
        bool from_pipe;
        std::string expected;
      };
      const FORM forms[] = {{{"--html"}, true, CONVERT_HTML(BULLETIN, "standard input")},
                            {{"-q"}, false, STRIPPED}};
      for (const FORM& form : forms) {
        dir.write("in.txt", BULLETIN);
        PROGRAM_OPTIONS options = TESTED_PROGRAM_OPTIONS(program, form.arguments, dir.path());
        options.stdin_handle = form.from_pipe
                                   ? PIPE_OF(BULLETIN)
                                   : open(dir.file("in.txt").c_str(), O_RDONLY | O_CLOEXEC);
        options.stdout_handle = CREATE(dir.file("page"));
        options.until_ended = program.wine;
        const PROGRAM_RESULT result =
            terminal ? RUN_IN_TERMINAL(options) : RUN_WITHOUT_TERMINAL(options);
        close(options.stdin_handle);
        close(options.stdout_handle);
        EXPECT_EQ(result.exit_status, 0) << label << form.arguments[0] << result.error;
        const std::string page = READ_FILE(dir.file("page"));
        EXPECT_TRUE(page == form.expected) << label << " " << form.arguments[0] << ": "
                                           << page.size() << " bytes, not " << form.expected.size();
        if (terminal && form.arguments[0] == "--html") {
          EXPECT_NE(result.terminal.find("Striping File"), std::string::npos) << label;
        }
      }
    }
  }
}

TEST(E2EArchive, OptionsWithNoNameAtATerminalAreRefused) {
  for (const PROGRAM& program : TESTED_PROGRAMS()) {
    TEMP_DIR dir;
    PROGRAM_OPTIONS options = TESTED_PROGRAM_OPTIONS(program, {"-q", "--html"}, dir.path());
    options.until_ended = program.wine;
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
    EXPECT_EQ(result.exit_status, 2) << program.what;
    EXPECT_NE(result.terminal.find("vornstrip: missing input file"), std::string::npos)
        << program.what << ": " << result.terminal;
    EXPECT_EQ(result.terminal.find("Run Complete"), std::string::npos) << program.what;
    EXPECT_TRUE(TREE_OF(dir.path()).empty()) << program.what;
  }
}

TEST(E2EArchive, ASkipOfOneFileIsItsOwnRowBelowTheFileLinesAndTheRunCompletes) {
  TEMP_DIR dir;
  MAKE_TREE(dir, TWO);
  const PROGRAM_RESULT result = RUN_IN_TERMINAL({"-n", "a.txt", "b.txt"}, dir.path());
  EXPECT_EQ(result.exit_status, 0);
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_EQ(screen.row_text(5), "Striping File: a.txt");
  EXPECT_EQ(screen.row_text(7), "Output File  : b.txt");
  EXPECT_EQ(screen.row_text(8), "");
  // In the colour of the input's name, no failure's.
  EXPECT_EQ(screen.row_text(9), "Skipped: the output is already there");
  EXPECT_EQ(screen.cell(1, 9).attribute(), screen.cell(16, 5).attribute());
  EXPECT_EMPTY_ROWS(screen, {10, 11, 12, 13, 14});
  EXPECT_EQ(screen.row_text(15), "Done Stripping.");
  EXPECT_EQ(screen.row_text(18), "Run Complete");
  EXPECT_EQ(READ_FILE(dir.file("b.txt")), OTHER);
}

// Sets the access and modification times of `name`.
void SET_TIMES(const std::string& name, timespec accessed, timespec modified) {
  const timespec times[2] = {accessed, modified};
  ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

struct stat STATUS(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(stat(name.c_str(), &info), 0) << name;
  return info;
}

TEST(E2EArchive, SkipsAreSaidListedAndCountedButAreNoFailure) {
  for (const PROGRAM& program : TESTED_PROGRAMS()) {
    TEMP_DIR dir;
    MAKE_TREE(dir, {{"a.txt", BULLETIN}, {"b.txt", OTHER}, {"out/", ""}, {"out/a.txt", OTHER}});
    const PROGRAM_RESULT several = RUN_WITHOUT_TERMINAL(
        TESTED_PROGRAM_OPTIONS(program, {"-n", "-t", "out", "a.txt", "b.txt"}, dir.path()));
    EXPECT_EQ(several.exit_status, 0) << program.what;
    const std::string separator = program.wine ? "\\" : "/";
    const std::string line_end = program.wine ? "\r\n" : "\n";
    EXPECT_TRUE(several.error.starts_with("a.txt: Skipped: the output is already there" + line_end +
                                          "b.txt: Stripped into out" + separator + "b.txt" +
                                          line_end))
        << program.what << ": " << several.error;
    // The final screen's rows end in LF on both.
    EXPECT_NE(several.error.find("Files stripped: 1 of 2\nFiles skipped: 1\n"
                                 "a.txt: Skipped: the output is already there\n"),
              std::string::npos)
        << program.what << ": " << several.error;
    EXPECT_EQ(READ_FILE(dir.file("out/a.txt")), OTHER) << program.what;
    EXPECT_EQ(READ_FILE(dir.file("out/b.txt")), OTHER_STRIPPED) << program.what;

    // -u by the modification times: an output older than its input is written, one as old or
    // newer is skipped, and says so.
    const timespec input_time{1'600'000'000, 500'000'000};
    SET_TIMES(dir.file("a.txt"), input_time, input_time);
    struct CASE {
      timespec output_time;
      bool written;
    };
    const CASE cases[] = {
        {{1'600'000'000, 400'000'000}, true}, {input_time, false}, {{1'700'000'000, 0}, false}};
    for (const CASE& c : cases) {
      dir.write("b.txt", OTHER);
      SET_TIMES(dir.file("b.txt"), c.output_time, c.output_time);
      const PROGRAM_RESULT one = RUN_WITHOUT_TERMINAL(
          TESTED_PROGRAM_OPTIONS(program, {"-u", "a.txt", "b.txt"}, dir.path()));
      const std::string label = std::string(program.what) + " " +
                                std::to_string(c.output_time.tv_sec) + "." +
                                std::to_string(c.output_time.tv_nsec);
      EXPECT_EQ(one.exit_status, 0) << label;
      EXPECT_EQ(READ_FILE(dir.file("b.txt")), c.written ? STRIPPED : OTHER) << label;
      EXPECT_EQ(one.error.find("Skipped: the output is up to date") != std::string::npos,
                !c.written)
          << label << ": " << one.error;
      EXPECT_NE(one.error.find("Run Complete"), std::string::npos) << label;
    }
  }
}

TEST(E2EArchive, PreserveGivesEachOutputItsInputsTimesToTheNanosecond) {
  for (const PROGRAM& program : TESTED_PROGRAMS()) {
    // Windows keeps times in steps of 100 nanoseconds.
    const long nanoseconds = program.wine ? 123'456'700 : 123'456'789;
    const timespec accessed{1'600'000'000, nanoseconds};
    const timespec modified{1'500'000'000, 987'654'300 + (program.wine ? 0 : 21)};
    const std::vector<std::string> runs[] = {
        {"-qp", "--no-staging", "IN.TXT", "OUT.TXT"},
        {"-qp", "--staging=ram", "IN.TXT", "OUT.TXT"},
        {"-q", "--preserve", "-t", "out", "IN.TXT"},
        {"-qp", "-t", "out", "--staging", "ram", "IN.TXT"},
        // In place the new file keeps the file's own times.
        {"-qp", "-i", "IN.TXT"},
    };
    for (const std::vector<std::string>& arguments : runs) {
      TEMP_DIR dir;
      MAKE_TREE(dir, {{"IN.TXT", BULLETIN}, {"ram/", ""}, {"out/", ""}});
      SET_TIMES(dir.file("IN.TXT"), accessed, modified);
      const PROGRAM_RESULT result =
          RUN_WITHOUT_TERMINAL(TESTED_PROGRAM_OPTIONS(program, arguments, dir.path()));
      const std::string label = std::string(program.what) + " " + arguments[1];
      EXPECT_EQ(result.exit_status, 0) << label << ": " << result.error;
      const std::string output =
          dir.file(arguments[1] == "-i"                           ? "IN.TXT"
                   : arguments[2] == "-t" || arguments[1] == "-t" ? "out/IN.TXT"
                                                                  : "OUT.TXT");
      // Looked at before it is read, which may move its access time.
      const struct stat info = STATUS(output);
      EXPECT_EQ(info.st_mtim.tv_sec, modified.tv_sec) << label;
      EXPECT_EQ(info.st_mtim.tv_nsec, modified.tv_nsec) << label;
      // Under Wine the input's access time has moved on by the time the program opens it (Wine
      // reads it first): the output gets what Windows tells at that open, in its steps.
      timespec input_accessed = accessed;
      if (program.wine) {
        input_accessed = STATUS(dir.file("IN.TXT")).st_atim;
        input_accessed.tv_nsec -= input_accessed.tv_nsec % 100;
      }
      EXPECT_EQ(info.st_atim.tv_sec, input_accessed.tv_sec) << label;
      EXPECT_EQ(info.st_atim.tv_nsec, input_accessed.tv_nsec) << label;
      EXPECT_EQ(READ_FILE(output), STRIPPED) << label;
      EXPECT_TRUE(TREE_OF(dir.file("ram")).empty()) << label << ": the staged file is removed";
    }
  }
}

TEST(E2EArchive, TimesThatCannotBeSetAreAFailureOfThatFileWhoseTextStaysWhole) {
  for (const char* staging : {"--no-staging", "--staging=ram/"}) {
    TEMP_DIR dir;
    MAKE_TREE(dir, {{"IN.TXT", BULLETIN}, {"ram/", ""}, {"mnt/", ""}});
    FAILING_FILE output{dir.file("mnt"), "OUT.TXT", "old", {.times_fail = true}};
    if (!output.mounted()) GTEST_SKIP() << output.why_not();
    const PROGRAM_RESULT quiet =
        RUN_WITHOUT_TERMINAL(RUN_OPTIONS({"-qp", staging, "IN.TXT", "mnt/OUT.TXT"}, dir.path()));
    EXPECT_EQ(quiet.exit_status, 1) << staging;
    EXPECT_EQ(quiet.error, FAILURE("IN.TXT",
                                   "Unable to give the output file its input's dates: "
                                   "mnt/OUT.TXT: Operation not permitted"))
        << staging;
    EXPECT_EQ(READ_FILE(output.path()), STRIPPED) << staging;
    EXPECT_TRUE(TREE_OF(dir.file("ram")).empty()) << staging;

    // On the screen, below the full bar, as the transcript gives it.
    const PROGRAM_RESULT shown =
        RUN_WITHOUT_TERMINAL(RUN_OPTIONS({"-p", staging, "IN.TXT", "mnt/OUT.TXT"}, dir.path()));
    EXPECT_EQ(shown.exit_status, 1) << staging;
    EXPECT_NE(shown.error.find("████████████████████████████████████████\n"), std::string::npos)
        << shown.error;
    EXPECT_NE(shown.error.find("Unable to give the output file its input's dates\n"
                               "mnt/OUT.TXT: Operation not permitted\n"),
              std::string::npos)
        << shown.error;
  }
}

}  // namespace
