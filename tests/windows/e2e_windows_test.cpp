// The real vornstrip.exe on Windows: the bytes it writes, the files it refuses and keeps, its
// staging, its exit statuses, and the screen it leaves in a console window. Runs that need a
// pseudo-terminal, a test filesystem or POSIX signals are tested in the Linux build only.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "e2e/screen_table.h"
#include "strip/strip_test_support.h"
#include "support/same_bytes.h"
#include "support/temp_dir.h"
#include "windows/windows_paths.h"
#include "windows/windows_run.h"

namespace {

const std::string TEXT =
    "\x03"
    "1A\x03"
    "0B\tC\n";
const std::string STRIPPED = "ABC\r\n";
// Blinking red without its blink: a console cannot blink, and bit 7 would brighten the background.
constexpr int FAILURE_RED = 0x04;
constexpr int PROMPT_ATTRIBUTE = 0x1E;

std::set<std::string> NAMES_IN(const std::string& directory) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(WIDE_PATH(directory), ignored)) {
    const std::u8string name = entry.path().filename().u8string();
    names.emplace(name.begin(), name.end());
  }
  return names;
}

void MAKE_READ_ONLY(const std::string& path) {
  SetFileAttributesW(WIDE_PATH(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

class E2EWindows : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  // Staging is off unless a test asks for it: TEMP is always set on Windows.
  WINDOWS_RUN run(std::vector<std::string> arguments, std::vector<std::string> environment = {}) {
    WINDOWS_RUN_OPTIONS options;
    options.arguments = std::move(arguments);
    options.directory = dir.path();
    options.environment = std::move(environment);
    if (options.environment.empty()) options.environment.push_back("TEMP");
    const WINDOWS_RUN result = RUN_DETACHED(options);
    EXPECT_TRUE(result.finished) << "the run did not end";
    return result;
  }
  void make_directory(const std::string& name) {
    std::filesystem::create_directory(WIDE_PATH(dir.file(name)));
  }
};

TEST_F(E2EWindows, EveryInputStripsToTheSameBytesDirectAndStaged) {
  std::mt19937 random(20240610);
  const std::string all_bytes = [] {
    std::string bytes;
    for (int b = 0; b < 256; b++) bytes += static_cast<char>(b);
    return bytes + bytes;
  }();
  const std::vector<std::pair<std::string, std::string>> inputs = {
      {"bulletin", READ_FILE(BESIDE_TESTS("bulletin.txt"))},
      // A Ctrl-Z is data, not the end of the file; no line end but ours is translated.
      {"ctrl-z mid-file", "first\x1a second\r\nthird\n\x1a\x1a end"},
      {"every byte twice", all_bytes},
      {"code at the very end", "text\x03"},
      {"one block", std::string(511, 'a') + "\n"},
      {"code across blocks", std::string(511, 'a') + "\x03"
                                                     "5b\n"},
      {"random mix", RANDOM_BYTES(random, 300000, {3, 3, 2})},
  };
  make_directory("ram");
  for (const auto& [label, input] : inputs) {
    dir.write("IN.TXT", input);
    for (const std::string staging : {"NORAM", "ram\\"}) {
      const WINDOWS_RUN result = run({"IN.TXT", "OUT.TXT", staging});
      EXPECT_EQ(result.exit_code, 0u) << label << ", " << staging;
      EXPECT_TRUE(SAME_BYTES(READ_FILE(dir.file("OUT.TXT")), STRIP_MODEL(input)))
          << label << ", " << staging;
      EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label << ": staged file left";
    }
  }
}

TEST_F(E2EWindows, SameFileIsRefusedByAnyNameAndStrippedInPlaceWhenStaged) {
  make_directory("ram");
  for (const std::string output : {"IN.TXT", ".\\IN.TXT", "in.txt", "HARD.TXT"}) {
    for (const std::string staging : {"NORAM", "ram\\"}) {
      const std::string label = output + " " + staging;
      std::filesystem::remove(WIDE_PATH(dir.file("HARD.TXT")));
      dir.write("IN.TXT", TEXT);
      ASSERT_TRUE(CreateHardLinkW(WIDE_PATH(dir.file("HARD.TXT")).c_str(),
                                  WIDE_PATH(dir.file("IN.TXT")).c_str(), nullptr));
      const WINDOWS_RUN result = run({"IN.TXT", output, staging});
      if (staging == "NORAM") {
        EXPECT_EQ(result.exit_code, 1u) << label;
        EXPECT_NE(result.error.find("Input and output are the same file"), std::string::npos)
            << label << "\n"
            << result.error;
        EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT) << label;
      } else {
        EXPECT_EQ(result.exit_code, 0u) << label;
        EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), STRIPPED) << label;
        EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << label;
      }
      // The link is written through, never replaced.
      EXPECT_EQ(READ_FILE(dir.file("HARD.TXT")), READ_FILE(dir.file("IN.TXT"))) << label;
      EXPECT_EQ(NAMES_IN(dir.path()), (std::set<std::string>{"HARD.TXT", "IN.TXT", "ram"}));
    }
  }
}

TEST_F(E2EWindows, EachFailureGivesItsMessageAndStatusAndKeepsTheFiles) {
  dir.write("IN.TXT", TEXT);
  make_directory("ram");
  dir.write("RO.TXT", "old");
  MAKE_READ_ONLY(dir.file("RO.TXT"));
  // Each failure line is followed by the file it met and the system's own words for why: the
  // name is never followed by the line's end alone.
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"MISSING.TXT", "OUT.TXT", "NORAM"}, "That file was not able to be opened\nMISSING.TXT: "},
      {{"IN.TXT", "nodir\\OUT.TXT", "NORAM"},
       "Unable to open output file for stripping\nnodir\\OUT.TXT: "},
      {{"IN.TXT", "RO.TXT", "NORAM"}, "Unable to open output file for stripping\nRO.TXT: "},
      {{"IN.TXT", "OUT.TXT", "nodir\\"},
       "Unable to open output file for stripping\nnodir\\TMP1.$$$: "},
  };
  for (const auto& c : cases) {
    const std::string label = c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2];
    const WINDOWS_RUN result = run(c.arguments);
    EXPECT_EQ(result.exit_code, 1u) << label;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << label << "\n" << result.error;
    EXPECT_EQ(result.error.find(c.message + "\n"), std::string::npos)
        << "the reason is missing: " << label;
    EXPECT_EQ(NAMES_IN(dir.path()), (std::set<std::string>{"IN.TXT", "RO.TXT", "ram"})) << label;
    EXPECT_EQ(READ_FILE(dir.file("RO.TXT")), "old") << label;
  }
  EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), TEXT);
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
}

TEST_F(E2EWindows, TempNamingADirectoryIsThatDirectoryAndTheStagedFileIsKeptWhenTheCopyFails) {
  // TEMP as Windows sets it lacks its trailing backslash: an existing directory is used as it
  // is, any other text is a plain prefix; a TMP1.$$$ in the current directory moves the serial
  // on.
  dir.write("IN.TXT", TEXT);
  make_directory("ram");
  dir.write("RO.TXT", "old");
  MAKE_READ_ONLY(dir.file("RO.TXT"));
  const std::string temps[] = {"TEMP= ram\\", "TEMP=ram", "TEMP=" + dir.file("ram")};
  for (const std::string& temp : temps) {
    const WINDOWS_RUN staged = run({"IN.TXT", "OUT.TXT"}, {temp});
    EXPECT_EQ(staged.exit_code, 0u) << temp;
    EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), STRIPPED) << temp;
    EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty()) << temp;
    EXPECT_FALSE(std::filesystem::exists(WIDE_PATH(dir.file("ramTMP1.$$$")))) << temp;
  }

  dir.write("TMP1.$$$", "");
  const WINDOWS_RUN kept = run({"IN.TXT", "RO.TXT"}, {"TEMP=ram"});
  EXPECT_EQ(kept.exit_code, 1u);
  EXPECT_NE(
      kept.error.find("Unable to copy output file; the stripped text is kept in ram\\TMP2.$$$"),
      std::string::npos)
      << kept.error;
  EXPECT_EQ(READ_FILE(dir.file("ram\\TMP2.$$$")), STRIPPED);
  EXPECT_EQ(READ_FILE(dir.file("RO.TXT")), "old");

  const WINDOWS_RUN prefixed = run({"IN.TXT", "RO.TXT"}, {"TEMP=pre"});
  EXPECT_EQ(prefixed.exit_code, 1u);
  EXPECT_EQ(READ_FILE(dir.file("preTMP2.$$$")), STRIPPED) << prefixed.error;
}

TEST_F(E2EWindows, ADestinationHeldShutIsRefusedBeforeItsStripAndEachReasonIsItsOwn) {
  dir.write("a.txt", TEXT);
  dir.write("b.txt", TEXT);
  make_directory("out");
  make_directory("ram");
  dir.write("out\\a.txt", "held");
  dir.write("out\\b.txt", "old");
  MAKE_READ_ONLY(dir.file("out\\b.txt"));
  // Held as cmd holds a file it redirects from: others may read it, none may write it.
  const HANDLE held = CreateFileW(WIDE_PATH(dir.file("out\\a.txt")).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const WINDOWS_RUN result = run({"-t", "out", "a.txt", "b.txt"}, {"TEMP=ram"});
  CloseHandle(held);
  EXPECT_EQ(result.exit_code, 1u) << result.error;
  // The held one is told before its strip, with nothing staged for it; the read-only one after
  // it keeps its stripped text staged, and its reason is its own, not the sharing violation's.
  const std::size_t a_line = result.error.find("out\\a.txt: ");
  ASSERT_NE(a_line, std::string::npos) << result.error;
  const std::size_t b_line = result.error.find("out\\b.txt: ", a_line);
  ASSERT_NE(b_line, std::string::npos) << result.error;
  const std::string a_reason =
      result.error.substr(a_line, result.error.find('\n', a_line) - a_line);
  const std::string b_reason =
      result.error.substr(b_line, result.error.find('\n', b_line) - b_line);
  EXPECT_NE(a_reason, b_reason) << result.error;
  EXPECT_EQ(NAMES_IN(dir.file("ram")), (std::set<std::string>{"TMP1.$$$"})) << result.error;
  EXPECT_EQ(READ_FILE(dir.file("ram\\TMP1.$$$")), STRIPPED);
  EXPECT_EQ(READ_FILE(dir.file("out\\a.txt")), "held");
  EXPECT_EQ(READ_FILE(dir.file("out\\b.txt")), "old");
}

TEST_F(E2EWindows, NamesWithBytesFrom0x80OpenTheRightFiles) {
  dir.write("entrée.txt", TEXT);
  const WINDOWS_RUN result = run({"entrée.txt", "sortie-é.txt", "NORAM"});
  EXPECT_EQ(result.exit_code, 0u) << result.error;
  EXPECT_EQ(READ_FILE(dir.file("sortie-é.txt")), STRIPPED);
  EXPECT_EQ(NAMES_IN(dir.path()), (std::set<std::string>{"entrée.txt", "sortie-é.txt"}));
}

TEST_F(E2EWindows, FiveGibibyteSparseInputIsReadToItsEnd) {
  // 5 GiB is 1 GiB in 32 bits: a cut length would stop early or overfill the bar.
  const std::int64_t size = std::int64_t{5} << 30;
  const std::string head =
      "\x03"
      "2head\n";
  const std::string tail =
      "tail\x03"
      "3\n";
  if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size,
                        {{0, head}, {size - std::int64_t(tail.size()), tail}})) {
    GTEST_SKIP() << "no 5 GiB sparse file here";
  }
  const WINDOWS_RUN result = run({"BIG.BIN", "OUT.TXT", "NORAM"});
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "head\r\ntail\r\n");
  std::string bar;
  for (int cell = 0; cell < 40; cell++) bar += "█";
  EXPECT_NE(result.error.find("\n         " + bar + "\n"), std::string::npos) << result.error;
}

class E2EWindowsConsole : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  CONSOLE_SHOT run(std::vector<std::string> arguments, std::u16string interrupt_when = {}) {
    WINDOWS_RUN_OPTIONS options;
    options.arguments = std::move(arguments);
    options.directory = dir.path();
    options.environment = {"TEMP"};
    options.interrupt_when_shown = std::move(interrupt_when);
    CONSOLE_SHOT shot = RUN_IN_CONSOLE(options);
    EXPECT_TRUE(shot.taken) << "no console window read back";
    return shot;
  }
};

void EXPECT_NO_BLINK_BIT(const CONSOLE_SHOT& shot) {
  for (int row = 1; row <= shot.rows; row++) {
    for (int column = 1; column <= shot.columns; column++) {
      EXPECT_FALSE(shot.cell(column, row).blink) << "row " << row << " column " << column;
    }
  }
}

TEST_F(E2EWindowsConsole, StripRunShowsTheSameRowsInTheWindowAndRestoresTheAttribute) {
  dir.write("IN.TXT",
            "\x03"
            "1Hello\x03"
            "0 world\n\tbye\r\n");
  const CONSOLE_SHOT shot = run({"IN.TXT", "OUT.TXT"});
  if (!shot.taken) return;
  EXPECT_EQ(shot.exit_code, 0u);
  EXPECT_EQ(READ_FILE(dir.file("OUT.TXT")), "Hello world\r\nbye\r\n");
  EXPECT_EQ(shot.columns, 80);
  EXPECT_EQ(shot.rows, 25);
  EXPECT_EQ(shot.top, CONSOLE_WINDOW_TOP) << "drawn in the window, not the buffer's top";
  EXPECT_STRIP_RUN_SCREEN(shot, U"IN.TXT", U"OUT.TXT");
  EXPECT_EQ(shot.attribute, PROMPT_ATTRIBUTE);
  EXPECT_NO_BLINK_BIT(shot);
  // The cursor hidden while drawn comes back as it was.
  EXPECT_EQ(shot.cursor_visible, 1);
  EXPECT_EQ(shot.cursor_size, CONSOLE_CURSOR_SIZE);
}

TEST_F(E2EWindowsConsole, NamesShowTheirCharactersFromUtf16AndLongOnesAreShortened) {
  // The names reach the program in UTF-16; each character takes one cell, its code page 437 glyph
  // or a black square, and the output's 101 characters keep their start and end in 64 cells.
  dir.write("café £ñ.txt", TEXT);
  const std::string output = "Привет-" + std::string(90, 'o') + ".out";
  const CONSOLE_SHOT shot = run({"café £ñ.txt", output, "NORAM"});
  if (!shot.taken) return;
  EXPECT_EQ(shot.exit_code, 0u);
  EXPECT_EQ(READ_FILE(dir.file(output)), STRIPPED);
  EXPECT_FILE_LINES(
      shot, U"café £ñ.txt",
      U"■■■■■■-" + std::u32string(13, U'o') + U"..." + std::u32string(37, U'o') + U".out");
  // Nothing after the name; each black square is three bytes of UTF-8.
  EXPECT_EQ(shot.row_text(7).size(), std::string("Output File  : ").size() + 64 + 6 * 2);
  EXPECT_EMPTY_ROWS(shot, {6, 8, 9});
  EXPECT_FULL_BAR(shot);
}

TEST_F(E2EWindowsConsole, FailureShowsWithoutBlinkAndNoArgumentKeepsThePrompt) {
  const CONSOLE_SHOT failed = run({"MISSING.TXT", "OUT.TXT"});
  if (!failed.taken) return;
  EXPECT_EQ(failed.exit_code, 1u);
  EXPECT_BANNER(failed);
  EXPECT_SEGMENTS(failed, 8, 23, {{U"That file was not able to be opened", FAILURE_RED}});
  EXPECT_NO_BLINK_BIT(failed);

  // Only the closing line, from the start of the line below the prompt.
  const CONSOLE_SHOT closing = run({});
  EXPECT_EQ(closing.exit_code, 0u);
  EXPECT_SEGMENTS(closing, 1, 1, {{U"C:\\>", PROMPT_ATTRIBUTE}});
  EXPECT_SEGMENTS(closing, 2, 1, {{U"Run Complete", MAGENTA}});
  EXPECT_EQ(closing.cursor_row(), 3);
  EXPECT_EQ(closing.cursor_column(), 1);
  EXPECT_EQ(closing.attribute, PROMPT_ATTRIBUTE);
}

TEST_F(E2EWindowsConsole, CtrlCInMidRunRemovesTheStagedFileAndRestoresTheConsole) {
  const std::int64_t size = std::int64_t{1} << 30;
  if (!MAKE_SPARSE_FILE(dir.file("BIG.BIN"), size, {{0, "text\n"}})) {
    GTEST_SKIP() << "no 1 GiB sparse file here";
  }
  std::filesystem::create_directory(WIDE_PATH(dir.file("ram")));
  // Once the right end of the track is drawn, the block loop has begun.
  const CONSOLE_SHOT shot = run({"BIG.BIN", "OUT.TXT", "ram\\"}, u"┤");
  if (!shot.taken) return;
  ASSERT_TRUE(shot.interrupted) << "the run ended before the Ctrl-C";
  EXPECT_EQ(shot.exit_code, static_cast<unsigned long>(STATUS_CONTROL_C_EXIT));
  EXPECT_TRUE(NAMES_IN(dir.file("ram")).empty());
  EXPECT_FALSE(FILE_EXISTS(dir.file("OUT.TXT"))) << "destination made early";
  EXPECT_EQ(shot.attribute, PROMPT_ATTRIBUTE);
  EXPECT_EQ(shot.cursor_column(), 1);
  EXPECT_GE(shot.cursor_row(), 13) << "a fresh line below the bar";
  EXPECT_EQ(shot.cursor_visible_mid_run, 0) << "the cursor is hidden while the window is drawn";
  EXPECT_EQ(shot.cursor_visible, 1);
  EXPECT_EQ(shot.cursor_size, CONSOLE_CURSOR_SIZE);
}

}  // namespace
