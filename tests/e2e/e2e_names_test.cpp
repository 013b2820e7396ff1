// File names on the screen, the real program in an 80x25 pseudo-terminal read back through a
// terminal emulator: long names shortened to their rows, names shown as the characters they spell,
// and bytes of a name that would act on the terminal shown as glyphs. The files opened and written
// are always the ones named.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "e2e/screen_expect.h"
#include "e2e/screen_table.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"

namespace {

const std::string TEXT =
    "\x03"
    "2line\n";
const std::string STRIPPED = "line\r\n";

class E2ENames : public ::testing::Test {
 protected:
  TEMP_DIR dir;

  // Strips a file called `input` into `output` and checks that both were the files named.
  TERMINAL_SCREEN strip(const std::string& input, const std::string& output) {
    dir.write(input, TEXT);
    const PROGRAM_RESULT result = RUN_IN_TERMINAL({input, output, "NORAM"}, dir.path());
    EXPECT_EQ(result.exit_status, 0) << input;
    EXPECT_EQ(READ_FILE(dir.file(output)), STRIPPED) << output;
    EXPECT_EQ(COUNT(result.terminal, "\a"), 0u) << "no bell rung: " << input;
    return SHOW(result);
  }
};

struct LONG_NAME_CASE {
  const char* what;
  std::string input;
  std::string shown_input;
  std::string output;
  std::string shown_output;
};

TEST_F(E2ENames, NamesLongerThanTheirRowKeepTheirStartAndTheirOwnName) {
  ASSERT_EQ(mkdir(dir.file(std::string(140, 'a')).c_str(), 0755), 0);
  const std::string own_input = "in-" + std::string(30, 'x') + ".txt";  // 37 characters
  const std::string long_output = std::string(176, 'o') + ".out";
  const LONG_NAME_CASE cases[] = {
      {"64 characters fit their rows", std::string(60, 'i') + ".txt", std::string(60, 'i') + ".txt",
       std::string(60, 'o') + ".out", std::string(60, 'o') + ".out"},
      // From 65 on a name would reach the last column: 61 of its characters and "..." stay.
      {"65 characters are shortened", std::string(61, 'i') + ".txt",
       std::string(20, 'i') + "..." + std::string(37, 'i') + ".txt", std::string(61, 'o') + ".out",
       std::string(20, 'o') + "..." + std::string(37, 'o') + ".out"},
      // A directory's name gives way to the file's own name, which stays whole while it can.
      {"two 180-character names", std::string(140, 'a') + "/" + own_input,
       std::string(24, 'a') + "..." + own_input, long_output,
       std::string(20, 'o') + "..." + long_output.substr(long_output.size() - 41)},
  };
  for (const LONG_NAME_CASE& c : cases) {
    const TERMINAL_SCREEN screen = strip(c.input, c.output);
    EXPECT_EQ(screen.row_text(5), "Striping File: " + c.shown_input) << c.what;
    EXPECT_EQ(screen.row_text(7), "Output File  : " + c.shown_output) << c.what;
    EXPECT_SEGMENTS(screen, 5, 15, {{U" ", YELLOW}});
    EXPECT_EQ(screen.cell(16 + static_cast<int>(c.shown_input.size()) - 1, 5).attribute(), YELLOW)
        << c.what;
    // Nothing wrapped: the rows between the lines and the bar stay empty, the bar is whole.
    EXPECT_EMPTY_ROWS(screen, {6, 8, 9, 13, 14});
    EXPECT_FULL_BAR(screen);
    EXPECT_SEGMENTS(screen, 15, 1, {{U"Done Stripping.", MAGENTA}});
  }
}

struct SPELLED_NAME_CASE {
  const char* what;
  std::string name;
  std::u32string shown;
};

TEST_F(E2ENames, NamesShowTheCharactersTheySpellOneCellEach) {
  const SPELLED_NAME_CASE cases[] = {
      {"code page 437 has the letters", "café Müller £ñ.txt", U"café Müller £ñ.txt"},
      {"a glyph of a control byte's place", "♥ and ⌂.txt", U"♥ and ⌂.txt"},
      {"Cyrillic and CJK have no glyph", "Привет 文件.txt", U"■■■■■■ ■■.txt"},
      {"beyond the Basic Multilingual Plane", "\xF0\x9F\x98\x80.txt", U"■.txt"},
      // Not UTF-8 (Latin-1 bytes): each byte shows as its code page 437 glyph, as it always did.
      {"not UTF-8", "caf\xE9 \xFC.txt", U"cafΘ ⁿ.txt"},
      {"an overlong sequence is not UTF-8", "a\xC0\xAF.txt", U"a└».txt"},
  };
  for (const SPELLED_NAME_CASE& c : cases) {
    const std::string output = "out " + c.name;
    const TERMINAL_SCREEN screen = strip(c.name, output);
    EXPECT_FILE_LINES(screen, c.shown, U"out " + c.shown);
    EXPECT_EQ(screen.cursor_row(), 19) << c.what;
    EXPECT_EMPTY_ROWS(screen, {6, 8, 9});
    EXPECT_FULL_BAR(screen);
  }
}

TEST_F(E2ENames, BytesThatWouldActOnTheTerminalAreShownAsGlyphs) {
  // CR, LF and BS would move the cursor and let the name overwrite itself, BEL ring, 0x03 with
  // a digit change the colour and TAB widen the line; ESC has always shown as its glyph.
  const std::string name =
      "a\rb\nc\bd\ae\x03"
      "1f\tg\x1b[2Jh.txt";
  const std::u32string shown = U"a♪b◙c◘d•e♥1f○g←[2Jh.txt";
  const TERMINAL_SCREEN screen = strip(name, "OUT.TXT");
  EXPECT_FILE_LINES(screen, shown, U"OUT.TXT");
  EXPECT_EQ(screen.row_text(5), "Striping File: a♪b◙c◘d•e♥1f○g←[2Jh.txt");
  EXPECT_STRIP_RUN_SCREEN(screen, shown, U"OUT.TXT");
}

TEST_F(E2ENames, AFailureReasonNamesTheFileAsTheFileLinesDo) {
  dir.write("IN.TXT", TEXT);
  const PROGRAM_RESULT result =
      RUN_IN_TERMINAL({"IN.TXT", "no dir/caf\xC3\xA9\a\r.txt", "NORAM"}, dir.path());
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(COUNT(result.terminal, "\a"), 0u) << "no bell rung";
  const TERMINAL_SCREEN screen = SHOW(result);
  EXPECT_SEGMENTS(screen, 7, 1,
                  {{U"Output File  ", YELLOW}, {U":", WHITE}, {U" no dir/café•♪.txt", CYAN}});
  EXPECT_SEGMENTS(screen, 9, 1, {{U"no dir/café•♪.txt: No such file or directory", BLINKING_RED}});
}

// A name from an archive that would clear the terminal, turn it red, retitle it and, with its LF,
// split the line in two: every line on standard error that names it shows its glyphs instead.
const std::string HOSTILE = "zz\x1b[2J\x1b[H\x1b[41mX\x1b]2;PWNED\a\nline2\x7F";
const std::string HOSTILE_SHOWN = "zz←[2J←[H←[41mX←]2;PWNED•◙line2⌂";

// True when `text` holds a byte that acts on a terminal, other than the LF that ends its lines.
bool HOLDS_CONTROL_BYTES(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return true;
  }
  return false;
}

TEST_F(E2ENames, NamesOnStandardErrorShowTheirControlBytesAsGlyphs) {
  dir.write("a.txt", TEXT);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  const std::string no_file = ": That file was not able to be opened: No such file or directory";
  struct ROW {
    const char* what;
    std::vector<std::string> arguments;
    int exit_status;
    std::string line;  // a line standard error must hold whole
  };
  const ROW rows[] = {
      {"a quiet run's failure line",
       {"-q", HOSTILE, "OUT.TXT"},
       1,
       "vornstrip: " + HOSTILE_SHOWN + no_file + "\n"},
      {"a failure line naming another file",
       {"-q", "a.txt", "no dir/" + HOSTILE, "NORAM"},
       1,
       "vornstrip: a.txt: Unable to open output file for stripping: no dir/" + HOSTILE_SHOWN +
           ": No such file or directory\n"},
      {"the transcript's list of a run of several",
       {"-t", "out", HOSTILE, "a.txt"},
       1,
       HOSTILE_SHOWN + no_file + "\n"},
      {"a refused target",
       {"-t", HOSTILE, "a.txt"},
       2,
       "vornstrip: target '" + HOSTILE_SHOWN + "': No such file or directory\n"},
      {"a refused option",
       {"--" + HOSTILE},
       2,
       "vornstrip: unknown option '--" + HOSTILE_SHOWN + "'\n"},
  };
  for (const ROW& row : rows) {
    const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(RUN_OPTIONS(row.arguments, dir.path()));
    EXPECT_EQ(result.exit_status, row.exit_status) << row.what;
    EXPECT_NE(result.error.find(row.line), std::string::npos) << row.what << ": " << result.error;
    EXPECT_FALSE(HOLDS_CONTROL_BYTES(result.error)) << row.what << ": " << result.error;
  }
}

}  // namespace
