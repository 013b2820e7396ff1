// The outputs as the places they go read them, on Linux and, when the build was given the
// Windows program, under Wine: an art file's record after its text (the input's date, its title,
// length and lines; read by a reader of our own and drawn by ansilove), and a page's title (the
// base name, standard input's words, --title, a name that is not UTF-8) and fragment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "e2e/stream_handles.h"
#include "e2e/wine_program.h"
#include "filter/sauce_record.h"
#include "support/colour_model.h"
#include "support/conversions.h"
#include "support/program_run.h"
#include "support/sauce_reader.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"
#include "tables/cp437_glyphs.h"

namespace {

using PROGRAM = TESTED_PROGRAM;

PROGRAM_RESULT RUN(const PROGRAM& program, std::vector<std::string> arguments,
                   const std::string& directory, int stdin_handle = -1, int stdout_handle = -1) {
  PROGRAM_OPTIONS options = TESTED_PROGRAM_OPTIONS(program, std::move(arguments), directory);
  options.stdin_handle = stdin_handle;
  options.stdout_handle = stdout_handle;
  options.until_ended = program.wine;
  return RUN_WITHOUT_TERMINAL(options);
}

std::string DATE_TEXT(std::int64_t seconds) {
  const SAUCE_DATE date = SAUCE_DATE_OF(seconds);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", date.year, date.month, date.day);
  return text;
}

std::string PADDED(const std::string& title) {
  return title + std::string(35 - title.size(), ' ');
}

// The width and height of a PNG, from its header.
bool PNG_SIZE(const std::string& png, unsigned& width, unsigned& height) {
  if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return false;
  const auto number = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i)
      value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  width = number(16);
  height = number(20);
  return true;
}

// Several blocks, a Ctrl-Z inside a line, one alone on a line and one as the very last byte.
std::string ART() {
  std::string text;
  for (int line = 0; line < 30; ++line) {
    text += '\x03';
    text += static_cast<char>('0' + line % 8);
    text +=
        "row of the panel \xDB\xDB\xB1 <&>\x1A"
        "after\r\n";
  }
  text +=
      "\x1A\n\x03"
      "4last\x1A";
  return text;
}

constexpr std::int64_t ART_DATE = 1049544000;  // 2003-04-05 12:00 UTC
constexpr int ART_LINES = 32;

TEST(E2EOutputs, SauceRecordTellsTheTextItFollows) {
  for (const PROGRAM& program : TESTED_PROGRAMS()) {
    TEMP_DIR dir;
    dir.write("NEWS03.TXT", ART());
    const timespec times[2] = {{ART_DATE, 0}, {ART_DATE, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("NEWS03.TXT").c_str(), times, 0), 0);
    ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
    const struct {
      std::vector<std::string> arguments;
      const char* output;
      std::string title;
    } runs[] = {
        {{"-q", "--ansi=cp437", "--sauce", "NEWS03.TXT", "direct.ans", "NORAM"},
         "direct.ans",
         "NEWS03"},
        {{"-q", "--sauce=Harbour News, the whole of the spring issue", "--ansi=cp437", "NEWS03.TXT",
          "staged.ans", "ram/"},
         "staged.ans",
         "Harbour News, the whole of the sprin"},
        {{"-q", "--ansi=cp437", "--sauce", "-t", "out", "NEWS03.TXT"}, "out/NEWS03.ans", "NEWS03"},
    };
    const std::string expected_text = ANSI_MODEL(ART(), true);
    for (const auto& [arguments, output, title] : runs) {
      const std::string label = std::string(program.what) + " " + output;
      const PROGRAM_RESULT result = RUN(program, arguments, dir.path());
      ASSERT_EQ(result.exit_status, 0) << label << result.error;
      const SAUCE_READ_RESULT read = SAUCE_READ(READ_FILE(dir.file(output)));
      ASSERT_TRUE(read.found) << label;
      EXPECT_TRUE(read.text == expected_text) << label;
      EXPECT_EQ(read.text.find('\x1A'), std::string::npos) << label;
      EXPECT_EQ(read.version, "00") << label;
      EXPECT_EQ(read.title, PADDED(title.substr(0, 35))) << label;
      EXPECT_EQ(read.author + read.group, std::string(40, ' ')) << label;
      EXPECT_EQ(read.date, "20030405") << label;
      EXPECT_EQ(read.file_size, expected_text.size()) << label;
      EXPECT_EQ(read.data_type, 1) << label;
      EXPECT_EQ(read.file_type, 1) << label;
      EXPECT_EQ(read.tinfo[0], 80) << label;
      EXPECT_EQ(read.tinfo[1], ART_LINES) << label;
      EXPECT_EQ(read.tinfo[2] + read.tinfo[3] + read.comments, 0) << label;
      EXPECT_EQ(read.flags, 0x04) << label;
      EXPECT_EQ(read.font, std::string("IBM VGA") + std::string(15, '\0')) << label;
    }

    // Standard input has no file's date: the record takes the day of the run, and no title.
    const int input = PIPE_OF(ART());
    const int output = open(dir.file("piped.ans").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const std::string day_before = DATE_TEXT(std::time(nullptr));
    const PROGRAM_RESULT piped =
        RUN(program, {"-q", "--ansi=cp437", "--sauce", "-", "-"}, dir.path(), input, output);
    const std::string day_after = DATE_TEXT(std::time(nullptr));
    close(input);
    close(output);
    ASSERT_EQ(piped.exit_status, 0) << program.what << piped.error;
    const SAUCE_READ_RESULT read = SAUCE_READ(READ_FILE(dir.file("piped.ans")));
    ASSERT_TRUE(read.found) << program.what;
    EXPECT_TRUE(read.text == expected_text) << program.what;
    EXPECT_TRUE(read.date == day_before || read.date == day_after) << read.date;
    EXPECT_EQ(read.title, PADDED("")) << program.what;
    EXPECT_EQ(read.tinfo[1], ART_LINES) << program.what;
  }
}

// ansilove, reading the record for its hints, draws 80 cells of 9 pixels across and a row of 16
// pixels for each line the record tells: the bulletin's Ctrl-Z, written as 0x10, no longer ends
// the picture inside its first line.
TEST(E2EOutputs, AnsiloveDrawsThePictureTheRecordTells) {
  if (!HAVE_TOOL("ansilove")) GTEST_SKIP() << "ansilove is not installed";
  TEMP_DIR dir;
  dir.write("NEWS03.TXT", ART());
  const PROGRAM_RESULT result = RUN_WITHOUT_TERMINAL(
      RUN_OPTIONS({"-q", "--ansi=cp437", "--sauce", "NEWS03.TXT", "n.ans", "NORAM"}, dir.path()));
  ASSERT_EQ(result.exit_status, 0) << result.error;
  ASSERT_EQ(RUN_TOOL("ansilove -S -o " + dir.file("n.png") + " " + dir.file("n.ans") +
                     " >/dev/null 2>&1"),
            0);
  unsigned width = 0, height = 0;
  ASSERT_TRUE(PNG_SIZE(READ_FILE(dir.file("n.png")), width, height));
  EXPECT_EQ(width, 80u * 9u);
  EXPECT_EQ(height, ART_LINES * 16u);
}

// The <title> of a page, between its tags.
std::string TITLE_OF(const std::string& page) {
  const std::size_t start = page.find("<title>");
  const std::size_t end = page.find("</title>");
  if (start == std::string::npos || end == std::string::npos) return "(no title)";
  return page.substr(start + 7, end - start - 7);
}

TEST(E2EOutputs, PageTitleIsTheBaseNameOrTheOneGivenAndAlwaysUtf8) {
  const std::string text =
      "\x03"
      "4blue\n";
  for (const PROGRAM& program : TESTED_PROGRAMS()) {
    TEMP_DIR dir;
    ASSERT_EQ(mkdir(dir.file("archive").c_str(), 0755), 0);
    dir.write("archive/b03.txt", text);
    struct TITLED {
      std::vector<std::string> arguments;
      const char* output;
      std::string title;
    };
    std::vector<TITLED> runs = {
        {{"-q", "--html", "archive/b03.txt", "a.html", "NORAM"}, "a.html", "b03.txt"},
        {{"-q", "--html", "--title=Harbour & <News> \u263A", "archive/b03.txt", "b.html", "NORAM"},
         "b.html",
         "Harbour &amp; &lt;News&gt; \u263A"},
    };
    // A name's bytes that are no UTF-8 show as their code page 437 glyphs; Windows names are
    // always Unicode.
    if (!program.wine) {
      dir.write("caf\xE9 \xFF\x80.txt", text);
      runs.push_back({{"-q", "--html", "caf\xE9 \xFF\x80.txt", "c.html", "NORAM"},
                      "c.html",
                      std::string("caf") + CP437_GLYPH(0xE9) + " " + CP437_GLYPH(0xFF) +
                          CP437_GLYPH(0x80) + ".txt"});
    }
    for (const TITLED& run : runs) {
      const PROGRAM_RESULT result = RUN(program, run.arguments, dir.path());
      ASSERT_EQ(result.exit_status, 0) << program.what << " " << run.output << result.error;
      const std::string page = READ_FILE(dir.file(run.output));
      EXPECT_EQ(TITLE_OF(page), run.title) << program.what << " " << run.output;
      if (!HAVE_TOOL("/usr/bin/python3")) continue;
      std::string cells;
      const int status = RUN_TOOL(PAGE_TOOL() + " page-cells " + dir.file(run.output), &cells);
      if (status == PAGE_TOOL_NO_HTML5LIB) continue;
      EXPECT_EQ(status, 0) << program.what << " " << run.output << ": html5lib found a fault";
    }

    const int input = PIPE_OF(text);
    const int output = open(dir.file("piped.html").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    const PROGRAM_RESULT piped = RUN(program, {"-q", "--html"}, dir.path(), input, output);
    close(input);
    close(output);
    ASSERT_EQ(piped.exit_status, 0) << program.what << piped.error;
    EXPECT_TRUE(READ_FILE(dir.file("piped.html")) == CONVERT_HTML(text, "standard input"))
        << program.what;

    // The fragment: the converter's, whatever the name.
    const PROGRAM_RESULT fragment = RUN(
        program, {"-q", "--html", "--fragment", "archive/b03.txt", "f.html", "NORAM"}, dir.path());
    ASSERT_EQ(fragment.exit_status, 0) << program.what << fragment.error;
    EXPECT_TRUE(READ_FILE(dir.file("f.html")) == CONVERT_HTML(text, "", {}, nullptr, true))
        << program.what;
  }
}

}  // namespace
