// --ansi and --html run as a user types them, in a pseudo-terminal read back by libvterm: the
// same screen as the plain run, the converted bytes in the file, staged or not, on standard
// output, into a directory under names with their own extension, and the same-file refusal; a
// value --ansi does not take is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "e2e/screen_expect.h"
#include "support/colour_model.h"
#include "support/conversions.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "support/terminal_screen.h"
#include "support/tool_run.h"
#include "tables/cp437_glyphs.h"

namespace {

constexpr int MAGENTA = 0x0D;

// Long enough for several blocks, a code split across the first block boundary.
std::string BULLETIN() {
  // The 511 x's put the \x03 at offset 511 and its digit 4 at offset 512, so the code straddles a
  // 512-byte boundary. Changing the count moves the split away.
  std::string text(511, 'x');
  // The literals break after \x03 because a hex escape takes every hex digit that follows:
  // "\x034b" would be read as one escape, not as the byte 3 and the text "4b".
  text +=
      "\x03"
      "4blue\x1b[2J\n";
  // Each line is 20 bytes, so the 40 add 800 to the 522 before them, 1322 in all. The <, & and >
  // are there for the HTML form, which has to escape them.
  for (int line = 0; line < 40; ++line)
    text +=
        "\x03"
        "2line <&> \x03"
        "6blink\r\n";
  return text;
}

// GoogleTest builds a new fixture for each test, so files never pass from one test to another.
// Runs within one test share the directory and see what earlier ones left.
class E2EColours : public ::testing::Test {
 protected:
  TEMP_DIR dir;
  PROGRAM_RESULT run(std::vector<std::string> arguments) {
    // The program runs in the temporary directory, so tests pass bare names and look for the
    // results through dir.file().
    return RUN_IN_TERMINAL(std::move(arguments), dir.path());
  }
};

TEST_F(E2EColours, EachFormWritesTheConvertersBytesUnderThePlainScreen) {
  dir.write("IN.TXT", BULLETIN());
  const std::string ansi = ANSI_MODEL(BULLETIN(), false);
  // Besides the plain spellings, the table tries a shortened option, --ans, with "--" before the
  // names, and two forms given together.
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } runs[] = {
      {{"--ansi", "IN.TXT", "OUT", "NORAM"}, ansi},
      {{"--ansi=utf8", "IN.TXT", "OUT", "NORAM"}, ansi},
      {{"--ans=cp437", "--", "IN.TXT", "OUT", "NORAM"}, ANSI_MODEL(BULLETIN(), true)},
      {{"--html", "IN.TXT", "OUT", "NORAM"}, CONVERT_HTML(BULLETIN(), "IN.TXT")},
      // Staged in the directory itself, then copied back.
      {{"--html", "IN.TXT", "OUT", dir.path() + "/"}, CONVERT_HTML(BULLETIN(), "IN.TXT")},
      {{"--html", "--ansi", "IN.TXT", "OUT", "NORAM"}, ansi},  // the last form given wins
  };
  for (const auto& named : runs) {
    const PROGRAM_RESULT result = run(named.arguments);
    EXPECT_EQ(result.exit_status, 0) << named.arguments[0];
    EXPECT_EQ(READ_FILE(dir.file("OUT")), named.expected) << named.arguments[0];
    EXPECT_FALSE(FILE_EXISTS(dir.file("TMP1.$$$")));
    const TERMINAL_SCREEN screen = SHOW(result);
    // These rows are the same for each entry: the form changes the bytes in OUT, not what the
    // screen says.
    EXPECT_EQ(screen.row_text(5), "Striping File: IN.TXT");
    EXPECT_EQ(screen.row_text(7), "Output File  : OUT");
    EXPECT_SEGMENTS(screen, 18, 1, {{U"Run Complete", MAGENTA}});
  }
}

TEST_F(E2EColours, StandardStreamsCarryTheConvertedBytes) {
  dir.write("IN.TXT", BULLETIN());
  PROGRAM_OPTIONS options;
  options.arguments = {"--ansi", "-", "-"};
  options.directory = dir.path();
  options.stdin_handle = open(dir.file("IN.TXT").c_str(), O_RDONLY | O_CLOEXEC);
  options.stdout_handle =
      open(dir.file("OUT").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
  // The handles stay this test's own, so it closes them itself, and only once the run is over.
  close(options.stdin_handle);
  close(options.stdout_handle);
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT")), ANSI_MODEL(BULLETIN(), false));
  // The word stands unbroken after its colour code in all 40 lines of the input, so converted text
  // sent to the terminal would contain it.
  EXPECT_EQ(result.terminal.find("blink"), std::string::npos) << "output leaked to the terminal";
}

TEST_F(E2EColours, OutputThatIsTheInputIsRefused) {
  dir.write("IN.TXT", BULLETIN());
  // The two names differ as strings but lead to one file, so comparing the spelling would not be
  // enough to refuse them.
  const PROGRAM_RESULT result = run({"--html", "IN.TXT", "./IN.TXT", "NORAM"});
  EXPECT_EQ(result.exit_status, 1);
  // Opening the output with truncation before the check would have emptied the input.
  EXPECT_EQ(READ_FILE(dir.file("IN.TXT")), BULLETIN());
  EXPECT_NE(SHOW(result).row_text(8).find("Input and output are the same file"), std::string::npos);
}

TEST_F(E2EColours, AnUnknownAnsiValueIsRefusedAndNothingIsDrawn) {
  dir.write("IN.TXT", BULLETIN());
  for (const char* form : {"--ansi=latin1", "--ansi="}) {
    const PROGRAM_RESULT result = run({form, "IN.TXT"});
    EXPECT_EQ(result.exit_status, 2) << form;
    // The whole capture is compared, so a single drawn byte would fail it. Skipping 7 characters,
    // the length of "--ansi=", leaves "latin1" or an empty value between the quotes. The terminal
    // turns each \n into \r\n.
    EXPECT_EQ(result.terminal, std::string("vornstrip: invalid argument '") + (form + 7) +
                                   "' for '--ansi'; valid arguments are 'utf8' and 'cp437'\r\n"
                                   "Try 'vornstrip --help' for more information.\r\n")
        << form;
    EXPECT_FALSE(FILE_EXISTS(dir.file("1.OUT")));
  }
  // The value goes with "=" only: the next word is a name, as for any other.
  const PROGRAM_RESULT result = run({"--ansi", "cp437"});
  // No file called cp437 exists here, so the run starts and fails with 1; a refused command line
  // gives 2.
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(SHOW(result).row_text(5), "Striping File: cp437");
}

TEST_F(E2EColours, IntoADirectoryEachOutputTakesTheFormsExtension) {
  const std::string text =
      "A\x03"
      "6B\n";
  for (const char* name : {"a.TXT", "NEWS", ".plan", "two.dots.txt"}) dir.write(name, text);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  const PROGRAM_RESULT html =
      run({"--html", "-t", "out", "a.TXT", "NEWS", ".plan", "two.dots.txt"});
  EXPECT_EQ(html.exit_status, 0);
  // The last extension is replaced, and only that one, so two.dots.txt keeps its first dot. A name
  // without one gets the extension added, and the leading dot of .plan does not begin an
  // extension.
  for (const auto& [input, output] :
       std::vector<std::pair<std::string, std::string>>{{"a.TXT", "a.html"},
                                                        {"NEWS", "NEWS.html"},
                                                        {".plan", ".plan.html"},
                                                        {"two.dots.txt", "two.dots.html"}}) {
    EXPECT_EQ(READ_FILE(dir.file("out/" + output)), CONVERT_HTML(text, input)) << input;
  }
  const PROGRAM_RESULT ansi = run({"--ansi", "-t", "out", "a.TXT"});
  EXPECT_EQ(ansi.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("out/a.ans")), ANSI_MODEL(text, false));

  // Two inputs that would write one output: refused before anything is written.
  dir.write("a.doc", text);
  // Both names become out/a.html once their extensions are replaced.
  const PROGRAM_RESULT both = run({"--html", "-t", "out", "a.TXT", "a.doc"});
  EXPECT_EQ(both.exit_status, 2);
  EXPECT_NE(both.terminal.find("would both be written to"), std::string::npos);
  // The two inputs hold the same text, but the page's title carries the input's name, so a page
  // made from a.doc would not match here.
  EXPECT_EQ(READ_FILE(dir.file("out/a.html")), CONVERT_HTML(text, "a.TXT"));
}

// An input named with every control byte and DEL: the page's title shows each as its glyph, in
// each way the page is made (directly, staged, into a directory), and the page stays valid HTML.
TEST_F(E2EColours, PageTitleShowsEveryControlByteOfTheNameAsItsGlyph) {
  std::string name = "t";
  std::string title = "t";
  // The loop starts at 1 because a file name cannot hold a zero byte. Name and title grow in step,
  // one raw byte against one glyph.
  for (int byte = 1; byte < 0x20; ++byte) {
    name += static_cast<char>(byte);
    title += CP437_GLYPH(static_cast<std::uint8_t>(byte));
  }
  name += "\x7F.txt";
  title += "\u2302.txt";
  dir.write(name, BULLETIN());
  ASSERT_EQ(mkdir(dir.file("ram").c_str(), 0755), 0);
  ASSERT_EQ(mkdir(dir.file("out").c_str(), 0755), 0);
  // Dropping the last 4 characters removes ".txt", which the HTML form replaces with its own
  // extension.
  const std::string into_directory = "out/" + name.substr(0, name.size() - 4) + ".html";
  const std::vector<std::pair<std::vector<std::string>, std::string>> runs = {
      {{"--html", name, "direct.html", "NORAM"}, "direct.html"},
      {{"--html", name, "staged.html", "ram/"}, "staged.html"},
      {{"--html", "-t", "out", name}, into_directory},
  };
  for (const auto& [arguments, output] : runs) {
    const PROGRAM_RESULT result = run(arguments);
    ASSERT_EQ(result.exit_status, 0) << output;
    const std::string page = READ_FILE(dir.file(output));
    const std::size_t start = page.find("<title>");
    const std::size_t end = page.find("</title>");
    ASSERT_NE(start, std::string::npos) << output;
    ASSERT_NE(end, std::string::npos) << output;
    // The 7 is the length of "<title>", taken off both the start and the count.
    const std::string shown = page.substr(start + 7, end - start - 7);
    EXPECT_EQ(shown, title) << output;
    for (const char c : shown) {
      // The glyphs are UTF-8 bytes of 0x80 and above, negative where char is signed: 0xE2 would be
      // -30 and fail the test against 0x20.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << output << ": raw byte " << int{byte};
    }
    if (!HAVE_TOOL("/usr/bin/python3")) continue;
    // Under a plain name: the shell reads the command.
    const int status =
        RUN_TOOL(PAGE_TOOL() + " page-cells " + dir.write("check.html", page) + " >/dev/null");
    // Without the html5lib module the page cannot be parsed, so only this last check is passed
    // over; the title has been compared by now.
    if (status == PAGE_TOOL_NO_HTML5LIB) continue;
    EXPECT_EQ(status, 0) << output << ": html5lib found a fault in the page";
  }
}

TEST_F(E2EColours, FormWordsAfterDoubleDashAreNames) {
  dir.write("--html",
            "A\x03"
            "6B\n");
  // Were --html still read as an option here, it would win as the last form given, and OUT would
  // be taken as the input.
  const PROGRAM_RESULT result = run({"--ansi", "--", "--html", "OUT"});
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(READ_FILE(dir.file("OUT")), ANSI_MODEL("A\x03"
                                                   "6B\n",
                                                   false));
}

}  // namespace

namespace {

// GoogleTest does not let TEST and TEST_F share a suite name, so this test, which uses no fixture,
// needs one of its own.
TEST(E2EColoursFaults, AFullDiskIsAFailureForEachForm) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  TEMP_DIR dir;
  dir.write("IN.TXT", BULLETIN());
  for (const char* form : {"--ansi", "--ansi=cp437", "--html"}) {
    PROGRAM_OPTIONS options;
    options.arguments = {form, "IN.TXT", "-"};
    options.directory = dir.path();
    // Linux lets /dev/full be opened, but each write to it fails with "no space left", so the
    // error comes while writing and not at the open.
    options.stdout_handle = open("/dev/full", O_WRONLY | O_CLOEXEC);
    const PROGRAM_RESULT result = RUN_IN_TERMINAL(options);
    close(options.stdout_handle);
    EXPECT_EQ(result.exit_status, 1) << form;
    // Standard output is the full device, so the message can be seen only because it goes to the
    // terminal.
    EXPECT_NE(result.terminal.find("Unable to write output file"), std::string::npos) << form;
  }
}

}  // namespace
