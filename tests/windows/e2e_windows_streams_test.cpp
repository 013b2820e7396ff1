// "-" as the input or the output on Windows: standard input and output as real files and pipes,
// raw both ways, the screen as a transcript on standard error when there is no console, the
// empty input, and standard streams that are the other file itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "e2e/screen_table.h"
#include "strip/strip_test_support.h"
#include "support/temp_dir.h"
#include "windows/windows_paths.h"
#include "windows/windows_run.h"

namespace {

const std::string FULL_BLOCK = "█";

size_t COUNT(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// The transcript's bar row, all 40 cells filled.
std::string FULL_BAR_ROW() {
  std::string row = "\n         ";
  for (int cell = 0; cell < 40; cell++) row += FULL_BLOCK;
  return row + "\n";
}

// Every kind of line end and a Ctrl-Z in the middle: text-mode streams would stop at the Ctrl-Z,
// or write a CR before every CR LF the rule already made. Longer than a pipe holds, too.
std::string STREAM_TEXT() {
  std::mt19937 random(20240611);
  return READ_FILE(BESIDE_TESTS("bulletin.txt")) + "one\r\ntwo\nthree\x1a four\n\x1a\r\n" +
         RANDOM_BYTES(random, 200000, {3, 3, 2}) + "\x1a last";
}

class E2EWindowsStreams : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // Staging is off unless a test asks for it.
  WINDOWS_RUN_OPTIONS options(std::vector<std::string> arguments) const {
    return UNSTAGED_RUN(dir.path(), std::move(arguments));
  }
  WINDOWS_RUN run(const WINDOWS_RUN_OPTIONS& options) {
    const WINDOWS_RUN result = RUN_DETACHED(options);
    EXPECT_TRUE(result.finished) << "the run did not end";
    return result;
  }
};

TEST_F(E2EWindowsStreams, DashReadsAndWritesTheStandardStreamsRawWithTheScreenOnStandardError) {
  const std::string text = STREAM_TEXT();
  dir.write("IN.TXT", text);
  std::filesystem::create_directory(WIDE_PATH(dir.file("ram")));
  struct CASE {
    std::vector<std::string> arguments;
    STREAM_END input;   // standard input: IN.TXT as a file, or its bytes through a pipe
    STREAM_END output;  // standard output
    STREAM_END error;
    std::string temp;  // staging: a real directory for named outputs, none at all for "-"
  };
  const CASE cases[] = {
      {{"-", "OUT.TXT"}, STREAM_END::FILE, STREAM_END::FILE, STREAM_END::FILE, "TEMP"},
      {{"-", "OUT.TXT"}, STREAM_END::PIPE, STREAM_END::FILE, STREAM_END::PIPE, "TEMP=ram\\"},
      {{"IN.TXT", "-"}, STREAM_END::NONE, STREAM_END::FILE, STREAM_END::FILE, "TEMP=nodir\\"},
      {{"IN.TXT", "-"}, STREAM_END::NONE, STREAM_END::PIPE, STREAM_END::PIPE, "TEMP=nodir\\"},
      {{"IN.TXT", "-", "nodir\\"}, STREAM_END::NONE, STREAM_END::FILE, STREAM_END::FILE, "TEMP"},
      {{"-", "-"}, STREAM_END::PIPE, STREAM_END::PIPE, STREAM_END::FILE, "TEMP"},
      {{"-", "-"}, STREAM_END::FILE, STREAM_END::PIPE, STREAM_END::PIPE, "TEMP=nodir\\"},
  };
  const auto name = [](STREAM_END end) {
    return end == STREAM_END::FILE ? "file" : end == STREAM_END::PIPE ? "pipe" : "none";
  };
  for (const CASE& c : cases) {
    std::string label;
    for (const std::string& word : c.arguments) label += word + " ";
    label += std::string("in ") + name(c.input) + ", out " + name(c.output) + ", error " +
             name(c.error) + ", " + c.temp;
    std::filesystem::remove(WIDE_PATH(dir.file("OUT.TXT")));
    WINDOWS_RUN_OPTIONS o = options(c.arguments);
    o.environment = {c.temp};
    o.input = c.input;
    o.input_name = dir.file("IN.TXT");
    o.input_bytes = text;
    o.output = c.output;
    o.error = c.error;
    const WINDOWS_RUN result = run(o);
    EXPECT_EQ(result.exit_code, 0u) << label << "\n" << result.error;
    const bool to_standard_output = c.arguments[1] == "-";
    const std::string written = to_standard_output ? result.output : READ_FILE(dir.file("OUT.TXT"));
    EXPECT_TRUE(written == STRIP_MODEL(text)) << label << ": " << written.size() << " bytes";
    if (!to_standard_output) {
      EXPECT_EQ(result.output, "") << label;
    }
    EXPECT_FALSE(FILE_EXISTS(dir.file("-"))) << label;
    EXPECT_TRUE(std::filesystem::is_empty(WIDE_PATH(dir.file("ram")))) << label;

    // The screen, and only the screen, on standard error, with the names as typed.
    EXPECT_NE(result.error.find("Striping File: " + c.arguments[0] + "\n"), std::string::npos)
        << label << "\n"
        << result.error;
    EXPECT_NE(result.error.find("Output File  : " + c.arguments[1] + "\n"), std::string::npos)
        << label;
    EXPECT_NE(result.error.find(FULL_BAR_ROW()), std::string::npos) << label;
    EXPECT_NE(result.error.find("Run Complete\n"), std::string::npos) << label;
    EXPECT_LT(result.error.size(), 2000u) << label << ": stripped text on standard error";
  }
}

TEST_F(E2EWindowsStreams, EmptyStandardInputIsAnEmptyOutputAndNoneIsAnOpenFailure) {
  dir.write("EMPTY.TXT", "");
  for (const STREAM_END input : {STREAM_END::FILE, STREAM_END::PIPE, STREAM_END::NONE}) {
    const std::string label = input == STREAM_END::FILE   ? "file"
                              : input == STREAM_END::PIPE ? "pipe"
                                                          : "no standard input";
    dir.write("OUT.TXT", "old");
    WINDOWS_RUN_OPTIONS o = options({"-", "OUT.TXT"});
    o.input = input;
    o.input_name = dir.file("EMPTY.TXT");
    const WINDOWS_RUN result = run(o);
    if (input == STREAM_END::NONE) {
      // A program started without one has nothing to read: the input cannot be opened.
      EXPECT_EQ(result.exit_code, 1u) << label;
      EXPECT_NE(result.error.find("Unable to open input file for stripping"), std::string::npos)
          << label << "\n"
          << result.error;
      EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "old") << label;
      continue;
    }
    EXPECT_EQ(result.exit_code, 0u) << label << "\n" << result.error;
    EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "") << label;
    EXPECT_EQ(result.error.find("That file was not able to be opened"), std::string::npos) << label;
    EXPECT_NE(result.error.find(FULL_BAR_ROW()), std::string::npos) << label << result.error;
    EXPECT_NE(result.error.find("Done Stripping."), std::string::npos) << label;
  }
}

TEST_F(E2EWindowsStreams, NoStandardOutputIsAWriteFailure) {
  // A program started without standard output: "-" takes no byte, and the version line goes
  // nowhere else either.
  const std::string text = STREAM_TEXT();
  dir.write("IN.TXT", text);
  struct CASE {
    std::vector<std::string> arguments;
    unsigned long exit_code;
    const char* shown;  // in the transcript, or null for the version, which says the write error
  };
  const CASE cases[] = {
      {{"IN.TXT", "-"}, 1, "Unable to write output file"},
      {{"--version"}, 1, nullptr},
  };
  for (const CASE& c : cases) {
    const std::string label = c.arguments[0];
    WINDOWS_RUN_OPTIONS o = options(c.arguments);
    o.output = STREAM_END::CLOSED;
    const WINDOWS_RUN result = run(o);
    EXPECT_EQ(result.exit_code, c.exit_code) << label << "\n" << result.error;
    EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == text) << label;
    if (c.shown == nullptr) {
      EXPECT_EQ(result.error, "vornstrip: write error: Bad file descriptor\r\n") << label;
      continue;
    }
    EXPECT_NE(result.error.find(c.shown), std::string::npos) << label << "\n" << result.error;
    EXPECT_NE(result.error.find("Run Complete\n"), std::string::npos) << label;
  }
}

TEST_F(E2EWindowsStreams, StandardStreamThatIsTheOtherFileIsRefusedAndTheInputKept) {
  const std::string text = STREAM_TEXT();
  struct CASE {
    std::vector<std::string> arguments;
    bool input_is_in;   // standard input is IN.TXT
    bool output_is_in;  // standard output appends to IN.TXT
  };
  const CASE cases[] = {
      {{"-", "IN.TXT"}, true, false},   {{"-", "in.txt"}, true, false},
      {{"-", "HARD.TXT"}, true, false}, {{"IN.TXT", "-"}, false, true},
      {{"-", "-"}, true, true},
  };
  for (const CASE& c : cases) {
    const std::string label = c.arguments[0] + " " + c.arguments[1];
    std::filesystem::remove(WIDE_PATH(dir.file("HARD.TXT")));
    dir.write("IN.TXT", text);
    ASSERT_TRUE(CreateHardLinkW(WIDE_PATH(dir.file("HARD.TXT")).c_str(),
                                WIDE_PATH(dir.file("IN.TXT")).c_str(), nullptr));
    WINDOWS_RUN_OPTIONS o = options(c.arguments);
    if (c.input_is_in) {
      o.input = STREAM_END::FILE;
      o.input_name = dir.file("IN.TXT");
    }
    if (c.output_is_in) o.output_name = dir.file("IN.TXT");
    const WINDOWS_RUN result = run(o);
    EXPECT_EQ(result.exit_code, 1u) << label;
    EXPECT_NE(result.error.find("Input and output are the same file"), std::string::npos)
        << label << "\n"
        << result.error;
    EXPECT_TRUE(READ_FILE(dir.file("IN.TXT")) == text) << label << ": the input must be untouched";
    EXPECT_EQ(result.error.find("┤"), std::string::npos) << label << ": no bar";
  }
}

TEST(E2EWindowsStreamsConsole, FileOnStandardInputShowsRealProgress) {
  // The bar grows while the input is read: when its first cell shows, a Ctrl-C stops the run
  // with the bar still short. With the length unknown it would fill only at the end.
  const TEMP_DIR dir;
  const std::int64_t size = std::int64_t{1} << 30;
  if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size, {{0, "text\n"}})) {
    GTEST_SKIP() << "no 1 GiB sparse file here";
  }
  WINDOWS_RUN_OPTIONS options = UNSTAGED_RUN(dir.path(), {"-", "OUT.TXT"});
  options.interrupt_when_shown.assign(1, u'█');
  options.input = STREAM_END::FILE;
  options.input_name = dir.file("BIG.BIN");
  const CONSOLE_SHOT shot = RUN_IN_CONSOLE(options);
  ASSERT_TRUE(shot.taken) << "no console window read back";
  ASSERT_TRUE(shot.interrupted) << "the bar never showed a filled cell";
  EXPECT_EQ(shot.exit_code, static_cast<unsigned long>(STATUS_CONTROL_C_EXIT));
  EXPECT_EQ(shot.row_text(5), "Striping File: -");
  const size_t filled = COUNT(shot.row_text(11), FULL_BLOCK);
  EXPECT_GE(filled, 1u);
  EXPECT_LT(filled, 40u) << "the bar was full before the input had been read";
}

}  // namespace
