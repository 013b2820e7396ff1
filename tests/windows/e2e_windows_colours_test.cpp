// --ansi and --html on Windows: the converted bytes, UTF-8 glyphs as on Linux, in a file written
// in binary (no CR added before the writer's own CR LF, a Ctrl-Z kept) and on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/colour_model.h"
#include "support/conversions.h"
#include "support/temp_dir.h"
#include "windows/windows_run.h"

namespace {

// Line ends of both kinds, a Ctrl-Z, an ESC and bytes from 0x80 up.
const std::string BULLETIN =
    "\x03"
    "1Board\x03"
    "6 news\r\n\x1a\x1b\xc9\xcd\xbb\n\x03"
    "4<&>\n";

TEST(E2EWindowsColours, EachFormWritesTheConvertersBytes) {
  TEMP_DIR dir;
  dir.write("IN.TXT", BULLETIN);
  const struct {
    std::vector<std::string> arguments;
    std::string expected;
  } runs[] = {
      {{"--ansi", "IN.TXT", "OUT"}, ANSI_MODEL(BULLETIN, false)},
      {{"--ansi=cp437", "IN.TXT", "OUT"}, ANSI_MODEL(BULLETIN, true)},
      {{"--html", "IN.TXT", "OUT"}, CONVERT_HTML(BULLETIN, "IN.TXT")},
  };
  for (const auto& named : runs) {
    const WINDOWS_RUN result = RUN_DETACHED(UNSTAGED_RUN(dir.path(), named.arguments));
    EXPECT_TRUE(result.finished) << named.arguments[0];
    EXPECT_EQ(result.exit_code, 0u) << named.arguments[0];
    EXPECT_EQ(READ_FILE(dir.file("OUT")), named.expected) << named.arguments[0];
  }
}

TEST(E2EWindowsColours, StandardOutputCarriesTheConvertedBytes) {
  TEMP_DIR dir;
  WINDOWS_RUN_OPTIONS options = UNSTAGED_RUN(dir.path(), {"--html", "-", "-"});
  options.input = STREAM_END::PIPE;
  options.input_bytes = BULLETIN;
  options.output = STREAM_END::PIPE;
  const WINDOWS_RUN result = RUN_DETACHED(options);
  EXPECT_TRUE(result.finished);
  EXPECT_EQ(result.exit_code, 0u);
  EXPECT_EQ(result.output, CONVERT_HTML(BULLETIN, "standard input"));
}

}  // namespace

namespace {

// With no name and a standard input that is no console the program is the filter "- -", as on
// Linux: `type BULLETIN.TXT | vornstrip --html > page.html` writes the page, to the byte.
TEST(E2EWindowsColours, NoNameWithAPipeOrAFileAsStandardInputIsTheFilter) {
  TEMP_DIR dir;
  dir.write("IN.TXT", BULLETIN);
  for (const STREAM_END input : {STREAM_END::PIPE, STREAM_END::FILE}) {
    const char* label = input == STREAM_END::PIPE ? "pipe" : "file";
    WINDOWS_RUN_OPTIONS options = UNSTAGED_RUN(dir.path(), {"--html"});
    options.input = input;
    options.input_name = dir.file("IN.TXT");
    options.input_bytes = BULLETIN;
    options.output = STREAM_END::PIPE;
    const WINDOWS_RUN result = RUN_DETACHED(options);
    EXPECT_TRUE(result.finished) << label;
    EXPECT_EQ(result.exit_code, 0u) << label << "\n" << result.error;
    EXPECT_EQ(result.output, CONVERT_HTML(BULLETIN, "standard input")) << label;
    EXPECT_NE(result.error.find("Run Complete\n"), std::string::npos) << label;
  }
  // Started without one, the filter has nothing to read: the open failure of "- -".
  WINDOWS_RUN_OPTIONS none = UNSTAGED_RUN(dir.path(), {"-q"});
  none.output = STREAM_END::PIPE;
  const WINDOWS_RUN result = RUN_DETACHED(none);
  EXPECT_EQ(result.exit_code, 1u);
  EXPECT_NE(result.error.find("Unable to open input file for stripping"), std::string::npos)
      << result.error;
  EXPECT_EQ(result.output, "");
}

}  // namespace
